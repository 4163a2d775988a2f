#include "screens/settings/settings_screen.h"

#include "core/base/task_outcome.h"
#include "core/location/kitten_tracking_notifier.h"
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
const TextPair kServerRow{"Server", "Szerver"};
const TextPair kKittenRow{"Kitten Tracking & Health",
                          "Macskak\u00F6vet\u00E9s \u00E9s eg\u00E9szs\u00E9g"};
const TextPair kServerRowSubtitle{
    "Server activity and usage stats",
    "Szerver aktivit\u00E1s \u00E9s haszn\u00E1lati statisztik\u00E1k"};
const TextPair kDiagnosticSection{"Diagnostic", "Diagnosztika"};
const TextPair kDiagnosticRow{"Diagnostic", "Diagnosztika"};
const TextPair kDiagnosticRowSubtitle{"Diagnostics and connection logs",
                                      "Diagnosztika \u00E9s kapcsolati napl\u00F3k"};
const TextPair kStorageSection{"Data and storage", "Adatok \u00E9s t\u00E1rhely"};
const TextPair kStorageRow{"Storage", "T\u00E1rhely"};
const TextPair kStorageRowSubtitle{"Space used on this device and clean-up",
                                   "Helyfoglal\u00E1s ezen az eszk\u00F6z\u00F6n \u00E9s "
                                   "tiszt\u00EDt\u00E1s"};
const TextPair kSignOut{"Sign out", "Kijelentkez\u00E9s"};
const TextPair kSignOutQuestion{"Sign out?", "Kijelentkezel?"};
const TextPair kCancel{"Cancel", "M\u00E9gse"};
const TextPair kVersionPrefix{"Version ", "Verzi\u00F3 "};
const TextPair kMadeBy = TextPair::englishOnly("Made by Brontel");

bool waitsForUser(AppUpdatePhase phase) {
    return phase == AppUpdatePhase::updateAvailable || phase == AppUpdatePhase::downloadComplete;
}
}  // namespace

SettingsScreenModel::SettingsScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_l10n(container.read(appLocalizationsProvider)) {
    m_l10n.onSwitch(this, [this] {
        emit textsChanged();
        emit languageChanged();
    });
    container.read(appLanguageProvider).listen(this, [this](const auto&, const auto&) {
        emit languageChanged();
    });
    m_isAdmin = signedInIsAdmin(container);
    // The administrator row comes and goes with the role, without leaving the page.
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        const bool admin = signedInIsAdmin(m_container);
        if (admin == m_isAdmin) return;
        m_isAdmin = admin;
        emit isAdminChanged();
    });
    container.read(appUpdateProvider)
        .listen(this, [this](const AppUpdateSnapshot& before, const AppUpdateSnapshot& after) {
            if (waitsForUser(before.phase) != waitsForUser(after.phase)) emit appUpdateDotChanged();
        });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            if ((before.serverEnabled && before.hasAccess) !=
                (after.serverEnabled && after.hasAccess))
                emit kittenVisibleChanged();
        });
}

bool SettingsScreenModel::kittenVisible() const {
    const auto& s = m_container.read(kittenTrackingProvider).state();
    return s.serverEnabled && s.hasAccess;
}
QString SettingsScreenModel::kittenTitle() const {
    return m_l10n.text(kKittenRow);
}

QString SettingsScreenModel::adminTitle() const {
    return m_l10n.text(AdminTexts::menuTitle);
}
QString SettingsScreenModel::serverTitle() const {
    return m_l10n.text(kServerRow);
}
QString SettingsScreenModel::serverSubtitle() const {
    return m_l10n.text(kServerRowSubtitle);
}

QString SettingsScreenModel::title() const {
    return m_l10n.text(kSettingsTitle);
}
QString SettingsScreenModel::appStyleTitle() const {
    return m_l10n.text(kSettingsAppStyleRow);
}

QString SettingsScreenModel::cameraTitle() const {
    return m_l10n.text(kSettingsCameraRow);
}
QString SettingsScreenModel::cameraSubtitle() const {
    return m_l10n.text(kSettingsCameraRowSubtitle);
}

QString SettingsScreenModel::journalTitle() const {
    return m_l10n.text(kSettingsJournalRow);
}

QString SettingsScreenModel::journalSubtitle() const {
    return m_l10n.text(kSettingsJournalRowSubtitle);
}
QString SettingsScreenModel::notificationsTitle() const {
    return m_l10n.text(kSettingsNotificationsRow);
}
QString SettingsScreenModel::notificationsSubtitle() const {
    return m_l10n.text(kSettingsNotificationsRowSubtitle);
}

QString SettingsScreenModel::languageTitle() const {
    return m_l10n.text(kLanguageSettingsRow);
}
QString SettingsScreenModel::languageSubtitle() const {
    return languageLabel(m_container.read(appLanguageProvider).state(),
                         m_l10n.texts().localeName());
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

QString SettingsScreenModel::privacyTitle() const {
    return m_l10n.text(kSettingsPrivacyRow);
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
QString SettingsScreenModel::storageSection() const {
    return m_l10n.text(kStorageSection);
}
QString SettingsScreenModel::storageTitle() const {
    return m_l10n.text(kStorageRow);
}
QString SettingsScreenModel::storageSubtitle() const {
    return m_l10n.text(kStorageRowSubtitle);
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
    auto leaving = captureOutcome(m_container.read(sessionProvider).logout());
    // Dropped with the page when the root view took it away meanwhile.
    QCoro::connect(std::move(leaving), this, [this](const TaskOutcome<void>& outcome) {
        if (!outcome.ok())
            qWarning() << "SettingsScreenModel sign-out failed:" << errorTextOf(outcome.error);
        m_container.read(appNavigatorProvider).goHome();
    });
}

namespace {
const PageRegistration settingsPage{
    {QStringLiteral("SettingsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new SettingsScreenModel(c); }}};
}  // namespace
