#pragma once
// The voice sheet's phase and the pull that opens it. The chat screen turns an
// upward drag past the newest message into pull deltas and the microphone
// button into snapOpen; the sheet reads its height and hint from here and moves
// the phase through recording and review. No release reaches the list's
// overscroll, so a drag counts as ended once no delta came for a while.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>

class AppTimer;
class Clock;

class VoiceRecordPullController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen")
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(double pull READ pull NOTIFY changed)
    Q_PROPERTY(double sheetHeight READ sheetHeight NOTIFY changed)
    Q_PROPERTY(double hintOpacity READ hintOpacity NOTIFY changed)

public:
    enum Phase { Closed, Dragging, Open, Recording, Review };
    Q_ENUM(Phase)

    static constexpr double kMaxPull = 220;
    static constexpr double kOpenThreshold = 188;
    static constexpr int kIdleMs = 140;
    static constexpr double kOpenHeight = 214;
    static constexpr double kHintStart = 92;
    static constexpr double kHintFull = 138;
    static constexpr double kHintStrength = 0.95;

    explicit VoiceRecordPullController(Clock& clock, QObject* parent = nullptr);
    ~VoiceRecordPullController() override;

    Phase phase() const { return m_phase; }
    double pull() const { return m_pull; }
    double sheetHeight() const;
    double hintOpacity() const;

    // Positive while the pull grows; ignored unless closed or dragging.
    Q_INVOKABLE void addPullDelta(double delta);
    Q_INVOKABLE void onDragEnd();
    Q_INVOKABLE void snapOpen();
    Q_INVOKABLE void snapClose();
    Q_INVOKABLE void setPhase(Phase phase);
    // Stops the idle timer; nobody is told of anything afterwards.
    void dispose();

signals:
    void changed();

private:
    void armDragIdleTimer();
    void clearDragIdleTimer();
    void notify();

    Phase m_phase = Closed;
    double m_pull = 0;
    std::unique_ptr<AppTimer> m_idleTimer;
    bool m_disposed = false;
};

// The sheet's height while dragging: nothing up to 92, a 34 high hint band up
// to 138, then growing 3.6 times the pull until it is fully open at 188.
double mapVoicePullToHeight(double pull);
