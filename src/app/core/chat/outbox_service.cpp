#include "core/chat/outbox_service.h"

#include "core/base/async.h"
#include "core/db/local_db.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutbox, "quillo.outbox")

OutboxService::OutboxService(ProviderContainer& container) : m_container(container) {
    connect(&container.read(socketProvider), &SocketService::onConnectedChanged, this,
            [this](bool connected) {
                if (connected) fireAndForget(flush(), QStringLiteral("Outbox flush on connect"));
            });
}

OutboxService::~OutboxService() {
    *m_alive = false;
}

QCoro::Task<void> OutboxService::flush() {
    if (m_busy) co_return;
    m_busy = true;
    auto alive = m_alive;
    LocalDb& db = m_container.read(localDbProvider);
    auto reading = db.loadOutbox();
    const QList<OutboxEntry> rows = co_await std::move(reading);
    if (!*alive) co_return;
    if (rows.isEmpty()) {
        m_busy = false;
        co_return;
    }
    for (const OutboxEntry& row : rows) {
        QString failure;
        try {
            FamilyRef<ChatController>& chat = m_controllers[row.conversationId];
            if (!chat) chat = m_container.acquire(chatProvider, row.conversationId);
            auto sending = chat->sendQueued(row.id, row.payload);
            co_await std::move(sending);
            if (!*alive) co_return;
            auto removing = db.removeOutbox(row.id);
            co_await std::move(removing);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!*alive) co_return;
        if (!failure.isNull()) {
            qCInfo(lcOutbox).noquote() << "outbox row" << row.id << "failed again:" << failure;
            auto bumping = db.bumpOutboxAttempt(row.id, failure);
            co_await std::move(bumping);
            if (!*alive) co_return;
        }
    }
    m_busy = false;
    emit outboxChanged();
}

const Provider<OutboxService> outboxServiceProvider{
    [](ProviderContainer& c) { return std::make_unique<OutboxService>(c); }};

OutboxCountNotifier::OutboxCountNotifier(ProviderContainer& container, QString conversationId)
    : StateNotifier<AsyncValue<int>>(AsyncValue<int>::loading())
    , m_container(container)
    , m_conversationId(std::move(conversationId)) {
    const auto recountLater = [this] { fireAndForget(recount(), QStringLiteral("Outbox count")); };
    connect(&container.read(outboxServiceProvider), &OutboxService::outboxChanged, this,
            recountLater);
    connect(&container.read(sessionProvider), &NotifierBase::changed, this, recountLater);
    recountLater();
}

OutboxCountNotifier::~OutboxCountNotifier() {
    *m_alive = false;
}

QCoro::Task<void> OutboxCountNotifier::recount() {
    auto alive = m_alive;
    const quint64 generation = ++m_generation;
    auto counting =
        m_container.read(localDbProvider)
            .outboxCount(m_conversationId.isEmpty() ? std::nullopt
                                                    : std::optional<QString>(m_conversationId));
    const int count = co_await std::move(counting);
    // Only the newest count stands: an older one may have read fewer rows.
    if (!*alive || generation != m_generation) co_return;
    if (state() != AsyncValue<int>::data(count)) setState(AsyncValue<int>::data(count));
}

const Family<OutboxCountNotifier, QString> outboxCountProvider{
    [](ProviderContainer& c, const QString& conversationId) {
        return std::make_unique<OutboxCountNotifier>(c, conversationId);
    }};
