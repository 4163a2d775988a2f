#pragma once
// Resends the messages whose delivery failed, oldest first, each through the
// chat controller of its conversation. Runs at every socket connect and when
// asked; one walk of the rows at a time.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"

#include <QCoro/QCoroTask>
#include <QHash>

class OutboxService : public QObject {
    Q_OBJECT
public:
    explicit OutboxService(ProviderContainer& container);
    ~OutboxService() override;

    // Returns at once while another flush runs.
    QCoro::Task<void> flush();
    bool busy() const { return m_busy; }

signals:
    // After every change of the outbox: a row queued or removed, a flush.
    void outboxChanged();

private:
    ProviderContainer& m_container;
    bool m_busy = false;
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
