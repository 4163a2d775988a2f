/*
 * Turns the socket, session and airplane inputs into one shown flag. A changed input passes
 * through setInputs to syncFromSources, where airplane mode outranks the connection. A lost
 * connection arms the show timer, while a return to the foreground hides the banner and leaves the
 * decision to the grace timer. Both timers check the inputs again when they fire, since these may
 * have changed during the wait.
 */
#include "core/shell/offline_banner.h"

#include "core/session/session.h"

#include "core/net/network_link.h"
#include "core/session/offline_retry.h"

#include <QTimer>
#include <QWindow>

ShowOfflineBannerNotifier::ShowOfflineBannerNotifier(Clock& clock, OfflineBannerInputs initial)
    : StateNotifier<bool>(false), m_clock(clock), m_inputs(initial) {
    connect(this, &NotifierBase::changed, this, &ShowOfflineBannerNotifier::shownChanged);
    // The first look at the sources happens once construction is over.
    QTimer::singleShot(0, this, [this] { syncFromSources(); });
}

void ShowOfflineBannerNotifier::setInputs(const OfflineBannerInputs& inputs) {
    if (inputs == m_inputs) return;
    m_inputs = inputs;
    syncFromSources();
}

void ShowOfflineBannerNotifier::setSocketConnected(std::optional<bool> connected) {
    // Works on a copy because setInputs compares against m_inputs; changing the member directly
    // would make both sides equal and skip the sync.
    auto next = m_inputs;
    next.socketConnected = connected;
    setInputs(next);
}

void ShowOfflineBannerNotifier::setSessionOffline(bool offline) {
    auto next = m_inputs;
    next.sessionOffline = offline;
    setInputs(next);
}

void ShowOfflineBannerNotifier::setAirplaneMode(bool on) {
    auto next = m_inputs;
    next.airplaneMode = on;
    setInputs(next);
}

void ShowOfflineBannerNotifier::onForegroundChanged(bool previous, bool next) {
    if (!previous && next) beginResumeGrace();
}

void ShowOfflineBannerNotifier::turnOff() {
    if (state()) setState(false);
}

void ShowOfflineBannerNotifier::turnOn() {
    if (!state()) setState(true);
}

void ShowOfflineBannerNotifier::syncFromSources() {
    if (m_inputs.airplaneMode) {
        // A running grace is not cancelled here; its timeout checks airplane mode itself before
        // showing anything.
        if (m_showTimer) m_showTimer->stop();
        turnOff();
        return;
    }
    onConnectionChanged(m_inputs.connected());
}

void ShowOfflineBannerNotifier::onConnectionChanged(bool connected) {
    // Each sync while disconnected restarts the wait: offline at 0 s and another input change at
    // 1.5 s shows the banner at 3.5 s.
    if (m_showTimer) m_showTimer->stop();
    if (connected) {
        m_inGrace = false;
        if (m_graceTimer) m_graceTimer->stop();
        turnOff();
        return;
    }
    if (m_inGrace) return;  // the grace timer decides
    if (!m_showTimer) {
        m_showTimer = m_clock.createTimer(this);
        m_showTimer->setSingleShot(true);
        connect(m_showTimer.get(), &AppTimer::timeout, this, [this] {
            if (!m_inGrace && !m_inputs.connected() && !m_inputs.airplaneMode) turnOn();
        });
    }
    m_showTimer->start(kShowDelayMs);
}

void ShowOfflineBannerNotifier::beginResumeGrace() {
    // Set even while connected, so a connection lost 1 s into the grace shows the banner at 5 s,
    // not at 3 s.
    m_inGrace = true;
    if (m_showTimer) m_showTimer->stop();
    turnOff();
    if (!m_graceTimer) {
        m_graceTimer = m_clock.createTimer(this);
        m_graceTimer->setSingleShot(true);
        connect(m_graceTimer.get(), &AppTimer::timeout, this, [this] {
            m_inGrace = false;
            if (!m_inputs.connected() && !m_inputs.airplaneMode) turnOn();
        });
    }
    m_graceTimer->start(kResumeGraceMs);
}

void WindowFocusNotifier::bindTo(QWindow* window) {
    // For a real window the current state is taken first, because activeChanged reports only later
    // changes.
    if (!window) return;
    set(window->isActive());
    QObject::connect(window, &QWindow::activeChanged, this,
                     [this, window] { set(window->isActive()); });
}

const Provider<ShowOfflineBannerNotifier> showOfflineBannerProvider{[](ProviderContainer& c) {
    auto& airplane = c.read(airplaneModeProvider);
    auto& foreground = c.read(appInForegroundProvider);
    auto banner = std::make_unique<ShowOfflineBannerNotifier>(
        c.read(clockProvider).clock(), OfflineBannerInputs{std::nullopt, false, airplane.state()});
    // Stays valid after the return, since moving a unique_ptr does not move its object.
    ShowOfflineBannerNotifier* raw = banner.get();
    airplane.listen(raw, [raw](bool, bool next) { raw->setAirplaneMode(next); });
    foreground.listen(raw, [raw](bool prev, bool next) { raw->onForegroundChanged(prev, next); });
    return banner;
}};

const Provider<WindowFocusNotifier> windowFocusedProvider{
    [](ProviderContainer&) { return std::make_unique<WindowFocusNotifier>(); }};
