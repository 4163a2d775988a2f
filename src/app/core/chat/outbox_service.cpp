/*
 * Resends the messages stored in the outbox, and lets sends of one conversation take turns. Each
 * time the socket connects, flush walks the stored rows and hands each to its conversation's chat
 * controller; a sent row is removed, a failed one has its attempt recorded and stays. Lanes are a
 * separate queue: enterLane gives out a pass, and destroying the pass lets the next waiter in. The
 * coroutines can outlive the service, so they check a copied alive flag or a QPointer after
 * waiting. The count notifier follows outboxChanged.
 */
#include "core/chat/outbox_service.h"

#include "core/base/async.h"
#include "core/chat/account_scope.h"
#include "core/db/local_db.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcOutbox, "quillo.outbox")

OutboxService::OutboxService(ProviderContainer& container) : m_container(container) {
    // Made first, so that the database outlives this service: whoever holds
    // aliveToken() may use it while the token says so.
    container.read(localDbProvider);
    connect(&container.read(socketProvider), &SocketService::onConnectedChanged, this,
            [this](bool connected) {
                if (connected) fireAndForget(flush(), QStringLiteral("Outbox flush on connect"));
            });
}

OutboxService::~OutboxService() {
    *m_alive = false;
}

// False means the row is already being sent and the caller must leave it alone. Whoever gets true
// must call endSending, or flush keeps skipping the row.
bool OutboxService::beginSending(const QString& id) {
    if (m_sending.contains(id)) return false;
    m_sending.insert(id);
    return true;
}

void OutboxService::endSending(const QString& id) {
    m_sending.remove(id);
}

OutboxService::LanePass::LanePass(QPointer<OutboxService> service, QString conversationId)
    : m_service(std::move(service)), m_conversationId(std::move(conversationId)) {}

// The source loses its service pointer, so that only one of the two passes leaves the lane.
OutboxService::LanePass::LanePass(LanePass&& other) noexcept
    : m_service(std::exchange(other.m_service, nullptr))
    , m_conversationId(std::move(other.m_conversationId)) {}

OutboxService::LanePass::~LanePass() {
    if (m_service) m_service->leaveLane(m_conversationId);
}

QCoro::Task<OutboxService::LanePass> OutboxService::enterLane(QString conversationId) {
    QPointer<OutboxService> self = this;
    if (!m_laneTaken.contains(conversationId)) {
        m_laneTaken.insert(conversationId);
        co_return LanePass(self, conversationId);
    }
    // Waiters are served in the order they came. The latch is a child of the service and is
    // deleted with it, hence the guarded pointers.
    QPointer<AsyncLatch> turn = new AsyncLatch(this);
    m_laneWaiters[conversationId].append(turn);
    auto waiting = qCoro(turn.data(), &AsyncLatch::fired);
    co_await std::move(waiting);
    // The service may have gone during the wait; throwing keeps the caller from going on without a
    // lane, and no member may be touched here.
    if (!self) throw std::runtime_error("The outbox was closed");
    turn->deleteLater();
    // leaveLane handed the lane over without freeing it.
    co_return LanePass(self, conversationId);
}

void OutboxService::leaveLane(const QString& conversationId) {
    auto it = m_laneWaiters.find(conversationId);
    while (it != m_laneWaiters.end() && !it->isEmpty()) {
        QPointer<AsyncLatch> next = it->takeFirst();
        // A latch that was deleted meanwhile has nobody to wake, so the next in line is tried.
        if (!next) continue;
        // The lane stays taken: it passes straight to the next in line, who
        // goes on from the event loop rather than inside this one's ending.
        QMetaObject::invokeMethod(next.data(), &AsyncLatch::fire, Qt::QueuedConnection);
        return;
    }
    if (it != m_laneWaiters.end()) m_laneWaiters.erase(it);
    // Nobody is waiting, so the lane is free and the next enterLane gets it at once.
    m_laneTaken.remove(conversationId);
}

// Only one walk runs at a time. A call during it returns at once and makes the running flush load
// the rows again, so rows queued meanwhile are found. The run record is kept across these passes:
// a row that failed in the first is not tried again in the second.
QCoro::Task<void> OutboxService::flush() {
    if (m_busy) {
        m_again = true;
        co_return;
    }
    m_busy = true;
    auto alive = m_alive;
    // A row is tried once per flush, also when it was queued during the walk.
    FlushRun run;
    do {
        m_again = false;
        auto walking = walkRows(run);
        run = co_await std::move(walking);
        if (!*alive) co_return;
    } while (m_again);
    m_busy = false;
    emit outboxChanged();
}

// Takes and returns the record by value, so the coroutine holds its own copy across its waits.
QCoro::Task<OutboxService::FlushRun> OutboxService::walkRows(FlushRun run) {
    auto alive = m_alive;
    LocalDb& db = m_container.read(localDbProvider);
    // The rows belong to the account signed in now; when another one signs
    // in meanwhile they are set aside for their author and must not be
    // sent as the new account.
    const QString account = signedInAccount(m_container);
    if (account.isEmpty()) co_return run;
    auto reading = db.loadOutbox();
    const QList<OutboxEntry> rows = co_await std::move(reading);
    if (!*alive) co_return run;
    for (const OutboxEntry& row : rows) {
        if (run.tried.contains(row.id) || m_sending.contains(row.id)) continue;
        // Keeps the order within a conversation: if the first of two rows did not get through, the
        // second must not overtake it. Rows of other conversations still go out.
        if (run.heldBack.contains(row.conversationId)) continue;
        // Checked for each row, since the account can change during any of the waits.
        if (signedInAccount(m_container) != account) co_return run;
        run.tried.insert(row.id);
        QString failure;
        bool unreached = false;
        try {
            // The reference stays in m_controllers after the row is done, so later rows of the
            // conversation use the same controller.
            FamilyRef<ChatController>& chat = m_controllers[row.conversationId];
            if (!chat) chat = m_container.acquire(chatProvider, row.conversationId);
            auto sending = chat->sendQueued(row.id, row.payload, row.anchor, account);
            co_await std::move(sending);
            if (!*alive) co_return run;
            // Reached only when the send did not throw, so a failed row stays stored for a later
            // flush.
            auto removing = db.removeOutbox(row.id);
            co_await std::move(removing);
        } catch (const ApiError& e) {
            failure = QString::fromUtf8(e.what());
            // No response or a 5xx status holds the conversation back. A refusal such as 400
            // normally concerns this row only, so the following rows are still tried. hasResponse
            // is tested before the status is read.
            unreached = isTransientNetworkError(e) || !e.hasResponse() || *e.statusCode >= 500;
        } catch (const SocketAckTimeoutError& e) {
            failure = QString::fromUtf8(e.what());
            unreached = true;
        } catch (const ChatClosedError& e) {
            failure = QString::fromUtf8(e.what());
            unreached = true;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!*alive) co_return run;
        if (unreached) run.heldBack.insert(row.conversationId);
        // Recording the failure needs a wait, and co_await is not allowed inside a catch block, so
        // the handlers only note the text. Null means success; an error with an empty text still
        // counts.
        if (!failure.isNull()) {
            qCInfo(lcOutbox).noquote() << "outbox row" << row.id << "failed again:" << failure;
            auto bumping = db.bumpOutboxAttempt(row.id, failure);
            co_await std::move(bumping);
            if (!*alive) co_return run;
        }
    }
    co_return run;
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

// Counts can overlap when several changes come close together. If counts 1 and 2 are both running,
// count 1 finds the generation at 2 when it finishes and is dropped. An empty conversation id is
// passed on as no id.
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
    // Listeners are not notified when the number is unchanged; the first count replaces the
    // loading state.
    if (state() != AsyncValue<int>::data(count)) setState(AsyncValue<int>::data(count));
}

const Family<OutboxCountNotifier, QString> outboxCountProvider{
    [](ProviderContainer& c, const QString& conversationId) {
        return std::make_unique<OutboxCountNotifier>(c, conversationId);
    }};
