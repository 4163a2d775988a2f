/*
 * Supplies the administrator menu and follows whether the signed-in user may see it. The role is
 * read once at construction and again on each session change, but announced only when it differs
 * from the cached value. Titles and subtitles are translated on each read and refreshed by a
 * language switch.
 */
#include "screens/settings/settings_admin_screen.h"

#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/settings/admin_texts.h"

bool signedInIsAdmin(ProviderContainer& container) {
    // With nobody signed in there is no user to ask, and the result is false.
    const auto& me = container.read(sessionProvider).state().me;
    return me && me->isAdmin();
}

SettingsAdminScreenModel::SettingsAdminScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_isAdmin(signedInIsAdmin(container)) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        followRole();
    });
}

void SettingsAdminScreenModel::followRole() {
    const bool admin = signedInIsAdmin(m_container);
    // The session can change for reasons other than the role. Going from administrator to signed
    // out emits once; a change that keeps the role emits nothing.
    if (admin == m_isAdmin) return;
    m_isAdmin = admin;
    emit isAdminChanged();
}

QString SettingsAdminScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(AdminTexts::menuTitle);
}

QString SettingsAdminScreenModel::placeholder() const {
    // Read in English whatever the language, which is why the property can be constant.
    return AdminTexts::notAllowed.en();
}

QVariantList SettingsAdminScreenModel::rows() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // Captures the localizations by reference, which is sound because the helper is used only
    // within this call. The rows do not depend on the role; that is exposed separately through
    // isAdmin.
    const auto row = [&](const char* name, const char* icon, const TextPair& title,
                         const TextPair& subtitle, const char* page) {
        return QVariantMap{{"name", QString::fromLatin1(name)},
                           {"icon", QString::fromLatin1(icon)},
                           {"title", l10n.text(title)},
                           {"subtitle", l10n.text(subtitle)},
                           {"page", QString::fromLatin1(page)}};
    };
    using namespace AdminTexts;
    return {row("adminMenuPanel", "admin_panel_settings", panelTitle, panelSubtitle, "AdminScreen"),
            row("adminMenuLabels", "sentiment_satisfied", labelsTitle, labelsSubtitle,
                "StickerLabelsScreen"),
            row("adminMenuNivora", "bug_report", nivoraTitle, nivoraSubtitle, "NivoraDebugScreen"),
            row("adminMenuCrashes", "cloud_sync", crashTitle, crashSubtitle,
                "AdminCrashReportsScreen")};
}

namespace {
const PageRegistration settingsAdminPage{
    {QStringLiteral("SettingsAdminScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsAdminScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsAdminScreenModel(c);
     }}};
}  // namespace
