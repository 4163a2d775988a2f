/*
 * Parks one result per conversation in a shared map and gives each conversation a derived view of
 * its own entry. Writers go through queueSharedMediaAction to the map's notifier, which publishes
 * a changed copy rather than editing the current state.
 */
#include "core/media/shared_media_actions.h"

void PendingSharedMediaActionsNotifier::queue(const QString& conversationId,
                                              SharedMediaPopResult result) {
    PendingSharedMediaActions next = state();
    // Each call makes a new object, so queueing an equal result again still counts as a different
    // entry.
    next.insert(conversationId, std::make_shared<const SharedMediaPopResult>(std::move(result)));
    setState(std::move(next));
}

void PendingSharedMediaActionsNotifier::clear(const QString& conversationId) {
    if (!state().contains(conversationId)) return;
    PendingSharedMediaActions next = state();
    next.remove(conversationId);
    setState(std::move(next));
}

const Provider<PendingSharedMediaActionsNotifier> pendingSharedMediaActionsProvider{
    [](ProviderContainer&) { return std::make_unique<PendingSharedMediaActionsNotifier>(); }};

// An absent id yields a null pointer from value(). The lambda keeps a reference to the map's
// notifier, which must therefore outlive this one.
PendingSharedMediaActionNotifier::PendingSharedMediaActionNotifier(
    PendingSharedMediaActionsNotifier& all, QString conversationId)
    : DerivedNotifier<SharedMediaAction>(
          [&all, id = std::move(conversationId)] { return all.state().value(id); }, {&all}) {}

const Family<PendingSharedMediaActionNotifier, QString> pendingSharedMediaActionProvider{
    [](ProviderContainer& c, const QString& conversationId) {
        return std::make_unique<PendingSharedMediaActionNotifier>(
            c.read(pendingSharedMediaActionsProvider), conversationId);
    }};

void queueSharedMediaAction(ProviderContainer& container, const QString& conversationId,
                            SharedMediaPopResult result) {
    container.read(pendingSharedMediaActionsProvider).queue(conversationId, std::move(result));
}
