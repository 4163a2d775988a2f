/*
 * Polls one path in a coroutine and turns its answers into a status, a value and a signal. Each
 * start makes a new Run shared with its loop, and the loop touches the poller only after checking
 * that this Run is still current, since the poller may be stopped, restarted or destroyed during a
 * wait.
 */
#include "core/diagnostics/status_poller.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"

#include <QPointer>

// What one started loop shares with its poller; the loop ends as soon as the
// poller stops it, starts another or is gone.
struct StatusPoller::Run {
    QPointer<StatusPoller> owner;
    ApiClient* api = nullptr;
    Clock* clock = nullptr;
    QString path;
    bool stopped = false;
    bool current() const { return !stopped && owner; }
};

StatusPoller::StatusPoller(ApiClient& api, Clock& clock, QString path, QObject* parent)
    : QObject(parent), m_api(api), m_clock(clock), m_path(std::move(path)) {}

StatusPoller::~StatusPoller() {
    if (m_run) m_run->stopped = true;
}

void StatusPoller::start() {
    if (m_run) m_run->stopped = true;
    // A fresh Run, not a reused one: an old loop that is still waiting finds its own Run stopped
    // and cannot deliver into the new round.
    m_run = std::make_shared<Run>(Run{this, &m_api, &m_clock, m_path});
    m_running = true;
    m_status = Status::loading;
    m_value = {};
    m_error.clear();
    emit changed();
    fireAndForget(loop(m_run), QStringLiteral("polling ") + m_path);
}

void StatusPoller::stop() {
    if (m_run) m_run->stopped = true;
    m_run.reset();
    if (!m_running) return;
    m_running = false;
    emit changed();
}

QCoro::Task<void> StatusPoller::loop(std::shared_ptr<Run> run) {
    while (run->current()) {
        std::optional<QJsonObject> value;
        QString error;
        try {
            auto fetching = run->api->get(run->path);
            const ApiResponse response = co_await std::move(fetching);
            if (!response.data.isObject())
                throw std::runtime_error("the answer is not a JSON object");
            value = response.data.toObject();
        } catch (const std::exception& e) {
            error = apiErrorMessage(e);
        }
        // The order matters: deliver is reached only while the poller exists and has not moved on
        // to another round.
        if (!run->current() || !run->owner->deliver(std::move(value), std::move(error))) co_return;
        auto waiting = sleepFor(*run->clock, kIntervalMs);
        co_await std::move(waiting);
    }
}

bool StatusPoller::deliver(std::optional<QJsonObject> value, QString error) {
    if (value) {
        m_status = Status::data;
        m_value = std::move(*value);
        emit changed();
        return true;
    }
    // Returning true keeps the loop polling, so the next good answer replaces the held one. The
    // failure is neither signalled nor stored in m_error.
    if (m_status == Status::data) return true;  // the last answer stays
    m_status = Status::failed;
    m_error = std::move(error);
    m_running = false;
    // The loop holds its own reference, so the Run lasts until the loop returns.
    m_run.reset();
    emit changed();
    return false;
}
