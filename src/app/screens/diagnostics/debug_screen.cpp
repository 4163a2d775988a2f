#include "screens/diagnostics/debug_screen.h"

#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

namespace {
const TextPair kDebugTitle{"Diagnostic", "Diagnosztika"};
const TextPair kIssueLogTile{"Issue log", "Hibanapl\u00F3"};
const TextPair kIssueLogTileSubtitle{
    "Captured errors and stack traces from this device",
    "R\u00F6gz\u00EDtett hib\u00E1k \u00E9s stack trace-ek err\u0151l az eszk\u00F6zr\u0151l"};
const TextPair kOfflineTile{"Offline states", "Offline \u00E1llapotok"};
const TextPair kOfflineTileSubtitle{
    "When the app lost or restored server connection",
    "Mikor vesz\u00EDtette el vagy \u00E1ll\u00EDtotta helyre a szerverkapcsolatot"};
}  // namespace

DebugScreenModel::DebugScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_l10n(container.read(appLocalizationsProvider)) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
}

QString DebugScreenModel::title() const {
    return m_l10n.text(kDebugTitle);
}
QString DebugScreenModel::issueLogTitle() const {
    return m_l10n.text(kIssueLogTile);
}
QString DebugScreenModel::issueLogSubtitle() const {
    return m_l10n.text(kIssueLogTileSubtitle);
}
QString DebugScreenModel::offlineTitle() const {
    return m_l10n.text(kOfflineTile);
}
QString DebugScreenModel::offlineSubtitle() const {
    return m_l10n.text(kOfflineTileSubtitle);
}

namespace {
const PageRegistration debugPage{
    {QStringLiteral("DebugScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/DebugScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new DebugScreenModel(c); }}};
}  // namespace
