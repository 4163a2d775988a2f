#pragma once
// Whether a message that arrives with "message:new" was already in the local
// database before that event. Several listeners of the event store the
// message (the conversation list, an open chat) and one asks whether it is
// new (the notifications); since the database runs its jobs in order, the
// answer would otherwise depend on which of them the socket called first.
// Every listener calls wasStoredBefore() before it stores: the first call of
// an event asks the database, and every later call of the same event gets
// that same answer. Answers are forgotten at the next event-loop turn, so a
// second delivery of the same message is asked about afresh (and is then
// found stored).
#include "core/base/providers.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

class LocalDb;

class IncomingMessageLedger : public QObject {
    Q_OBJECT
public:
    explicit IncomingMessageLedger(LocalDb& db, QObject* parent = nullptr);

    // Ready with false for an empty id.
    QFuture<bool> wasStoredBefore(const QString& messageId);

private:
    LocalDb& m_db;
    QHash<QString, QFuture<bool>> m_thisTurn;
    bool m_forgetQueued = false;
};

extern const Provider<IncomingMessageLedger> incomingMessageLedgerProvider;
