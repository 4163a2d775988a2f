#pragma once
// Capture protection as the screens see it: the user's switch, the running
// one-screenshot allowance with its once-a-second countdown, and whether
// protection is really in force. The switch starts from the value the
// start-up preload read; the channel to the host window is in
// core/prefs/screen_security_prefs.h.
//
// "In force" needs the host window's word: a host that cannot keep the window
// out of captures (Linux, or a refused request) answers that it is not
// protected, and no badge then claims otherwise.

#include "core/base/bool_preference.h"
#include "core/base/providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class AppTimer;
class AppToast;
class Clock;
class LocalizationsNotifier;
class ScreenSecurityChannel;
class ScreenSecurityOneShotNotifier;

// The user's switch ("screen_security_enabled").
class ScreenSecurityNotifier : public BoolPreferenceNotifier {
public:
    static constexpr int kAllowanceMs = 30000;

    explicit ScreenSecurityNotifier(ProviderContainer& container);

    // Switching off during an allowance ends it at once, without protecting
    // the window again.
    QCoro::Task<void> setEnabled(bool enabled);
    // Lifts protection for 30 s, then puts it back; completes when the
    // allowance has ended. Does nothing while switched off or while an
    // allowance runs.
    QCoro::Task<void> allowOneScreenshot();

private:
    ProviderContainer& m_container;
    // Bumped by each allowance and by switching off during one: an allowance
    // whose 30 s end after it was superseded leaves the newer state alone.
    quint64 m_allowance = 0;
};

// The end of the running allowance, or none.
class ScreenSecurityOneShotNotifier : public StateNotifier<std::optional<QDateTime>> {
public:
    ScreenSecurityOneShotNotifier() = default;
    void setEndsAt(const QDateTime& endsAt) { setState(endsAt); }
    void clear() {
        if (state()) setState(std::nullopt);
    }
};

// Raised once a second while an allowance runs, so the time-based values
// recompute; clears the end time once it has passed.
class ScreenSecurityOneShotTickNotifier : public StateNotifier<int> {
public:
    ScreenSecurityOneShotTickNotifier(ScreenSecurityOneShotNotifier& endsAt, Clock& clock);
    ~ScreenSecurityOneShotTickNotifier() override;

private:
    void follow();
    void tick();

    ScreenSecurityOneShotNotifier& m_endsAt;
    Clock& m_clock;
    std::unique_ptr<AppTimer> m_timer;
};

extern const Provider<ScreenSecurityNotifier> screenSecurityProvider;
extern const Provider<ScreenSecurityOneShotNotifier> screenSecurityOneShotEndsAtProvider;
extern const Provider<ScreenSecurityOneShotTickNotifier> screenSecurityOneShotTickProvider;
// An allowance is running: the end time is set and not yet reached.
extern const Provider<DerivedNotifier<bool>> screenSecurityOneShotProvider;
// Whole seconds left (truncated) while above 0; none otherwise.
extern const Provider<DerivedNotifier<std::optional<int>>>
    screenSecurityOneShotSecondsRemainingProvider;
// Switched on, no allowance running, and the host window reports the window
// kept out of captures.
extern const Provider<DerivedNotifier<bool>> screenSecurityEffectiveProvider;

// The one entry point of the "allow one screenshot" buttons: an information
// toast, the allowance, and a success toast when it is over if `view` (the
// button that started it) is still there.
QCoro::Task<void> allowOneScreenshotWithFeedback(ProviderContainer* container,
                                                 QPointer<QObject> view);
