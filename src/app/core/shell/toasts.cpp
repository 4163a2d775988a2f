/*
 * Runs a toast through two chained timers: shown for 2800 ms, then leaving for 450 ms, so it is
 * gone after about 3250 ms.
 */
#include "core/shell/toasts.h"

AppToast::AppToast(QObject* parent) : QObject(parent) {
    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(kVisibleMs);
    m_exitTimer.setSingleShot(true);
    m_exitTimer.setInterval(kSlideMs);
    connect(&m_displayTimer, &QTimer::timeout, this, [this] {
        setLeaving(true);
        m_exitTimer.start();
    });
    connect(&m_exitTimer, &QTimer::timeout, this, &AppToast::hide);
}

void AppToast::show(const QString& text, Kind kind, bool preferTop) {
    // Both timers stop before the new toast is set, or the previous one's pending exit could hide
    // it early.
    m_displayTimer.stop();
    m_exitTimer.stop();
    setLeaving(false);
    m_text = text;
    m_kind = kind;
    m_preferTop = preferTop;
    m_visible = true;
    ++m_serial;
    m_displayTimer.start();
    emit currentChanged();
}

void AppToast::hide() {
    m_displayTimer.stop();
    m_exitTimer.stop();
    // Hiding twice emits nothing the second time.
    if (!m_visible) return;
    m_visible = false;
    setLeaving(false);
    emit currentChanged();
}

void AppToast::setLeaving(bool leaving) {
    if (m_leaving == leaving) return;
    m_leaving = leaving;
    emit leavingChanged();
}

const Provider<AppToast> appToastProvider{
    [](ProviderContainer&) { return std::make_unique<AppToast>(); }};
