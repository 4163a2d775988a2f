/*
 * Feeds the diagnostic page with this device's figures, the link-scan switch and a card of today's
 * weather calls. Device figures and texts are computed on each read, so their signals only tell
 * QML to read again, whereas the usage figures come from a coroutine and are kept between loads.
 * Free functions shape the card from the kept figures, the current language and the user list, so
 * a change of language or users announces the usage anew without a load. Each load has a number,
 * and its answer is used only if that number is still the latest.
 */
#include "screens/diagnostics/debug_screen.h"

#include "core/base/device_info.h"
#include "core/diagnostics/diagnostic_prefs.h"
#include "core/diagnostics/diagnostics_api.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/settings/settings_admin_screen.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcDebugScreen, "quillo.diagnostics.screen")

namespace {
const TextPair kDbgDebugTitle{"Diagnostic", "Diagnosztika"};
const TextPair kDbgIssueLogTile{"Issue log", "Hibanapl\u00F3"};
const TextPair kDbgIssueLogTileSubtitle{
    "Captured errors and stack traces from this device",
    "R\u00F6gz\u00EDtett hib\u00E1k \u00E9s stack trace-ek err\u0151l az eszk\u00F6zr\u0151l"};
const TextPair kDbgOfflineTile{"Offline states", "Offline \u00E1llapotok"};
const TextPair kDbgOfflineTileSubtitle{
    "When the app lost or restored server connection",
    "Mikor vesz\u00EDtette el vagy \u00E1ll\u00EDtotta helyre a szerverkapcsolatot"};
const TextPair kDbgJobsTile{"Background jobs", "H\u00E1tt\u00E9rfeladatok"};
const TextPair kDbgJobsTileSubtitle{
    "Cron and Nivora database update history",
    "Cron \u00E9s Nivora adatb\u00E1zis-friss\u00EDt\u00E9sek napl\u00F3ja"};
const TextPair kDbgThisDevice{"This device", "Ez az eszk\u00F6z"};
const TextPair kDbgDisplay{"Display", "Kijelz\u0151"};
const TextPair kDbgShared{"Shared when online", "Online megoszt\u00E1s"};
const TextPair kDbgMemory{"App memory", "Alkalmaz\u00E1s mem\u00F3ria"};
const TextPair kDbgUnavailable{"Unavailable", "Nem el\u00E9rhet\u0151"};
const TextPair kDbgMemoryNote{
    "Process RSS is not exposed on this platform (e.g. Windows). Pull to refresh after heavy use.",
    "A folyamat RSS ezen a platformon nem \u00E9rhet\u0151 el (pl. Windows). H\u00FAzd le a "
    "friss\u00EDt\u00E9shez nagy terhel\u00E9s ut\u00E1n."};
const TextPair kDbgLinkScanTitle{"Link device scan debug",
                                 "Eszk\u00F6z \u00F6sszekapcsol\u00E1s szkennel\u00E9s debug"};
const TextPair kDbgLinkScanSubtitle{"Show live decode stats while scanning a visual code",
                                    "\u00C9l\u0151 dek\u00F3dol\u00E1si statisztik\u00E1k a "
                                    "vizu\u00E1lis k\u00F3d szkennel\u00E9se k\u00F6zben"};
const TextPair kDbgUsageTitle{"OpenWeatherMap calls today", "OpenWeatherMap h\u00EDv\u00E1sok ma"};
const TextPair kDbgUsageCaption{"%1 / %2 total across all users and Nivora",
                                "%1 / %2 \u00F6sszesen (minden felhaszn\u00E1l\u00F3 + Nivora)"};
const TextPair kDbgSources{"Sources", "Forr\u00E1sok"};

const QString kDbgDash = QStringLiteral("\u2014");
}  // namespace

// The fixed source wins over a display name, and a blank name counts as none. An id of 8
// characters is shown whole, while one of 9 is cut to 6 plus the ellipsis, which makes 7.
QString weatherSourceLabel(const QString& source, const std::optional<QString>& displayName) {
    if (source == QLatin1String("nivora")) return QStringLiteral("Nivora");
    if (displayName && !displayName->trimmed().isEmpty()) return displayName->trimmed();
    if (source.size() > 8) return source.left(6) + QStringLiteral("\u2026");
    return source;
}

// nameOf is called during this call and not kept, so it may refer to the caller's locals. It is
// not asked about "nivora", which has a fixed label.
QVariantMap weatherUsageCard(const OwmUsage& usage, const LocalizationsNotifier& l10n,
                             const std::function<std::optional<QString>(const QString&)>& nameOf) {
    const double ratio = usageRatio(usage.totalCalls, usage.limit);
    const QString level = usageLevelColor(ratio);
    QList<std::pair<QString, int>> sources;
    for (auto it = usage.bySource.cbegin(); it != usage.bySource.cend(); ++it)
        sources.append({it.key(), it.value()});
    // The stable sort leaves sources with equal counts in the order in which bySource lists them.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QVariantList rows;
    for (const auto& [source, count] : sources) {
        const bool nivora = source == QLatin1String("nivora");
        // Each row is measured against its own limit, not the overall one: 30 calls by a person
        // with a perUserLimit of 100 read "30 / 100".
        const int limit = nivora ? usage.nivoraLimit : usage.perUserLimit;
        // A person's row takes the colour of the overall ratio, not of its own, so those rows
        // change colour together with the card, while the "nivora" row keeps a fixed one.
        rows.append(QVariantMap{
            {"label", weatherSourceLabel(source, nivora ? std::nullopt : nameOf(source))},
            {"figures", QStringLiteral("%1 / %2").arg(count).arg(limit)},
            {"ratio", usageRatio(count, limit)},
            {"color", nivora ? QStringLiteral("#FF7C6FF0") : level}});
    }
    // Only the percent text is rounded: a ratio of 0.256 reads "26%", while the ratio entry stays
    // 0.256.
    return {{"total", QString::number(usage.totalCalls)},
            {"limit", QString::number(usage.limit)},
            {"caption", l10n.text(kDbgUsageCaption).arg(usage.totalCalls).arg(usage.limit)},
            {"percent", QString::number(qint64(std::round(ratio * 100))) + QLatin1Char('%')},
            {"ratio", ratio},
            {"color", level},
            {"sources", rows}};
}

DebugScreenModel::DebugScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_l10n(container.read(appLocalizationsProvider))
    , m_isAdmin(signedInIsAdmin(container)) {
    // Device labels and the usage caption are translated when read, so they must be announced
    // along with the texts.
    m_l10n.onSwitch(this, [this] {
        emit textsChanged();
        emit deviceChanged();
        emit usageChanged();
    });
    auto& linkScan = container.read(e2eLinkScanDebugProvider);
    // The provider owns the switch's state, so its changes are passed on here whether or not they
    // began on this page.
    linkScan.listen(this, [this](bool, bool) { emit linkScanDebugChanged(); });
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        const bool admin = signedInIsAdmin(m_container);
        if (admin == m_isAdmin) return;
        m_isAdmin = admin;
        emit isAdminChanged();
    });
    // The card looks names up when read, so a user list that arrives after the usage can still
    // replace shortened ids with names.
    container.read(usersProvider).listen(this, [this](const auto&, const auto&) {
        emit usageChanged();
    });
    loadUsage();
}

QString DebugScreenModel::title() const {
    return m_l10n.text(kDbgDebugTitle);
}
QString DebugScreenModel::issueLogTitle() const {
    return m_l10n.text(kDbgIssueLogTile);
}
QString DebugScreenModel::issueLogSubtitle() const {
    return m_l10n.text(kDbgIssueLogTileSubtitle);
}
QString DebugScreenModel::offlineTitle() const {
    return m_l10n.text(kDbgOfflineTile);
}
QString DebugScreenModel::offlineSubtitle() const {
    return m_l10n.text(kDbgOfflineTileSubtitle);
}

QVariantMap DebugScreenModel::texts() const {
    return {{"thisDevice", m_l10n.text(kDbgThisDevice)},
            {"memoryNote", m_l10n.text(kDbgMemoryNote)},
            {"linkScanTitle", m_l10n.text(kDbgLinkScanTitle)},
            {"linkScanSubtitle", m_l10n.text(kDbgLinkScanSubtitle)},
            {"usageTitle", m_l10n.text(kDbgUsageTitle)},
            {"sources", m_l10n.text(kDbgSources)},
            {"jobsTitle", m_l10n.text(kDbgJobsTile)},
            {"jobsSubtitle", m_l10n.text(kDbgJobsTileSubtitle)}};
}

// Nothing is cached: the read that follows deviceChanged() is what takes a new memory reading. An
// empty display or client label shows the dash, while a missing memory figure shows the translated
// "Unavailable".
QVariantList DebugScreenModel::deviceRows() const {
    const QString display = DeviceInfo::screenResolutionDetailSync();
    const QString shared = DeviceInfo::clientLabelSync();
    const auto rss = DeviceInfo::processMemoryRssBytes();
    const auto row = [](const QString& label, const QString& value) {
        return QVariantMap{{"label", label}, {"value", value}};
    };
    return {row(m_l10n.text(kDbgDisplay), display.isEmpty() ? kDbgDash : display),
            row(m_l10n.text(kDbgShared), shared.isEmpty() ? kDbgDash : shared),
            row(m_l10n.text(kDbgMemory),
                rss ? DeviceInfo::formatByteCount(*rss) : m_l10n.text(kDbgUnavailable))};
}

// Uses the same test as the memory row in deviceRows(), but takes a reading of its own.
bool DebugScreenModel::memoryUnavailable() const {
    return !DeviceInfo::processMemoryRssBytes().has_value();
}

bool DebugScreenModel::linkScanDebug() const {
    return m_container.read(e2eLinkScanDebugProvider).state();
}

void DebugScreenModel::setLinkScanDebug(bool enabled) {
    // No signal is emitted here, since the listener set up in the constructor reports the
    // provider's change.
    m_container.read(e2eLinkScanDebugProvider).setEnabled(enabled);
}

QVariantMap DebugScreenModel::usage() const {
    // Covers the time before the first answer as well as a load that failed or brought no figures.
    if (!m_usage) return {};
    const auto& users = m_container.read(usersProvider);
    return weatherUsageCard(*m_usage, m_l10n,
                            [&users](const QString& id) -> std::optional<QString> {
                                if (const auto user = users.userById(id)) return user->displayName;
                                // An unknown user is no error: weatherSourceLabel() then falls
                                // back to the id.
                                return std::nullopt;
                            });
}

namespace {
// An unset usage stands both for a failed load and for an answer without figures; the model treats
// the two alike, and only the log tells them apart.
struct DebugUsageOutcome {
    std::optional<OwmUsage> usage;
};
QCoro::Task<DebugUsageOutcome> fetchDebugUsage(ApiClient* api) {
    try {
        auto loading = DiagnosticsApi::weatherUsage(api);
        std::optional<OwmUsage> usage = co_await std::move(loading);
        co_return DebugUsageOutcome{std::move(usage)};
    } catch (const std::exception& e) {
        qCInfo(lcDebugScreen).noquote() << "weather usage load failed:" << e.what();
        co_return DebugUsageOutcome{};
    }
}
}  // namespace

void DebugScreenModel::loadUsage() {
    // The flag goes up and is announced before the request starts. m_usage is left alone, so the
    // earlier figures can be read while the new ones load.
    m_usageLoading = true;
    const int serial = ++m_loadSerial;
    emit usageChanged();
    QCoro::connect(fetchDebugUsage(&m_container.read(apiProvider)), this,
                   [this, serial](DebugUsageOutcome outcome) {
                       // A dropped answer must leave the loading flag up, because a newer load is
                       // still under way and will clear it.
                       if (serial != m_loadSerial) return;
                       // Assigned even when unset, so a failed reload empties the card instead of
                       // leaving old figures on it.
                       m_usage = std::move(outcome.usage);
                       m_usageLoading = false;
                       emit usageChanged();
                       // Sent after the new figures are announced, and after a failed load too, so
                       // the refresh indicator does not hang.
                       emit refreshed();
                   });
}

void DebugScreenModel::refresh() {
    // Device figures need no request and are new at once; refreshed() waits for the usage answer
    // alone.
    emit deviceChanged();
    loadUsage();
}

namespace {
const PageRegistration debugPage{
    {QStringLiteral("DebugScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/DebugScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new DebugScreenModel(c); }}};
}  // namespace
