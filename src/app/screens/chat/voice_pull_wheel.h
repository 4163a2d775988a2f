#pragma once
// The mouse wheel and the touchpad pull the voice sheet open as a drag past
// the newest message does. Put in the chat's message list, it sees each wheel
// turn over the list before the list does:
// - while the list rests at its newest end, a turn towards that end grows the
//   pull instead of scrolling the list;
// - while a pull is under way, a turn back shrinks it; once it is gone the
//   list scrolls again;
// - the touchpad's lift (or its coasting after it) lets go at once; a wheel
//   has no lift, so the pull controller's pause lets go of it.
// A wheel notch pulls as far as it would scroll the list; a touchpad pulls as
// far as the fingers moved. Everything else (the list away from its end, the
// sheet open, a modifier held) is left to the list.

#include "core/capture/voice_record_pull_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QWheelEvent;

class VoicePullWheel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* list READ list WRITE setList NOTIFY changed)
    Q_PROPERTY(
        VoiceRecordPullController* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)

public:
    // How close to its newest end the list counts as resting there.
    static constexpr double kEndTolerance = 0.5;

    explicit VoicePullWheel(QObject* parent = nullptr);

    QQuickItem* list() const { return m_list; }
    void setList(QQuickItem* list);
    VoiceRecordPullController* controller() const { return m_controller; }
    void setController(VoiceRecordPullController* controller);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // How far the turn moves the pull: positive towards the newest end (the
    // pull grows), negative away from it, 0 for a turn without a vertical
    // part (sideways, or a phase that carries no movement).
    static double pullDelta(const QWheelEvent& event);

    // Hands the turn to the pull when it is the pull's; true when it was, and
    // the list must not scroll by it.
    bool take(const QWheelEvent& event);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool listAtNewest() const;

    QPointer<QQuickItem> m_list;
    QPointer<VoiceRecordPullController> m_controller;
    bool m_enabled = true;
};
