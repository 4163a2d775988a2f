/*
 * Supplies the settings hub page: its texts, the signed-in user's header, the list of rows and the
 * sign-out action. The getters compute their answer on every read, from the container's providers
 * and the current language, while the administrator flag is kept as a member so that a change of
 * it can be noticed. The constructor subscribes to those providers and turns their changes into
 * notify signals, mostly after comparing what the page would show before and after. Signing out
 * runs asynchronously and then goes to the home page. The registration at the end lets the page be
 * created by name.
 */
#include "screens/settings/settings_screen.h"

#include "core/base/task_outcome.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/prefs/window_prefs.h"
#include "core/session/session.h"
#include "core/shell/app_language.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/app_version.h"
#include "screens/journal/settings_journal_screen.h"
#include "screens/settings/admin_texts.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/settings_admin_screen.h"
#include "screens/settings/settings_app_style_screen.h"
#include "screens/settings/settings_camera_screen.h"
#include "screens/settings/settings_fun_facts_screen.h"
#include "screens/settings/settings_notifications_screen.h"
#include "screens/settings/settings_privacy_screen.h"
#include "screens/updates/app_update_screen.h"

namespace {
const TextPair kSettingsTitle{"Settings", "Be\u00E1ll\u00EDt\u00E1sok"};
const TextPair kProfileHint{"Tap to edit profile", "Koppints a profil szerkeszt\u00E9s\u00E9hez"};
const TextPair kKittenRow{"Kitten Tracking & Health",
                          "Macskak\u00F6vet\u00E9s \u00E9s eg\u00E9szs\u00E9g"};
const TextPair kStorageRow{"Storage", "T\u00E1rhely"};
const TextPair kStorageRowSubtitle{"Cache, database, and downloaded files",
                                   "Gyors\u00EDt\u00F3t\u00E1r, adatb\u00E1zis \u00E9s "
                                   "let\u00F6lt\u00F6tt f\u00E1jlok"};
const TextPair kNewGroupRow{"Start a group chat",
                            "Csoportos besz\u00E9lget\u00E9s ind\u00EDt\u00E1sa"};
const TextPair kNewGroupRowSubtitle{"Bring several people into one conversation",
                                    "T\u00F6bb embert egy besz\u00E9lget\u00E9sbe h\u00EDvj"};
const TextPair kServerRow{"Server", "Szerver"};
const TextPair kServerRowSubtitle{
    "Server activity and usage stats",
    "Szerver aktivit\u00E1s \u00E9s haszn\u00E1lati statisztik\u00E1k"};
const TextPair kDiagnosticSection{"Diagnostic", "Diagnosztika"};
const TextPair kDiagnosticRow{"Diagnostic", "Diagnosztika"};
const TextPair kDiagnosticRowSubtitle{"Diagnostics and connection logs",
                                      "Diagnosztika \u00E9s kapcsolati napl\u00F3k"};
const TextPair kSignOut{"Sign out", "Kijelentkez\u00E9s"};
const TextPair kSignOutQuestion{"Sign out?", "Kijelentkezel?"};
const TextPair kCancel{"Cancel", "M\u00E9gse"};
// The trailing space matters, because versionText() appends the version label directly.
const TextPair kVersionPrefix{"Version ", "Verzi\u00F3 "};
const TextPair kMadeBy = TextPair::englishOnly("Made by Brontel");

// Used both for the dot's value and for deciding whether to announce a change, so the two can't
// disagree. Going from updateAvailable to downloadComplete, for instance, leaves the dot on and
// emits nothing.
bool waitsForUser(AppUpdatePhase phase) {
    return phase == AppUpdatePhase::updateAvailable || phase == AppUpdatePhase::downloadComplete;
}

// Both flags are needed: access on a server with tracking switched off still hides the row.
bool kittenOpen(const KittenTrackingState& s) {
    return s.serverEnabled && s.hasAccess;
}

// Signed in and known: a session still restoring has no one to show yet.
const AppUser* signedInUser(const SessionState& s) {
    // The result points into the state passed in, so use it at once and don't store it. Null
    // covers both signed out and logged in without a user record.
    return s.isLoggedIn && s.me ? &*s.me : nullptr;
}
}  // namespace

// The listeners only report later changes, so m_isAdmin is filled here first; the session listener
// compares against it.
SettingsScreenModel::SettingsScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_l10n(container.read(appLocalizationsProvider)) {
    m_l10n.onSwitch(this, [this] {
        emit textsChanged();
        // The rows carry translated titles and subtitles, so they must be read again along with
        // the texts.
        emit mainRowsChanged();
    });
    // The language row's subtitle is built from this provider's state, so its changes refresh the
    // rows too.
    container.read(appLanguageProvider).listen(this, [this](const auto&, const auto&) {
        emit mainRowsChanged();
    });
    m_isAdmin = signedInIsAdmin(container);
    // The header, the administrator pill and row follow the account without
    // leaving the page.
    container.read(sessionProvider)
        .listen(this, [this](const SessionState& before, const SessionState& after) {
            const AppUser* was = signedInUser(before);
            const AppUser* is = signedInUser(after);
            // The negations turn the pointers into "nobody there" flags: signing in gives true !=
            // false and emits. The users themselves are compared only when both pointers are set,
            // so nothing null is dereferenced, and a session change that leaves the user equal
            // emits nothing.
            if (!was != !is || (was && is && *was != *is)) emit profileChanged();
            const bool admin = signedInIsAdmin(m_container);
            // This return must stay below the profile check, since a new name or photo usually
            // comes without a change of administrator status.
            if (admin == m_isAdmin) return;
            // Stored before the signals, because directly connected handlers run inside emit and
            // rows() reads this member.
            m_isAdmin = admin;
            emit isAdminChanged();
            emit mainRowsChanged();
        });
    container.read(appUpdateProvider)
        .listen(this, [this](const AppUpdateSnapshot& before, const AppUpdateSnapshot& after) {
            if (waitsForUser(before.phase) != waitsForUser(after.phase)) emit appUpdateDotChanged();
        });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            // Other changes in the tracking state stop here, so the rows are rebuilt only when the
            // row appears or disappears.
            if (kittenOpen(before) == kittenOpen(after)) return;
            emit kittenVisibleChanged();
            emit mainRowsChanged();
        });
    container.read(hideGroupChatCardOnHomeProvider).listen(this, [this](bool before, bool after) {
        if (before != after) emit groupRowVisibleChanged();
    });
}

QString SettingsScreenModel::title() const {
    return m_l10n.text(kSettingsTitle);
}

bool SettingsScreenModel::signedIn() const {
    return signedInUser(m_container.read(sessionProvider).state()) != nullptr;
}

QVariantMap SettingsScreenModel::profileUser() const {
    const AppUser* me = signedInUser(m_container.read(sessionProvider).state());
    if (!me) return {};
    // The avatarUrl key is left out when the user has no URL, so the view has to cope with its
    // absence.
    QVariantMap user{{QStringLiteral("id"), me->id},
                     {QStringLiteral("displayName"), me->displayName},
                     {QStringLiteral("isBot"), me->isBot}};
    if (me->avatarUrl) user.insert(QStringLiteral("avatarUrl"), *me->avatarUrl);
    return user;
}

QString SettingsScreenModel::displayName() const {
    const AppUser* me = signedInUser(m_container.read(sessionProvider).state());
    return me ? me->displayName : QString();
}

QString SettingsScreenModel::email() const {
    const AppUser* me = signedInUser(m_container.read(sessionProvider).state());
    return me ? me->email : QString();
}

QString SettingsScreenModel::adminPill() const {
    return m_l10n.text(AdminTexts::menuTitle);
}

QString SettingsScreenModel::profileHint() const {
    return m_l10n.text(kProfileHint);
}

// Builds the same eight rows in the same order on every call. A row that doesn't apply stays in
// the list with shown set to false, so positions and count don't depend on the account or on
// tracking.
QList<SettingsHubRow> SettingsScreenModel::rows() const {
    // The subtitle is a pointer so that a row can go without one: nullptr becomes an empty string.
    const auto row = [this](const char* name, const char* icon, const TextPair& title,
                            const TextPair* subtitle, const char* page) {
        return SettingsHubRow{QString::fromLatin1(name), QString::fromLatin1(icon),
                              m_l10n.text(title), subtitle ? m_l10n.text(*subtitle) : QString(),
                              QString::fromLatin1(page)};
    };
    QList<SettingsHubRow> out;
    out << row("settingsAppStyleRow", "palette", kSettingsAppStyleRow, nullptr,
               "SettingsAppStyleScreen");
    SettingsHubRow language = row("settingsLanguageRow", "translate", kLanguageSettingsRow, nullptr,
                                  "LanguageSettingsScreen");
    // Replaces the empty subtitle with a label made from the chosen language and the locale of the
    // texts now in use.
    language.subtitle =
        languageLabel(m_container.read(appLanguageProvider).state(), m_l10n.texts().localeName());
    out << language;
    out << row("settingsKittenRow", "pets", kKittenRow, nullptr, "SettingsKittenScreen");
    // last() means the row just appended, so this line has to follow its row directly; a row put
    // in between would be hidden instead.
    out.last().shown = kittenVisible();
    out << row("settingsCameraRow", "photo_camera", kSettingsCameraRow, &kSettingsCameraRowSubtitle,
               "SettingsCameraScreen")
        << row("settingsJournalRow", "menu_book", kSettingsJournalRow, &kSettingsJournalRowSubtitle,
               "SettingsJournalScreen")
        << row("settingsPrivacyRow", "shield_outline", kSettingsPrivacyRow, nullptr,
               "SettingsPrivacyScreen")
        << row("settingsStorageRow", "sd_card", kStorageRow, &kStorageRowSubtitle,
               "SettingsStorageScreen");
    out << row("settingsAdminRow", "admin_panel_settings", AdminTexts::menuTitle, nullptr,
               "SettingsAdminScreen");
    // Uses the stored flag, which the session listener updates before it announces the rows.
    out.last().shown = m_isAdmin;
    return out;
}

// Repackages rows() as maps whose keys the view looks up by name; a new field of SettingsHubRow
// reaches the view only when added here as well.
QVariantList SettingsScreenModel::mainRows() const {
    QVariantList out;
    for (const SettingsHubRow& r : rows())
        out << QVariantMap{
            {QStringLiteral("name"), r.name},   {QStringLiteral("icon"), r.icon},
            {QStringLiteral("title"), r.title}, {QStringLiteral("subtitle"), r.subtitle},
            {QStringLiteral("page"), r.page},   {QStringLiteral("shown"), r.shown}};
    return out;
}

// Counts hidden rows too, so it matches the length of mainRows() and not the number of rows on
// screen.
int SettingsScreenModel::mainRowCount() const {
    return static_cast<int>(rows().size());
}

// The state is returned without negation: the row shows here exactly while the group card is
// hidden on the home page.
bool SettingsScreenModel::groupRowVisible() const {
    return m_container.read(hideGroupChatCardOnHomeProvider).state();
}
QString SettingsScreenModel::newGroupTitle() const {
    return m_l10n.text(kNewGroupRow);
}
QString SettingsScreenModel::newGroupSubtitle() const {
    return m_l10n.text(kNewGroupRowSubtitle);
}

bool SettingsScreenModel::kittenVisible() const {
    return kittenOpen(m_container.read(kittenTrackingProvider).state());
}

QString SettingsScreenModel::serverTitle() const {
    return m_l10n.text(kServerRow);
}
QString SettingsScreenModel::serverSubtitle() const {
    return m_l10n.text(kServerRowSubtitle);
}
QString SettingsScreenModel::notificationsTitle() const {
    return m_l10n.text(kSettingsNotificationsRow);
}
QString SettingsScreenModel::notificationsSubtitle() const {
    return m_l10n.text(kSettingsNotificationsRowSubtitle);
}
QString SettingsScreenModel::funFactsTitle() const {
    return m_l10n.text(kSettingsFunFactsRow);
}
QString SettingsScreenModel::funFactsSubtitle() const {
    return m_l10n.text(kSettingsFunFactsRowSubtitle);
}
QString SettingsScreenModel::appUpdatesTitle() const {
    return m_l10n.text(AppUpdateTexts::screenTitle);
}
QString SettingsScreenModel::appUpdatesSubtitle() const {
    return m_l10n.text(AppUpdateTexts::rowSubtitle);
}
bool SettingsScreenModel::appUpdateDot() const {
    return waitsForUser(m_container.read(appUpdateProvider).state().phase);
}
QString SettingsScreenModel::diagnosticSection() const {
    return m_l10n.text(kDiagnosticSection);
}
QString SettingsScreenModel::diagnosticTitle() const {
    return m_l10n.text(kDiagnosticRow);
}
QString SettingsScreenModel::diagnosticSubtitle() const {
    return m_l10n.text(kDiagnosticRowSubtitle);
}
QString SettingsScreenModel::signOutTitle() const {
    return m_l10n.text(kSignOut);
}
QString SettingsScreenModel::signOutQuestion() const {
    return m_l10n.text(kSignOutQuestion);
}
QString SettingsScreenModel::cancelText() const {
    return m_l10n.text(kCancel);
}
QString SettingsScreenModel::madeByText() const {
    return m_l10n.text(kMadeBy);
}
QString SettingsScreenModel::versionText() const {
    return m_l10n.text(kVersionPrefix) + appVersionLabel();
}

void SettingsScreenModel::signOut() {
    // The outcome carries a failure as a value, so the continuation below runs whether or not the
    // logout succeeded.
    auto leaving = captureOutcome(m_container.read(sessionProvider).logout());
    // Dropped with the page when the root view took it away meanwhile.
    QCoro::connect(std::move(leaving), this, [this](const TaskOutcome<void>& outcome) {
        if (!outcome.ok())
            qWarning() << "SettingsScreenModel sign-out failed:" << errorTextOf(outcome.error);
        // Reached after a failure as well, which is only logged, so the user leaves this page
        // either way.
        m_container.read(appNavigatorProvider).goHome();
    });
}

namespace {
// Being a namespace-scope object, it is set up during static initialization, with no call from
// elsewhere in this code. The factory ignores the page argument and returns a model without a
// parent, so the caller has to take charge of its lifetime.
const PageRegistration settingsPage{
    {QStringLiteral("SettingsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new SettingsScreenModel(c); }}};
}  // namespace
