#pragma once
// A reply picked in a media viewer that cannot hand a result back, parked
// under its conversation until that conversation's chat screen takes it.

#include "core/base/providers.h"

#include <QMap>
#include <QString>

#include <memory>

struct SharedMediaPopResult {
    QString messageId;
    bool reply = true;
};

using SharedMediaAction = std::shared_ptr<const SharedMediaPopResult>;
// At most one action per conversation; every change is a new map.
using PendingSharedMediaActions = QMap<QString, SharedMediaAction>;

class PendingSharedMediaActionsNotifier : public StateNotifier<PendingSharedMediaActions> {
public:
    // Adds or replaces the conversation's action.
    void queue(const QString& conversationId, SharedMediaPopResult result);
    // Publishes nothing when the conversation has no action.
    void clear(const QString& conversationId);
};

extern const Provider<PendingSharedMediaActionsNotifier> pendingSharedMediaActionsProvider;

// One conversation's entry (null when none). Watchers hear only when the
// entry becomes a different object, not when other conversations change.
class PendingSharedMediaActionNotifier : public DerivedNotifier<SharedMediaAction> {
public:
    PendingSharedMediaActionNotifier(PendingSharedMediaActionsNotifier& all,
                                     QString conversationId);
};

extern const Family<PendingSharedMediaActionNotifier, QString> pendingSharedMediaActionProvider;

void queueSharedMediaAction(ProviderContainer& container, const QString& conversationId,
                            SharedMediaPopResult result);
