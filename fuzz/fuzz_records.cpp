// libFuzzer target: any bytes into the parsers of the server's other records
// (conversations, users, sessions, sticker packs, media-bank items, the
// pet-health records and the collar vitals day); the message has its own
// target. The first byte picks the record. Each parser
// must give a record or raise RecordParseError (or JsonTextError for bytes
// that are not JSON); anything else is a finding.
//
//   scripts/fuzz records 60

#include "models/app_user.h"
#include "models/conversation.h"
#include "models/json/json_text.h"
#include "models/kelvix_models.h"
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
    switch (data[0] % 24) {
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
        case 7:
            parse<MediaBankItem>(node);
            break;
        case 8:
            parse<KelvixStatus>(node);
            break;
        case 9:
            parse<KelvixKitten>(node);
            break;
        case 10:
            parse<KelvixWeightRecord>(node);
            break;
        case 11:
            parse<KelvixVaccination>(node);
            break;
        case 12:
            parse<KelvixBloodTest>(node);
            break;
        case 13:
            parse<KelvixBloodTestDetail>(node);
            break;
        case 14:
            parse<KelvixTestResult>(node);
            break;
        case 15:
            parse<KelvixBloodTestParameter>(node);
            break;
        case 16:
            parse<KelvixBloodTestInterpretation>(node);
            break;
        case 17:
            parse<KelvixHealthSummary>(node);
            break;
        case 18:
            parse<KelvixDailyActivity>(node);
            break;
        case 19:
            parse<KelvixEvent>(node);
            break;
        case 20:
            parse<KelvixNote>(node);
            break;
        case 21:
            parse<KelvixWeightDiff>(node);
            break;
        case 22:
            parse<KittenVitalsDay>(node);
            break;
        default:
            // Never fails, whatever it is given.
            (void)KelvixKitten::parseVaccinationList(node);
            break;
    }
    return 0;
}
