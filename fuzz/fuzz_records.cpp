// libFuzzer target: any bytes into the parsers of the server's other records
// (conversations, users, sessions, sticker packs, media-bank items); the
// message has its own target. The first byte picks the record. Each parser
// must give a record or raise RecordParseError (or JsonTextError for bytes
// that are not JSON); anything else is a finding.
//
//   scripts/fuzz records 60

#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_text.h"
#include "models/server_items.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename R>
void parse(const JsonNode& node) {
    try {
        (void)R::fromJson(node);
    } catch (const RecordParseError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    JsonNode node;
    try {
        node = parseJsonText(bytes);
    } catch (const JsonTextError&) {
        return 0;
    }
    switch (data[0] % 8) {
        case 0:
            parse<Conversation>(node);
            break;
        case 1:
            parse<ConversationMeState>(node);
            break;
        case 2:
            parse<AppUser>(node);
            break;
        case 3:
            parse<UserConnection>(node);
            break;
        case 4:
            parse<AuthSession>(node);
            break;
        case 5:
            parse<LinkState>(node);
            break;
        case 6:
            parse<StickerPack>(node);
            break;
        default:
            parse<MediaBankItem>(node);
            break;
    }
    return 0;
}
