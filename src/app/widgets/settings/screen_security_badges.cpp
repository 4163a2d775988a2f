/*
 * Gathers four capture-protection providers and the localizations into properties that QML can
 * bind to. The getters keep no copy: each reads its provider when asked, so the signals sent from
 * the constructor's subscriptions are what make QML read again. The two actions start the
 * screenshot allowance and open the privacy page.
 */
#include "widgets/settings/screen_security_badges.h"

#include "core/base/async.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/settings/screen_security_state.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"

#include <QPointer>

namespace {
const TextPair kUnshielded{"Unshielded", "V\u00E9dettlen"};
const TextPair kBadgeTooltip{
    "Tap to turn on block screen capture & logging in Privacy",
    "Koppints a k\u00E9perny\u0151r\u00F6gz\u00EDt\u00E9s tilt\u00E1s\u00E1hoz az "
    "Adatv\u00E9delem men\u00FCben"};
const TextPair kAllowOne{"Allow one screenshot",
                         "Egy k\u00E9perny\u0151k\u00E9p enged\u00E9lyez\u00E9se"};
// The 30 seconds are written into both texts, while secondsRemaining comes from a provider; a
// different length means editing both.
const TextPair kAllowanceRunning{"Capture protection off for 30 seconds",
                                 "A v\u00E9delem 30 m\u00E1sodpercig ki van kapcsolva"};
}  // namespace

ScreenSecurityBadgesModel::ScreenSecurityBadgesModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    auto relay = [this] { emit stateChanged(); };
    connect(&container.read(screenSecurityProvider), &NotifierBase::changed, this, relay);
    connect(&container.read(screenSecurityEffectiveProvider), &NotifierBase::changed, this, relay);
    connect(&container.read(screenSecurityOneShotProvider), &NotifierBase::changed, this, relay);
    connect(&container.read(screenSecurityOneShotSecondsRemainingProvider), &NotifierBase::changed,
            this, relay);
    auto& l10n = container.read(appLocalizationsProvider);
    // buttonTooltip is a text but notifies through stateChanged, so a language switch has to send
    // both signals.
    l10n.onSwitch(this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
}

bool ScreenSecurityBadgesModel::switchedOn() const {
    return m_container.read(screenSecurityProvider).state();
}

bool ScreenSecurityBadgesModel::inForce() const {
    return m_container.read(screenSecurityEffectiveProvider).state();
}

bool ScreenSecurityBadgesModel::allowanceRunning() const {
    return m_container.read(screenSecurityOneShotProvider).state();
}

// An absent countdown becomes -1, which leaves 0 free as a real value.
int ScreenSecurityBadgesModel::secondsRemaining() const {
    return m_container.read(screenSecurityOneShotSecondsRemainingProvider).state().value_or(-1);
}

QString ScreenSecurityBadgesModel::unshieldedText() const {
    return m_container.read(appLocalizationsProvider).text(kUnshielded);
}

QString ScreenSecurityBadgesModel::badgeTooltip() const {
    return m_container.read(appLocalizationsProvider).text(kBadgeTooltip);
}

QString ScreenSecurityBadgesModel::buttonTooltip() const {
    return m_container.read(appLocalizationsProvider)
        .text(allowanceRunning() ? kAllowanceRunning : kAllowOne);
}

void ScreenSecurityBadgesModel::allowOneScreenshot(QObject* view) {
    // A press does nothing while protection is switched off or an allowance is already running.
    if (!switchedOn() || allowanceRunning()) return;
    // The task is not awaited and the pressed button may be destroyed meanwhile; the QPointer then
    // turns null instead of dangling.
    fireAndForget(allowOneScreenshotWithFeedback(&m_container, QPointer<QObject>(view)),
                  QStringLiteral("allowOneScreenshot"));
}

void ScreenSecurityBadgesModel::openPrivacySettings() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("SettingsPrivacyScreen"));
}
