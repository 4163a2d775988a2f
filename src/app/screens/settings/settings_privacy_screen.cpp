/*
 * Presents the privacy settings and passes the user's choices on to the notifiers that own them.
 * Getters read those notifiers on each call, and setters start an asynchronous change without
 * waiting; the result shows when a listener emits stateChanged. That one signal covers the six
 * state properties, the localized subtitles among them. The remaining actions push other pages
 * through the navigator.
 */
#include "screens/settings/settings_privacy_screen.h"

#include "core/base/async.h"
#include "core/prefs/nivora_location_prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "core/settings/screen_security_state.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QPointer>
#include <QVariantMap>

const TextPair kSettingsPrivacyRow{"Privacy & account", "Adatv\u00E9delem \u00E9s fi\u00F3k"};

namespace {
namespace PrivacyTexts {
const TextPair sessions{"Sessions", "Munkamenetek"};
const TextPair sessionsSub{"Manage logged-in devices",
                           "Bejelentkezett eszk\u00F6z\u00F6k kezel\u00E9se"};
const TextPair protection{"Block screen capture & logging",
                          "K\u00E9perny\u0151r\u00F6gz\u00EDt\u00E9s \u00E9s napl\u00F3z\u00E1s "
                          "tilt\u00E1sa"};
// The next three texts are the subtitles of the protection switch: in force, wanted but not
// available, and switched off.
const TextPair protectionOn{
    "The OS can't screenshot, record, or log your chats (Recall, app switcher, screen recording)",
    "Az oper\u00E1ci\u00F3s rendszer nem k\u00E9sz\u00EDthet k\u00E9perny\u0151k\u00E9pet, "
    "felv\u00E9telt vagy napl\u00F3t a cseveg\u00E9seidr\u0151l (Recall, "
    "alkalmaz\u00E1sv\u00E1lt\u00F3, "
    "k\u00E9perny\u0151felv\u00E9tel)"};
const TextPair protectionUnavailable{
    "This system cannot block screen capture",
    "Ez a rendszer nem tudja megakad\u00E1lyozni a k\u00E9perny\u0151r\u00F6gz\u00EDt\u00E9st"};
const TextPair protectionOff{
    "The OS may capture or log your chats in the background",
    "Az oper\u00E1ci\u00F3s rendszer a h\u00E1tt\u00E9rben r\u00F6gz\u00EDtheti vagy "
    "napl\u00F3zhatja a cseveg\u00E9seidet"};
const TextPair allowOne{"Allow one screenshot",
                        "Egy k\u00E9perny\u0151k\u00E9p enged\u00E9lyez\u00E9se"};
// The 30 seconds here and in allowIdle are wording only. The length of the allowance is not set in
// this page, so a change of it has to be carried into both texts and both languages.
const TextPair allowRunning{"Capture protection off for 30 seconds",
                            "A v\u00E9delem 30 m\u00E1sodpercig ki van kapcsolva"};
const TextPair allowIdle{
    "Turns off capture blocking for 30 seconds so you can take a screenshot",
    "30 m\u00E1sodpercig kikapcsolja a r\u00F6gz\u00EDt\u00E9s tilt\u00E1s\u00E1t, hogy "
    "k\u00E9sz\u00EDthess k\u00E9perny\u0151k\u00E9pet"};
const TextPair linkDevice{"Link another device", "M\u00E1sik eszk\u00F6z csatol\u00E1sa"};
const TextPair linkDeviceSub{
    "Share your encryption key so another device can read your encrypted chats",
    "Oszd meg a titkos\u00EDt\u00E1si kulcsodat, hogy egy m\u00E1sik eszk\u00F6z is "
    "olvashassa a titkos\u00EDtott cseveg\u00E9seidet"};
const TextPair peek{"Nivora location peek", "Nivora helymeghat\u00E1roz\u00E1s"};
const TextPair peekOn{
    "Nivora may use your coarse location for weather and nearby context",
    "Nivora haszn\u00E1lhatja a hozz\u00E1vet\u0151leges helyedet id\u0151j\u00E1r\u00E1shoz "
    "\u00E9s k\u00F6zeli helyekhez"};
const TextPair peekOff{"Nivora cannot peek at your location",
                       "Nivora nem n\u00E9zheti meg a helyedet"};
const TextPair history{"Nivora's Location Peek History",
                       "Nivora helyellen\u0151rz\u00E9s napl\u00F3ja"};
const TextPair historySub{"See when Nivora peeked at your location",
                          "Mikor n\u00E9zte meg Nivora a helyedet"};
}  // namespace PrivacyTexts
}  // namespace

SettingsPrivacyScreenModel::SettingsPrivacyScreenModel(ProviderContainer& container,
                                                       QObject* parent)
    : QObject(parent), m_container(container) {
    // One handler serves four notifiers with different value types, hence the auto parameters. The
    // values are not used, because QML reads the getters again.
    const auto changed = [this](const auto&, const auto&) { emit stateChanged(); };
    container.read(screenSecurityProvider).listen(this, changed);
    container.read(screenSecurityOneShotProvider).listen(this, changed);
    // The channel is followed as well as the switch, because protectionSubtitle() depends on both:
    // the host's answer can change while the switch stays on.
    container.read(screenSecurityChannelProvider).listen(this, changed);
    container.read(nivoraLocationPeekProvider).listen(this, changed);
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        // The subtitles are translated but belong to stateChanged, so a language switch has to
        // emit both signals.
        emit stateChanged();
    });
}

QString SettingsPrivacyScreenModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// Holds only the texts that depend on nothing but the language. The subtitles that also depend on
// a switch have properties of their own.
QVariant SettingsPrivacyScreenModel::texts() const {
    using namespace PrivacyTexts;
    return QVariantMap{{QStringLiteral("title"), text(kSettingsPrivacyRow)},
                       {QStringLiteral("sessions"), text(sessions)},
                       {QStringLiteral("sessionsSub"), text(sessionsSub)},
                       {QStringLiteral("protection"), text(protection)},
                       {QStringLiteral("allowOne"), text(allowOne)},
                       {QStringLiteral("linkDevice"), text(linkDevice)},
                       {QStringLiteral("linkDeviceSub"), text(linkDeviceSub)},
                       {QStringLiteral("peek"), text(peek)},
                       {QStringLiteral("history"), text(history)},
                       {QStringLiteral("historySub"), text(historySub)}};
}

// Tells what the user has chosen, not whether the host enforces it; protectionSubtitle() adds that
// second half.
bool SettingsPrivacyScreenModel::protectionOn() const {
    return m_container.read(screenSecurityProvider).state();
}

bool SettingsPrivacyScreenModel::allowanceRunning() const {
    return m_container.read(screenSecurityOneShotProvider).state();
}

// Combines the switch with the host's report. Off gives protectionOff without asking the channel;
// on with isProtected true gives the promise; on with anything else gives protectionUnavailable.
QString SettingsPrivacyScreenModel::protectionSubtitle() const {
    using namespace PrivacyTexts;
    if (!protectionOn()) return text(protectionOff);
    // Switched on is not the same as in force: a host that cannot keep the
    // window out of captures says so, and the page must not promise it.
    const auto& channel = m_container.read(screenSecurityChannelProvider).state();
    // The namespace has to be written out for protectionOn: inside this class the bare name finds
    // the member function, in spite of the using directive above.
    return text(channel.isProtected == true ? PrivacyTexts::protectionOn
                                            : PrivacyTexts::protectionUnavailable);
}

QString SettingsPrivacyScreenModel::allowSubtitle() const {
    return text(allowanceRunning() ? PrivacyTexts::allowRunning : PrivacyTexts::allowIdle);
}

bool SettingsPrivacyScreenModel::peekEnabled() const {
    return m_container.read(nivoraLocationPeekProvider).state().enabled;
}

QString SettingsPrivacyScreenModel::peekSubtitle() const {
    return text(peekEnabled() ? PrivacyTexts::peekOn : PrivacyTexts::peekOff);
}

// Pages are opened by their registered name. The compiler does not check the string, so renaming a
// page's registration means changing its callers too.
void SettingsPrivacyScreenModel::openSessions() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("SessionsScreen"));
}

// Returns before the change is done. protectionOn() keeps giving the old value until the notifier
// changes, and the listener then updates the page.
void SettingsPrivacyScreenModel::setProtection(bool enabled) {
    fireAndForget(m_container.read(screenSecurityProvider).setEnabled(enabled),
                  QStringLiteral("screen security switch"));
}

void SettingsPrivacyScreenModel::allowOneScreenshot(QObject* view) {
    // With protection off there is nothing to lift, and a second tap during a running allowance
    // must not start another.
    if (!protectionOn() || allowanceRunning()) return;
    // The row may be destroyed while the task is still running, so it travels as a QPointer, which
    // then becomes null. The task gets the container's address and not the model, so it does not
    // depend on this page staying open.
    fireAndForget(allowOneScreenshotWithFeedback(&m_container, QPointer<QObject>(view)),
                  QStringLiteral("allowOneScreenshot"));
}

void SettingsPrivacyScreenModel::openLinkDevice() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("E2eLinkDeviceScreen"));
}

// Works like setProtection(): the flip is handed to the notifier, and peekEnabled() and its
// subtitle follow when the state changes.
void SettingsPrivacyScreenModel::setPeekEnabled(bool enabled) {
    fireAndForget(m_container.read(nivoraLocationPeekProvider).setEnabled(enabled),
                  QStringLiteral("persona location switch"));
}

void SettingsPrivacyScreenModel::openPeekHistory() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("NivoraLocationPeeksScreen"));
}

namespace {
// Registers the page for the navigator. The model gets no parent here, so ownership passes to the
// caller of the factory.
const PageRegistration privacyPage{
    {QStringLiteral("SettingsPrivacyScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsPrivacyScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsPrivacyScreenModel(c);
     }}};
}  // namespace
