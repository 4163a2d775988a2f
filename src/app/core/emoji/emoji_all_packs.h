#pragma once
// The six emoji packs of the run, as one application-wide value: loading, the
// packs, or the load error. The load starts when the provider is first read
// (at start-up, after the first frame); an error stays for the rest of the run.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/emoji/emoji_catalog.h"

#include <QList>

using EmojiAllPacksState = AsyncValue<QList<EmojiPack>>;

class EmojiAllPacksNotifier : public StateNotifier<EmojiAllPacksState> {
    Q_OBJECT
public:
    EmojiAllPacksNotifier();
    // Stays loading until `load` is called (views shown while the packs load).
    struct Deferred {};
    explicit EmojiAllPacksNotifier(Deferred);
    QCoro::Task<void> load();
    ~EmojiAllPacksNotifier() override;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<EmojiAllPacksNotifier> emojiAllPacksProvider;
