#include "screens/chat/voice_pull_wheel.h"

#include "core/capture/voice_record_pull_controller.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// What a notch (120 eighths of a degree) scrolls a list: the lines of a turn
// the desktop asks for, 24 px each, as the list itself counts them.
double notchDistance() {
    return QGuiApplication::styleHints()->wheelScrollLines() * 24.0;
}

}  // namespace

VoicePullWheel::VoicePullWheel(QObject* parent) : QObject(parent) {}

void VoicePullWheel::setList(QQuickItem* list) {
    if (m_list == list) return;
    if (m_list) m_list->removeEventFilter(this);
    m_list = list;
    if (m_list) m_list->installEventFilter(this);
    emit changed();
}

void VoicePullWheel::setController(VoiceRecordPullController* controller) {
    if (m_controller == controller) return;
    m_controller = controller;
    emit changed();
}

void VoicePullWheel::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    emit changed();
}

double VoicePullWheel::pullDelta(const QWheelEvent& event) {
    // A touchpad reports the fingers' travel in pixels; a wheel (and a mouse
    // that smooths its wheel) in angles, which the list turns into distance.
    // Up, away from the user, scrolls towards older messages: the pull grows
    // the other way.
    const QPoint pixels = event.pixelDelta();
    if (event.source() != Qt::MouseEventNotSynthesized && !pixels.isNull())
        return std::abs(pixels.x()) > std::abs(pixels.y()) ? 0.0 : -double(pixels.y());
    const QPoint angle = event.angleDelta();
    if (std::abs(angle.x()) > std::abs(angle.y())) return 0;
    return -angle.y() / 120.0 * notchDistance();
}

bool VoicePullWheel::take(const QWheelEvent& event) {
    if (!m_controller || !m_list) return false;
    const bool pulling = m_controller->phase() == VoiceRecordPullController::Dragging;
    switch (event.phase()) {
        case Qt::ScrollBegin:
            return false;
        case Qt::ScrollEnd:
            // The fingers left the pad: the pull decides now, as when a drag
            // lets go. The list still hears it, to end its own gesture.
            if (pulling) m_controller->onDragEnd();
            return false;
        case Qt::ScrollMomentum:
            // Coasting after the lift never pulls. Into the newest end it has
            // nowhere to take the list, and the list would stretch past its
            // end as if dragged.
            if (pulling) m_controller->onDragEnd();
            return m_enabled && pullDelta(event) > 0 && listAtNewest();
        case Qt::NoScrollPhase:
        case Qt::ScrollUpdate:
            break;
    }
    constexpr Qt::KeyboardModifiers other =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!m_enabled || (event.modifiers() & other)) return false;
    const double delta = pullDelta(event);
    if (delta == 0) return false;
    if (!pulling && !(delta > 0 && listAtNewest())) return false;
    m_controller->addPullDelta(delta);
    return true;
}

bool VoicePullWheel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_list || event->type() != QEvent::Wheel) return false;
    if (!take(*static_cast<QWheelEvent*>(event))) return false;
    event->accept();
    return true;
}

bool VoicePullWheel::listAtNewest() const {
    // The list runs from the bottom (its newest row, index 0) and counts its
    // newest end where the bottom of its rows meets its own bottom, its
    // bottom margin (the room under the newest row) left out, as it shows
    // itself when it goes to its newest message.
    const double contentY = m_list->property("contentY").toDouble();
    const double end = m_list->property("originY").toDouble() +
                       m_list->property("contentHeight").toDouble() - m_list->height();
    return end - contentY <= kEndTolerance;
}
