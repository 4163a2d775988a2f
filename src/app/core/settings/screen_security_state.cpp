/*
 * Switches capture protection and can lift it for one timed allowance. An allowance stores its end
 * time in a shared notifier; a tick notifier follows that time once a second, and derived
 * providers work out from both whether the allowance runs and how many seconds are left. The
 * counter m_allowance ties each waiting coroutine to its own allowance, so one that wakes after a
 * newer allowance or a switch-off does not restore protection.
 */
#include "core/settings/screen_security_state.h"

#include "core/base/clock.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"

#include <exception>

namespace {

const TextPair kAllowanceStarted{
    "You have 30 seconds \u2014 take your screenshot, then protection turns back on",
    "30 m\u00E1sodperc \u00E1ll rendelkez\u00E9sedre \u2014 ut\u00E1na a v\u00E9delem "
    "automatikusan visszakapcsol"};
const TextPair kProtectionBack{
    "Capture protection is back on",
    "A r\u00F6gz\u00EDt\u00E9s elleni v\u00E9delem \u00FAjra be van kapcsolva"};

Clock& clockOf(ProviderContainer& c) {
    return c.read(clockProvider).clock();
}

bool allowanceRunning(ProviderContainer& c) {
    return c.read(screenSecurityOneShotProvider).state();
}

}  // namespace

ScreenSecurityNotifier::ScreenSecurityNotifier(ProviderContainer& container)
    : BoolPreferenceNotifier(screenSecurityEnabledPreference()), m_container(container) {}

QCoro::Task<void> ScreenSecurityNotifier::setEnabled(bool enabled) {
    ScreenSecurityChannel& channel = m_container.read(screenSecurityChannelProvider);
    if (!enabled && allowanceRunning(m_container)) {
        // Raised before the first wait, so the sleeping allowOneScreenshot finds a different
        // number and does not turn protection back on after the user has switched it off.
        ++m_allowance;
        auto stopping = channel.stopScreenshotWatch();
        co_await stopping;
        m_container.read(screenSecurityOneShotEndsAtProvider).clear();
    }
    change(enabled);
    auto applying = channel.applyScreenSecurity(enabled);
    co_await applying;
}

// Returns at once when protection is off or an allowance already runs, so a second call cannot
// extend the first.
QCoro::Task<void> ScreenSecurityNotifier::allowOneScreenshot() {
    if (!state() || allowanceRunning(m_container)) co_return;
    const quint64 mine = ++m_allowance;
    QPointer<ScreenSecurityNotifier> self(this);
    ProviderContainer& c = m_container;
    Clock& clock = clockOf(c);
    ScreenSecurityChannel& channel = c.read(screenSecurityChannelProvider);
    auto& endsAt = c.read(screenSecurityOneShotEndsAtProvider);
    // The end time is set before protection is lifted, so allowanceRunning is already true while
    // the channel call is pending.
    endsAt.setEndsAt(clock.now().addMSecs(kAllowanceMs));

    auto lifting = channel.applyScreenSecurity(false);
    co_await lifting;

    // A failed wait is kept and rethrown at the end, so protection is restored first. The
    // restoring has to wait on the channel, which C++ does not allow inside a catch block.
    std::exception_ptr failure;
    try {
        auto waiting = sleepFor(clock, kAllowanceMs);
        co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }

    // The pointer is tested first because m_allowance and state() belong to the object it guards.
    // The preference is checked too, since a switch-off after the end time has passed does not
    // raise the counter.
    if (self && mine == m_allowance && state()) {
        auto stopping = channel.stopScreenshotWatch();
        co_await stopping;
        // Checked again because a new allowance may have begun during the wait; its end time must
        // not be cleared.
        if (self && mine == m_allowance) {
            endsAt.clear();
            auto restoring = channel.applyScreenSecurity(true);
            co_await restoring;
        }
    }
    if (failure) std::rethrow_exception(failure);
}

ScreenSecurityOneShotTickNotifier::ScreenSecurityOneShotTickNotifier(
    ScreenSecurityOneShotNotifier& endsAt, Clock& clock)
    : StateNotifier<int>(0), m_endsAt(endsAt), m_clock(clock), m_timer(clock.createTimer()) {
    connect(m_timer.get(), &AppTimer::timeout, this, [this] { tick(); });
    connect(&m_endsAt, &NotifierBase::changed, this, [this] { follow(); });
    follow();
}

ScreenSecurityOneShotTickNotifier::~ScreenSecurityOneShotTickNotifier() {
    m_timer->stop();
}

// Runs at construction and on each change of the end time, so a new end time restarts the
// one-second timer, and a cleared or past one leaves it stopped.
void ScreenSecurityOneShotTickNotifier::follow() {
    m_timer->stop();
    const auto& end = m_endsAt.state();
    if (end && m_clock.now() < *end) m_timer->start(1000);
}

// An end time equal to now counts as over. The count goes up on the last tick too; its value means
// nothing, the change only makes the derived providers recompute.
void ScreenSecurityOneShotTickNotifier::tick() {
    const auto& end = m_endsAt.state();
    if (!end || !(m_clock.now() < *end)) {
        m_timer->stop();
        m_endsAt.clear();
    }
    setState(state() + 1);
}

const Provider<ScreenSecurityNotifier> screenSecurityProvider{
    [](ProviderContainer& c) { return std::make_unique<ScreenSecurityNotifier>(c); }};

const Provider<ScreenSecurityOneShotNotifier> screenSecurityOneShotEndsAtProvider{
    [](ProviderContainer&) { return std::make_unique<ScreenSecurityOneShotNotifier>(); }};

const Provider<ScreenSecurityOneShotTickNotifier> screenSecurityOneShotTickProvider{
    [](ProviderContainer& c) {
        return std::make_unique<ScreenSecurityOneShotTickNotifier>(
            c.read(screenSecurityOneShotEndsAtProvider), clockOf(c));
    }};

// Time passing does not change the stored end time, so the tick is listed as a second source;
// without it the result would stay true until the end time itself changed.
const Provider<DerivedNotifier<bool>> screenSecurityOneShotProvider{[](ProviderContainer& c) {
    auto& endsAt = c.read(screenSecurityOneShotEndsAtProvider);
    auto& tick = c.read(screenSecurityOneShotTickProvider);
    Clock& clock = clockOf(c);
    return std::make_unique<DerivedNotifier<bool>>(
        [&endsAt, &clock] { return endsAt.state() && clock.now() < *endsAt.state(); },
        std::initializer_list<NotifierBase*>{&endsAt, &tick});
}};

const Provider<DerivedNotifier<std::optional<int>>> screenSecurityOneShotSecondsRemainingProvider{
    [](ProviderContainer& c) {
        auto& endsAt = c.read(screenSecurityOneShotEndsAtProvider);
        auto& tick = c.read(screenSecurityOneShotTickProvider);
        Clock& clock = clockOf(c);
        return std::make_unique<DerivedNotifier<std::optional<int>>>(
            [&endsAt, &clock]() -> std::optional<int> {
                if (!endsAt.state()) return std::nullopt;
                // Whole seconds, rounded down: 1999 ms gives 1, and 999 ms gives 0 and thus no
                // value, although the allowance still counts as running for that last part of a
                // second.
                const qint64 seconds = clock.now().msecsTo(*endsAt.state()) / 1000;
                if (seconds <= 0) return std::nullopt;
                return int(seconds);
            },
            std::initializer_list<NotifierBase*>{&endsAt, &tick});
    }};

// All three must agree: the preference is on, no allowance runs and the channel reports
// protection. A channel that has not reported yet counts as unprotected.
const Provider<DerivedNotifier<bool>> screenSecurityEffectiveProvider{[](ProviderContainer& c) {
    auto& enabled = c.read(screenSecurityProvider);
    auto& oneShot = c.read(screenSecurityOneShotProvider);
    auto& channel = c.read(screenSecurityChannelProvider);
    return std::make_unique<DerivedNotifier<bool>>(
        [&enabled, &oneShot, &channel] {
            return enabled.state() && !oneShot.state() &&
                   channel.state().isProtected.value_or(false);
        },
        std::initializer_list<NotifierBase*>{&enabled, &oneShot, &channel});
}};

// Repeats the checks of allowOneScreenshot, so no message announces an allowance that would not
// start. The second message needs the view to exist still, and an error from the allowance skips
// it.
QCoro::Task<void> allowOneScreenshotWithFeedback(ProviderContainer* container,
                                                 QPointer<QObject> view) {
    ProviderContainer& c = *container;
    if (!c.read(screenSecurityProvider).state() || allowanceRunning(c)) co_return;
    auto& l10n = c.read(appLocalizationsProvider);
    auto& toast = c.read(appToastProvider);
    toast.info(l10n.text(kAllowanceStarted));
    auto allowing = c.read(screenSecurityProvider).allowOneScreenshot();
    co_await allowing;
    if (view) toast.success(l10n.text(kProtectionBack));
}
