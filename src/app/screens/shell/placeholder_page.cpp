#include "screens/shell/placeholder_page.h"

#include "core/shell/app_routes.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

namespace {
const TextPair kComingSoon{"This screen is coming soon.", "Ez a képernyő hamarosan elkészül."};
const TextPair kBack{"Back", "Vissza"};
}  // namespace

PlaceholderPageModel::PlaceholderPageModel(QString kind, LocalizationsNotifier& l10n,
                                           QObject* parent)
    : QObject(parent), m_kind(std::move(kind)), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
}

QString PlaceholderPageModel::title() const {
    // The title depends on the kind given at construction, so one class serves different routes.
    return routeTitleFor(m_kind, &m_l10n.texts());
}

QString PlaceholderPageModel::comingSoonText() const {
    return m_l10n.text(kComingSoon);
}

QString PlaceholderPageModel::backText() const {
    return m_l10n.text(kBack);
}

namespace {
const FallbackPageRegistration placeholderPage{
    {QStringLiteral("PlaceholderPage"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/shell/PlaceholderPage.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // Only the kind is taken from the requested page.
         return new PlaceholderPageModel(page.kind, c.read(appLocalizationsProvider));
     }}};
}  // namespace
