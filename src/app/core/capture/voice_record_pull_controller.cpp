/*
 * Adds pull deltas up into a phase, from which the sheet's height and hint are derived. Each
 * accepted delta restarts the idle timer; when it runs out, onDragEnd snaps open or closed by the
 * pull reached. Changes of state end in notify, and after dispose they are ignored.
 */
#include "core/capture/voice_record_pull_controller.h"

#include "core/base/clock.h"

#include <algorithm>

VoiceRecordPullController::VoiceRecordPullController(Clock& clock, QObject* parent)
    : QObject(parent), m_idleTimer(clock.createTimer()) {
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer.get(), &AppTimer::timeout, this, [this] {
        if (m_phase == Dragging) onDragEnd();
    });
}

VoiceRecordPullController::~VoiceRecordPullController() = default;

double mapVoicePullToHeight(double pull) {
    if (pull <= VoiceRecordPullController::kHintStart) return 0;
    if (pull <= VoiceRecordPullController::kHintFull) return 34;
    // At 188 this gives 34 + 50 * 3.6 = 214, the open height, so snapping open from the threshold
    // causes no jump.
    return std::clamp(34 + (pull - VoiceRecordPullController::kHintFull) * 3.6, 34.0,
                      VoiceRecordPullController::kOpenHeight);
}

double VoiceRecordPullController::sheetHeight() const {
    switch (m_phase) {
        case Open:
        case Recording:
        case Review:
            return kOpenHeight;
        case Dragging:
            return mapVoicePullToHeight(m_pull);
        case Closed:
            break;
    }
    return 0;
}

double VoiceRecordPullController::hintOpacity() const {
    if (m_phase != Dragging || m_pull < kHintStart || m_pull >= kOpenThreshold) return 0;
    if (m_pull > kHintFull) return kHintStrength;
    // Fades in linearly: a pull of 115 is halfway from 92 to 138 and gives 0.475.
    return std::clamp((m_pull - kHintStart) / (kHintFull - kHintStart) * kHintStrength, 0.0,
                      kHintStrength);
}

void VoiceRecordPullController::addPullDelta(double delta) {
    if (m_disposed || (m_phase != Closed && m_phase != Dragging) || delta == 0) return;
    // The cap leaves 32 beyond the open threshold, so a long pull needs little reversal to fall
    // below it. Pulled back to 0, the phase is Closed again.
    m_pull = std::clamp(m_pull + delta, 0.0, kMaxPull);
    m_phase = m_pull > 0 ? Dragging : Closed;
    // Comes after the phase is set, because the timer starts only while dragging.
    armDragIdleTimer();
    notify();
}

void VoiceRecordPullController::onDragEnd() {
    clearDragIdleTimer();
    if (m_disposed || m_phase != Dragging) return;
    if (m_pull >= kOpenThreshold)
        snapOpen();
    else
        snapClose();
}

void VoiceRecordPullController::snapOpen() {
    if (m_disposed) return;
    clearDragIdleTimer();
    m_pull = 0;
    m_phase = Open;
    notify();
}

void VoiceRecordPullController::snapClose() {
    if (m_disposed) return;
    clearDragIdleTimer();
    m_pull = 0;
    m_phase = Closed;
    notify();
}

void VoiceRecordPullController::setPhase(Phase phase) {
    if (m_disposed) return;
    // A timer left over from the drag must not run on into the new phase.
    if (phase != Dragging) clearDragIdleTimer();
    m_phase = phase;
    notify();
}

void VoiceRecordPullController::dispose() {
    clearDragIdleTimer();
    m_disposed = true;
}

void VoiceRecordPullController::armDragIdleTimer() {
    clearDragIdleTimer();
    if (m_phase == Dragging) m_idleTimer->start(kIdleMs);
}

void VoiceRecordPullController::clearDragIdleTimer() {
    m_idleTimer->stop();
}

void VoiceRecordPullController::notify() {
    emit changed();
}
