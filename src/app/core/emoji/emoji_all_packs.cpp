/*
 * Runs the catalog load as a coroutine and publishes the packs or the error text as this
 * notifier's state; a shared flag, cleared by the destructor, keeps a late load from touching a
 * notifier that is gone.
 */
#include "core/emoji/emoji_all_packs.h"

#include "core/base/async.h"

#include <stdexcept>

EmojiAllPacksNotifier::EmojiAllPacksNotifier() {
    fireAndForget(load(), QStringLiteral("emoji packs load"));
}

EmojiAllPacksNotifier::EmojiAllPacksNotifier(Deferred) {}

EmojiAllPacksNotifier::~EmojiAllPacksNotifier() {
    *m_alive = false;
}

QCoro::Task<void> EmojiAllPacksNotifier::load() {
    // Held in the coroutine's frame, so it can be read after the notifier is destroyed.
    std::shared_ptr<bool> alive = m_alive;
    try {
        auto loading = EmojiCatalog::loadAllPacks();
        QList<EmojiPack> packs = co_await std::move(loading);
        if (*alive) setState(EmojiAllPacksState::data(std::move(packs)));
    } catch (const std::exception& e) {
        if (*alive) setState(EmojiAllPacksState::failure(QString::fromUtf8(e.what())));
        // The caller never waits: the error goes on to the global capture.
        throw;
    }
}

const Provider<EmojiAllPacksNotifier> emojiAllPacksProvider{
    [](ProviderContainer&) { return std::make_unique<EmojiAllPacksNotifier>(); }};
