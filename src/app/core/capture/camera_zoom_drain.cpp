/*
 * Sends the newest requested zoom level through the sender coroutine. request() records the target
 * and starts drainOnce(), which numbers its call and repeats if the target moved meanwhile, or
 * flushImmediate(), which first polls until no numbered call is out. Both advance m_applied only
 * after the sender succeeds, and check a QPointer after waiting because the drain may be gone.
 */
#include "core/capture/camera_zoom_drain.h"

#include "core/base/async.h"
#include "core/base/clock.h"

#include <cmath>

namespace {
constexpr double kZoomEpsilon = 0.001;
}

CameraZoomDrain::CameraZoomDrain(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void CameraZoomDrain::setSender(Sender sender) {
    m_sender = std::move(sender);
}

void CameraZoomDrain::reset(double level) {
    m_logical = m_target = m_applied = level;
    m_inFlight = 0;
}

void CameraZoomDrain::settleAt(double level) {
    // Unlike reset(), this leaves m_inFlight alone. If a call for 2.0 is out when 1.5 is settled,
    // its success sets m_applied to 2.0 and the drain then sends 1.5.
    m_logical = m_target = m_applied = level;
}

void CameraZoomDrain::request(double level, bool immediate) {
    m_logical = level;
    m_target = level;
    if (immediate)
        fireAndForget(flushImmediate(), QStringLiteral("camera zoom flush"));
    else if (!inFlight())
        fireAndForget(drainOnce(), QStringLiteral("camera zoom drain"));
}

QCoro::Task<void> CameraZoomDrain::drainOnce() {
    QPointer<CameraZoomDrain> self(this);
    if (!ready()) co_return;
    const double level = m_target;
    if (std::abs(level - m_applied) < kZoomEpsilon) co_return;
    const quint64 call = ++m_nextCall;
    m_inFlight = call;
    ++m_sent;
    bool ok = true;
    try {
        auto sending = m_sender(level);
        co_await std::move(sending);
    } catch (...) {
        // The camera keeps its level; the next drain sends the target again.
        ok = false;
    }
    // A changed number means reset() ran during the wait, so this result must not touch the new
    // camera's state.
    if (!self || m_inFlight != call) co_return;
    if (ok) {
        m_applied = level;
        emit levelApplied(level);
        // A slot connected to levelApplied may have deleted the drain.
        if (!self) co_return;
    }
    m_inFlight = 0;
    // After a refusal only a newer level is tried, so a camera that refuses
    // every level is not asked again and again.
    const bool newer = std::abs(m_target - level) >= kZoomEpsilon;
    // If 2.0 and then 2.5 were requested while 1.5 was out, only 2.5 is sent next.
    if (std::abs(m_target - m_applied) >= kZoomEpsilon && (ok || newer)) {
        auto again = drainOnce();
        co_await std::move(again);
    }
}

QCoro::Task<void> CameraZoomDrain::flushImmediate() {
    QPointer<CameraZoomDrain> self(this);
    while (self && inFlight()) {
        auto waiting = sleepFor(m_clock, kFlushPollMs);
        co_await std::move(waiting);
    }
    if (!self || !ready()) co_return;
    // Read after the wait, so requests made during it are included.
    const double level = m_target;
    if (std::abs(level - m_applied) < kZoomEpsilon) co_return;
    ++m_sent;
    try {
        auto sending = m_sender(level);
        co_await std::move(sending);
    } catch (...) {
        co_return;
    }
    if (!self) co_return;
    m_applied = level;
    emit levelApplied(level);
}
