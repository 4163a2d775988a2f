#pragma once
// Zoom calls to a camera are slow and asynchronous, and a pinch or a slide
// asks for a new level on every step. The drain keeps at most one call in
// flight; a level asked for meanwhile only moves the target, and when the
// call returns the newest target is sent. Levels closer than 0.001 to the
// one the camera confirmed are not sent at all.
//
//   CameraZoomDrain drain(clock);
//   drain.setSender([camera](double z) { return camera->setZoomLevel(z); });
//   drain.reset(1.0);              // a camera was set up
//   drain.request(2.5, false);     // a pinch step

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class Clock;

class CameraZoomDrain : public QObject {
    Q_OBJECT
public:
    // Sends one level to the camera; throws when the camera refuses it.
    using Sender = std::function<QCoro::Task<void>(double)>;

    explicit CameraZoomDrain(Clock& clock, QObject* parent = nullptr);

    // No sender: no camera is ready, and nothing is sent.
    void setSender(Sender sender);
    // A camera was set up at `level`: nothing to send until the level
    // changes, and a call still out to an earlier camera no longer counts.
    void reset(double level);
    // The level the user sees, and the one the camera should reach: sent
    // through the drain, or (immediate) as soon as no call is in flight.
    void request(double level, bool immediate);
    // A recording starts: the level it starts at is taken as confirmed.
    void settleAt(double level);

    double logical() const { return m_logical; }
    double target() const { return m_target; }
    double applied() const { return m_applied; }
    bool inFlight() const { return m_inFlight != 0; }
    // Calls sent to the camera so far.
    int callsSent() const { return m_sent; }

    // Polling step of the immediate path while a call is in flight.
    static constexpr int kFlushPollMs = 8;

signals:
    // The camera confirmed a level.
    void levelApplied(double level);

private:
    QCoro::Task<void> drainOnce();
    QCoro::Task<void> flushImmediate();
    bool ready() const { return bool(m_sender); }

    Clock& m_clock;
    Sender m_sender;
    double m_logical = 1.0;
    double m_target = 1.0;
    double m_applied = 1.0;
    // The number of the call in flight; 0 when none.
    quint64 m_inFlight = 0;
    quint64 m_nextCall = 0;
    int m_sent = 0;
};
