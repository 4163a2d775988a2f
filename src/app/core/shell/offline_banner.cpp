#include "core/shell/offline_banner.h"

#include "core/session/session.h"

#include "core/net/network_link.h"
#include "core/session/offline_retry.h"

#include <QTimer>
#include <QWindow>

ShowOfflineBannerNotifier::ShowOfflineBannerNotifier(Clock& clock, OfflineBannerInputs initial)
    : StateNotifier<bool>(false), clock_(clock), inputs_(initial) {
    connect(this, &NotifierBase::changed, this, &ShowOfflineBannerNotifier::shownChanged);
    // The first look at the sources happens once construction is over.
    QTimer::singleShot(0, this, [this] { syncFromSources(); });
}

void ShowOfflineBannerNotifier::setInputs(const OfflineBannerInputs& inputs) {
    if (inputs == inputs_) return;
    inputs_ = inputs;
    syncFromSources();
}

void ShowOfflineBannerNotifier::setSocketConnected(std::optional<bool> connected) {
    auto next = inputs_;
    next.socketConnected = connected;
    setInputs(next);
}

void ShowOfflineBannerNotifier::setSessionOffline(bool offline) {
    auto next = inputs_;
    next.sessionOffline = offline;
    setInputs(next);
}

void ShowOfflineBannerNotifier::setAirplaneMode(bool on) {
    auto next = inputs_;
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
    if (inputs_.airplaneMode) {
        if (showTimer_) showTimer_->stop();
        turnOff();
        return;
    }
    onConnectionChanged(inputs_.connected());
}

void ShowOfflineBannerNotifier::onConnectionChanged(bool connected) {
    if (showTimer_) showTimer_->stop();
    if (connected) {
        inGrace_ = false;
        if (graceTimer_) graceTimer_->stop();
        turnOff();
        return;
    }
    if (inGrace_) return;  // the grace timer decides
    if (!showTimer_) {
        showTimer_ = clock_.createTimer(this);
        showTimer_->setSingleShot(true);
        connect(showTimer_.get(), &AppTimer::timeout, this, [this] {
            if (!inGrace_ && !inputs_.connected() && !inputs_.airplaneMode) turnOn();
        });
    }
    showTimer_->start(kShowDelayMs);
}

void ShowOfflineBannerNotifier::beginResumeGrace() {
    inGrace_ = true;
    if (showTimer_) showTimer_->stop();
    turnOff();
    if (!graceTimer_) {
        graceTimer_ = clock_.createTimer(this);
        graceTimer_->setSingleShot(true);
        connect(graceTimer_.get(), &AppTimer::timeout, this, [this] {
            inGrace_ = false;
            if (!inputs_.connected() && !inputs_.airplaneMode) turnOn();
        });
    }
    graceTimer_->start(kResumeGraceMs);
}

void WindowFocusNotifier::bindTo(QWindow* window) {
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
    ShowOfflineBannerNotifier* raw = banner.get();
    airplane.listen(raw, [raw](bool, bool next) { raw->setAirplaneMode(next); });
    foreground.listen(raw, [raw](bool prev, bool next) { raw->onForegroundChanged(prev, next); });
    return banner;
}};

const Provider<WindowFocusNotifier> windowFocusedProvider{
    [](ProviderContainer&) { return std::make_unique<WindowFocusNotifier>(); }};
