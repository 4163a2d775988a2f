/*
 * Runs the switch for the background notification helper. Switching off calls the watcher notifier
 * directly, while switching on only asks the page for a password, and submitPassword() then does
 * the work. The model itself holds just the busy flag and the dialog's error; whether the helper
 * is enabled or running is read from the notifier, whose changes arrive as stateChanged. Both
 * tasks set the busy flag before they start and clear it when their outcome arrives, so only one
 * runs at a time.
 */
#include "screens/settings/settings_notifications_screen.h"

#include "core/base/async.h"
#include "core/base/task_outcome.h"
#include "core/net/api_errors.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/updates/watcher_control.h"

#include <QVariantMap>

const TextPair kSettingsNotificationsRow{"Notifications", "\u00C9rtes\u00EDt\u00E9sek"};
const TextPair kSettingsNotificationsRowSubtitle{
    "Message alerts, kitten sounds, and delivery",
    "\u00DCzenetek, cica riaszt\u00E1sok \u00E9s k\u00E9zbes\u00EDt\u00E9s"};

namespace {
namespace NotificationTexts {
const TextPair section{"Background notifications", "H\u00E1tt\u00E9r\u00E9rtes\u00EDt\u00E9sek"};
const TextPair watcherTitle{"Notify me when Quillo is closed",
                            "\u00C9rtes\u00EDts, amikor a Quillo be van z\u00E1rva"};
// The next three texts are the possible subtitles of the switch; watcherSubtitle() picks one from
// the watcher status.
const TextPair helperRunning{"Helper running", "A seg\u00E9d fut"};
const TextPair helperStopped{"Helper stopped", "A seg\u00E9d le\u00E1ll\u00EDtva"};
const TextPair helperOff{
    "Runs a lightweight tray helper so you still get message notifications after you close "
    "the app.",
    "Egy k\u00F6nny\u0171 t\u00E1lcaseg\u00E9det futtat, \u00EDgy az app bez\u00E1r\u00E1sa "
    "ut\u00E1n is megkapod az \u00FCzenet\u00E9rtes\u00EDt\u00E9seket."};
const TextPair dialogTitle{"Turn on background notifications",
                           "H\u00E1tt\u00E9r\u00E9rtes\u00EDt\u00E9sek bekapcsol\u00E1sa"};
const TextPair dialogBody{
    "Enter your password: the helper signs in as a device of its own, which you will see "
    "in your sessions.",
    "Add meg a jelszavad: a seg\u00E9d k\u00FCl\u00F6n eszk\u00F6zk\u00E9nt jelentkezik be, "
    "amit a munkameneteid k\u00F6z\u00F6tt is l\u00E1tsz."};
const TextPair password{"Password", "Jelsz\u00F3"};
const TextPair cancel{"Cancel", "M\u00E9gse"};
const TextPair turnOn{"Turn on", "Bekapcsol\u00E1s"};
}  // namespace NotificationTexts
}  // namespace

SettingsNotificationsScreenModel::SettingsNotificationsScreenModel(ProviderContainer& container,
                                                                   QObject* parent)
    : QObject(parent), m_container(container) {
    WatcherControlNotifier& watcher = container.read(watcherControlProvider);
    // Subscribed before the refresh() at the end, so that a change found by the refresh reaches
    // the page.
    watcher.listen(this, [this](const auto&, const auto&) { emit stateChanged(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        // The subtitle is localized but is announced by stateChanged, so textsChanged alone would
        // leave it in the old language.
        emit stateChanged();
    });
    // Whether the program still runs is looked up each time the page opens.
    watcher.refresh();
}

QString SettingsNotificationsScreenModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

QVariant SettingsNotificationsScreenModel::texts() const {
    using namespace NotificationTexts;
    return QVariantMap{{QStringLiteral("title"), text(kSettingsNotificationsRow)},
                       {QStringLiteral("section"), text(section)},
                       {QStringLiteral("watcherTitle"), text(watcherTitle)},
                       {QStringLiteral("dialogTitle"), text(dialogTitle)},
                       {QStringLiteral("dialogBody"), text(dialogBody)},
                       {QStringLiteral("password"), text(password)},
                       {QStringLiteral("cancel"), text(cancel)},
                       {QStringLiteral("turnOn"), text(turnOn)}};
}

bool SettingsNotificationsScreenModel::watcherEnabled() const {
    return m_container.read(watcherControlProvider).state().enabled;
}

// Looks at enabled first, and running counts only when that is set. With enabled true and running
// false the page says "Helper stopped"; with enabled false it shows the explanation, even if
// running is still true.
QString SettingsNotificationsScreenModel::watcherSubtitle() const {
    using namespace NotificationTexts;
    const WatcherStatus status = m_container.read(watcherControlProvider).state();
    if (!status.enabled) return text(helperOff);
    return text(status.running ? helperRunning : helperStopped);
}

// Emits only on a real change, so setting the same value twice does not wake the bindings.
void SettingsNotificationsScreenModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void SettingsNotificationsScreenModel::setPasswordError(const QString& error) {
    if (error == m_passwordError) return;
    m_passwordError = error;
    emit passwordErrorChanged();
}

// Ignored while a switch-off or sign-in is under way. Asking for "on" changes no watcher state:
// watcherEnabled() goes on reading the notifier, so the switch counts as off until a password has
// been accepted.
void SettingsNotificationsScreenModel::setWatcherEnabled(bool enabled) {
    if (m_busy) return;
    if (enabled) {
        // Clears a refusal left from an earlier attempt before the dialog opens again.
        setPasswordError({});
        emit passwordRequested();
        return;
    }
    setBusy(true);
    // captureOutcome turns a failure into a value, so the callback below runs either way and can
    // release the busy flag.
    auto switching = captureOutcome(m_container.read(watcherControlProvider).disable());
    // The `this` argument is the context object: if the page closes first, the callback is not run
    // on a deleted model.
    QCoro::connect(std::move(switching), this, [this](const TaskOutcome<void>& outcome) {
        setBusy(false);
        // There is no dialog open on this path to show an error in, so a failure is only logged.
        if (!outcome.ok()) qWarning() << "watcher switch-off failed:" << errorTextOf(outcome.error);
    });
}

void SettingsNotificationsScreenModel::submitPassword(QString password) {
    if (m_busy) return;
    setBusy(true);
    setPasswordError({});
    auto enabling = captureOutcome(m_container.read(watcherControlProvider).enable(password));
    password.fill(QChar(u'\0'));
    password.clear();
    QCoro::connect(std::move(enabling), this,
                   [this](const TaskOutcome<WatcherControlNotifier::EnableResult>& outcome) {
                       // Released before the result is looked at. Otherwise a refused password
                       // would leave m_busy set and the next submitPassword() would return at its
                       // first line.
                       setBusy(false);
                       if (!outcome.ok()) {
                           // The dialog is not told to finish here, so the user can read the
                           // message and try again.
                           setPasswordError(apiErrorMessage(outcome.error));
                           return;
                       }
                       // Reached for each outcome without an error; the EnableResult value itself
                       // is not examined.
                       emit passwordFinished();
                   });
}

// Clears the error text only. It neither resets the busy flag nor stops an enable() that has
// already started.
void SettingsNotificationsScreenModel::cancelPassword() {
    setPasswordError({});
}

namespace {
// Ties the page name to its QML file and model. A new model is made for each call of the factory,
// which is what triggers the refresh on opening.
const PageRegistration notificationsPage{
    {QStringLiteral("SettingsNotificationsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsNotificationsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsNotificationsScreenModel(c);
     }}};
}  // namespace
