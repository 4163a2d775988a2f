#pragma once
// Resends the messages whose delivery failed, oldest first, each through the
// chat controller of its conversation. Runs at every socket connect and when
// asked; one walk of the rows at a time.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class AsyncLatch;

class OutboxService : public QObject {
    Q_OBJECT
public:
    explicit OutboxService(ProviderContainer& container);
    ~OutboxService() override;

    // A call while a flush runs makes that flush walk the rows once more
    // when it ends (for rows queued meanwhile) and returns at once.
    QCoro::Task<void> flush();
    bool busy() const { return m_busy; }

    // False once the service (and with it the container's services) is
    // gone: a delivery that outlives its chat asks this before it touches
    // the database.
    std::shared_ptr<bool> aliveToken() const { return m_alive; }

    // One delivery at a time per conversation, in the order they asked:
    // the server stores a conversation's messages in the order the user
    // sent them. The returned pass holds the lane until it is destroyed.
    class LanePass {
    public:
        LanePass() = default;
        LanePass(LanePass&& other) noexcept;
        LanePass& operator=(LanePass&&) = delete;
        ~LanePass();

    private:
        friend class OutboxService;
        LanePass(QPointer<OutboxService> service, QString conversationId);
        QPointer<OutboxService> m_service;
        QString m_conversationId;
    };
    QCoro::Task<LanePass> enterLane(QString conversationId);

    // Messages being delivered right now, whoever delivers them (a first
    // send, the flush, a retry): nobody else sends them meanwhile.
    bool isSending(const QString& id) const { return m_sending.contains(id); }
    bool beginSending(const QString& id);
    void endSending(const QString& id);

signals:
    // After every change of the outbox: a row queued or removed, a flush.
    void outboxChanged();

private:
    void leaveLane(const QString& conversationId);
    struct FlushRun {
        QSet<QString> tried;
        // A row that could not reach the server holds back the later rows of
        // its conversation, which would otherwise arrive before it. A refusal
        // (the server answered "no") does not: asking again would not change
        // it.
        QSet<QString> heldBack;
    };
    // Walks the rows once; gives `run` with what it tried and held back.
    QCoro::Task<FlushRun> walkRows(FlushRun run);

    ProviderContainer& m_container;
    bool m_busy = false;
    bool m_again = false;
    QSet<QString> m_sending;
    // Per conversation: whether its lane is taken, and who waits for it.
    QSet<QString> m_laneTaken;
    QHash<QString, QList<QPointer<AsyncLatch>>> m_laneWaiters;
    // Controllers made for queued rows stay for the container's life.
    QHash<QString, FamilyRef<ChatController>> m_controllers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<OutboxService> outboxServiceProvider;

// How many messages wait in the outbox: of one conversation, or of all of
// them for the empty key. Counted again after every change of the outbox and
// of the session; 0 when the database is unavailable.
class OutboxCountNotifier : public StateNotifier<AsyncValue<int>> {
    Q_OBJECT
public:
    OutboxCountNotifier(ProviderContainer& container, QString conversationId);
    ~OutboxCountNotifier() override;

private:
    QCoro::Task<void> recount();

    ProviderContainer& m_container;
    QString m_conversationId;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Family<OutboxCountNotifier, QString> outboxCountProvider;
