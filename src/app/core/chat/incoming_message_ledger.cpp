/*
 * Answers from one database query per message id and event-loop turn. The first call puts an
 * unfinished future in the turn's table and starts a coroutine that fulfils it; later calls get
 * the same future. A queued call then empties the table, while futures already handed out still
 * deliver their answer.
 */
#include "core/chat/incoming_message_ledger.h"

#include "core/base/async.h"
#include "core/db/local_db.h"

#include <QPromise>

#include <memory>

namespace {

QCoro::Task<void> answerFromDb(LocalDb* db, QString messageId,
                               std::shared_ptr<QPromise<bool>> promise) {
    // The query is queued on the database thread before this coroutine first
    // waits, that is before any listener that asked can store the message.
    auto asking = db->hasMessageId(messageId);
    const bool stored = co_await std::move(asking);
    promise->addResult(stored);
    promise->finish();
}

}  // namespace

IncomingMessageLedger::IncomingMessageLedger(LocalDb& db, QObject* parent)
    : QObject(parent), m_db(db) {}

QFuture<bool> IncomingMessageLedger::wasStoredBefore(const QString& messageId) {
    if (messageId.isEmpty()) return QtFuture::makeReadyFuture(false);
    const auto known = m_thisTurn.constFind(messageId);
    if (known != m_thisTurn.constEnd()) return *known;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> answer = promise->future();
    // Stored before the coroutine starts, so a repeated call finds the future even while the query
    // is still running.
    m_thisTurn.insert(messageId, answer);
    // One clearing per turn is enough, however many ids are asked about.
    if (!m_forgetQueued) {
        m_forgetQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_forgetQueued = false;
                m_thisTurn.clear();
            },
            Qt::QueuedConnection);
    }
    fireAndForget(answerFromDb(&m_db, messageId, promise), QStringLiteral("Message stored check"));
    return answer;
}

const Provider<IncomingMessageLedger> incomingMessageLedgerProvider{[](ProviderContainer& c) {
    return std::make_unique<IncomingMessageLedger>(c.read(localDbProvider));
}};
