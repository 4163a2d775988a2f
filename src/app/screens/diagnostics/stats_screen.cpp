/*
 * Polls two server endpoints, one for service health and one for Nivora usage, and turns their
 * JSON into card maps and chart bars for QML. Each poller has its own update method, which
 * rebuilds its cards only when data is there and then signals, so earlier cards outlive a failed
 * poll. The free functions above the model are pure conversions that put a dash, a zero or a
 * similar fallback where a field is absent. Polling runs only while the model is active, and a
 * language switch rebuilds the cards from the last answers without a new request.
 */
#include "screens/diagnostics/stats_screen.h"

#include "core/base/clock.h"
#include "core/diagnostics/status_poller.h"
#include "core/net/api_client.h"
#include "core/session/offline.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const TextPair kStatsTitle{"Server", "Szerver"};
const TextPair kStatsServiceSection{"Service", "Szolg\u00E1ltat\u00E1s"};
const TextPair kStatsUsageSection = TextPair::englishOnly("Nivora \u00B7 DeepSeek");
const TextPair kStatsStatusError{"Could not reach the server",
                                 "Nem siker\u00FClt el\u00E9rni a szervert"};
const TextPair kStatsUsageError{"Server data unavailable",
                                "A szerver adatai nem el\u00E9rhet\u0151k"};
const TextPair kStatsOffline{
    "You're offline \u2014 server data will update when you're back online.",
    "Offline vagy \u2014 a szerver adatai friss\u00FClnek, amint \u00FAjra online leszel."};
const TextPair kStatsBurnTitle{"Token burn \u00B7 last 7 days",
                               "Token fogy\u00E1s \u00B7 utols\u00F3 7 nap"};

const TextPair kStatsStatus{"Status", "\u00C1llapot"};
const TextPair kStatsOnline{"Online", "El\u00E9rhet\u0151"};
const TextPair kStatsDown{"Down", "Le\u00E1llt"};
const TextPair kStatsStatusSub = TextPair::englishOnly("API + WebSocket");
const TextPair kStatsUptime{"Uptime", "\u00DCzemid\u0151"};
const TextPair kStatsUptimeSub{"since restart", "\u00FAjraind\u00EDt\u00E1s \u00F3ta"};
const TextPair kStatsDatabase{"Database", "Adatb\u00E1zis"};
const TextPair kStatsConnected{"Connected", "Csatlakozva"};
const TextPair kStatsDbOffline = TextPair::englishOnly("Offline");
const TextPair kStatsDbSub = TextPair::englishOnly("MongoDB");
const TextPair kStatsMemory{"Memory", "Mem\u00F3ria"};
const TextPair kStatsMemorySub{"heap in use", "heap haszn\u00E1lat"};
const TextPair kStatsRuntime{"Runtime", "Fut\u00E1si k\u00F6rnyezet"};
const TextPair kStatsVersion{"Version", "Verzi\u00F3"};
const TextPair kStatsVersionSub{"Quillo server", "Quillo szerver"};
const TextPair kStatsTokensToday{"Tokens today", "Token ma"};
const TextPair kStatsTokensTotal{"Tokens all-time", "Token \u00F6sszesen"};
// Begins with a space because usageCards() appends it directly to the number.
const TextPair kStatsRequests{" requests", " k\u00E9r\u00E9s"};
const TextPair kStatsBalance{"Balance", "Egyenleg"};
const TextPair kStatsBalanceSub{"DeepSeek credit", "DeepSeek kredit"};
const TextPair kStatsUnavailable{"unavailable", "nem el\u00E9rhet\u0151"};
const TextPair kStatsModel{"Model", "Modell"};

// Stands in for a value the server did not give.
const QString kStatsDash = QStringLiteral("\u2014");
const QString kStatsRedAccent = QStringLiteral("#FFE5484D");

// A shown value: text as it is, a number in its shortest form; none for
// anything else.
std::optional<QString> statsText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    // Fifteen significant digits print 3 as "3" and 0.1 as "0.1", without the rounding tail that a
    // double shows at full precision.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return std::nullopt;
}

// Only real JSON numbers count: a missing field, null or a number sent as text gives 0, so the
// sums and divisions below can go on.
double statsNumber(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : 0;
}

QVariantMap statsCard(const QString& title, const QString& value, const QString& subtitle,
                      const char* color, const char* icon) {
    return {{"title", title},
            {"value", value},
            {"subtitle", subtitle},
            {"color", QString::fromLatin1(color)},
            {"icon", QString::fromLatin1(icon)}};
}

}  // namespace

// The larger unit is tested first, since a million also passes the test for a thousand. 999 stays
// "999", 1234 becomes "1.2k" and 1500000 becomes "1.50M".
QString statsCompact(double n) {
    if (n >= 1000000) return QString::number(n / 1000000, 'f', 2) + QLatin1Char('M');
    if (n >= 1000) return QString::number(n / 1000, 'f', 1) + QLatin1Char('k');
    return QString::number(n, 'g', 15);
}

QVariantList statusCards(const QJsonObject& s, const LocalizationsNotifier& l10n) {
    // Only a JSON true counts as up; a missing field or the text "true" counts as down.
    const bool up = s.value(QLatin1String("ok")).toBool(false);
    QVariantMap status =
        statsCard(l10n.text(kStatsStatus), l10n.text(up ? kStatsOnline : kStatsDown),
                  l10n.text(kStatsStatusSub), "#FF5CCBB4", "bolt");
    // insert() replaces the colour that statsCard() has just set, so it has to come after that
    // call.
    if (!up) status.insert(QStringLiteral("color"), kStatsRedAccent);
    const bool dbUp = s.value(QLatin1String("db")).toString() == QLatin1String("connected");
    // A missing memory object reads as an empty one and its field as undefined, so no separate
    // check is needed on the way down.
    const QJsonValue heap =
        s.value(QLatin1String("memory")).toObject().value(QLatin1String("heapUsedMb"));
    return {
        status,
        statsCard(l10n.text(kStatsUptime),
                  statsText(s.value(QLatin1String("uptimeHuman"))).value_or(kStatsDash),
                  l10n.text(kStatsUptimeSub), "#FF6FB1F0", "timer"),
        statsCard(l10n.text(kStatsDatabase), l10n.text(dbUp ? kStatsConnected : kStatsDbOffline),
                  l10n.text(kStatsDbSub), "#FF7C6FF0", "database"),
        statsCard(l10n.text(kStatsMemory),
                  statsText(heap).value_or(kStatsDash) + QStringLiteral(" MB"),
                  l10n.text(kStatsMemorySub), "#FFF6B964", "memory"),
        statsCard(l10n.text(kStatsRuntime),
                  statsText(s.value(QLatin1String("nodeVersion"))).value_or(kStatsDash),
                  QStringLiteral("Node \u00B7 ") +
                      statsText(s.value(QLatin1String("platform"))).value_or(QString()),
                  "#FFF38FB6", "terminal"),
        statsCard(l10n.text(kStatsVersion),
                  QStringLiteral("v") +
                      statsText(s.value(QLatin1String("version"))).value_or(QStringLiteral("?")),
                  l10n.text(kStatsVersionSub), "#FF7C6FF0", "sell")};
}

// Absent token counts and request counts show as 0, while an absent balance or model shows a dash.
// A server without usage data therefore still gives all the cards.
QVariantList usageCards(const QJsonObject& stats, const LocalizationsNotifier& l10n) {
    const QJsonObject tokens = stats.value(QLatin1String("tokens")).toObject();
    const QJsonObject today = tokens.value(QLatin1String("today")).toObject();
    const QJsonObject total = tokens.value(QLatin1String("total")).toObject();
    const auto requests = [&](const QJsonObject& o) {
        return QString::number(statsNumber(o.value(QLatin1String("requests"))), 'g', 15) +
               l10n.text(kStatsRequests);
    };
    const QJsonValue balanceValue = stats.value(QLatin1String("balance"));
    QString balance = kStatsDash;
    QString balanceSub = l10n.text(kStatsUnavailable);
    // Anything but an object, null included, keeps the dash and "unavailable" set above. A total
    // of "4.20" with currency "USD" gives "4.20 USD"; text is passed through unchanged, so its
    // closing zero survives.
    if (balanceValue.isObject()) {
        const QJsonObject b = balanceValue.toObject();
        balance = statsText(b.value(QLatin1String("totalBalance"))).value_or(QString()) +
                  QLatin1Char(' ') +
                  statsText(b.value(QLatin1String("currency"))).value_or(QString());
        balanceSub = l10n.text(kStatsBalanceSub);
    }
    return {statsCard(l10n.text(kStatsTokensToday),
                      statsCompact(statsNumber(today.value(QLatin1String("totalTokens")))),
                      requests(today), "#FF7C6FF0", "local_fire_department"),
            statsCard(l10n.text(kStatsTokensTotal),
                      statsCompact(statsNumber(total.value(QLatin1String("totalTokens")))),
                      requests(total), "#FFF38FB6", "trending_up"),
            statsCard(l10n.text(kStatsBalance), balance, balanceSub, "#FF5CCBB4",
                      "account_balance_wallet"),
            statsCard(l10n.text(kStatsModel),
                      statsText(stats.value(QLatin1String("model"))).value_or(kStatsDash),
                      QStringLiteral("lite: ") +
                          statsText(stats.value(QLatin1String("liteModel"))).value_or(kStatsDash),
                      "#FF6FB1F0", "auto_awesome")};
}

// Scales the bars to the busiest day: height is 80 times the day's share plus 4. For days of 500
// and 2000 tokens the maximum is 2000, giving 80 * 0.25 + 4 = 24 and 84. The added 4 keeps a day
// without tokens visible.
QVariantList burnBars(const QJsonObject& stats) {
    const QJsonArray days =
        stats.value(QLatin1String("tokens")).toObject().value(QLatin1String("last7Days")).toArray();
    // Starting at 1 and not 0 avoids a division by zero when there is no usage; all bars then have
    // height 4.
    double max = 1;
    for (const QJsonValue& d : days)
        max = std::max(max, statsNumber(d.toObject().value(QLatin1String("totalTokens"))));
    QVariantList bars;
    for (const QJsonValue& d : days) {
        const QJsonObject day = d.toObject();
        const QJsonValue dayValue = day.value(QLatin1String("day"));
        QString label = statsText(dayValue).value_or(
            dayValue.isBool() ? QString::fromLatin1(dayValue.toBool() ? "true" : "false")
                              : QStringLiteral("null"));
        // Dropping five characters shortens a day written as YYYY-MM-DD to MM-DD. A label of five
        // characters or fewer ends up empty.
        bars.append(QVariantMap{
            {"label", label.mid(5)},
            {"height", 80 * (statsNumber(day.value(QLatin1String("totalTokens"))) / max) + 4}});
    }
    return bars;
}

// The pollers must exist before the connections and before setActive(), which starts them. Both
// are children of this object and are deleted with it.
StatsScreenModel::StatsScreenModel(ProviderContainer& container, bool embedded, QObject* parent)
    : QObject(parent), m_container(container), m_embedded(embedded) {
    ApiClient& api = container.read(apiProvider);
    Clock& clock = container.read(clockProvider).clock();
    m_status = new StatusPoller(api, clock, QStringLiteral("/api/status"), this);
    m_usage = new StatusPoller(api, clock, QStringLiteral("/api/nivora/stats"), this);
    connect(m_status, &StatusPoller::changed, this, &StatsScreenModel::updateStatus);
    connect(m_usage, &StatusPoller::changed, this, &StatsScreenModel::updateUsage);
    auto& l10n = container.read(appLocalizationsProvider);
    // The cards hold finished texts, so they are rebuilt from the last values. The bars carry no
    // translated text, so they compare equal and the chart is left alone.
    l10n.onSwitch(this, [this] {
        emit textsChanged();
        updateStatus();
        updateUsage();
    });
    // Going offline or online alters no card, only what stateOf() answers for a poller without a
    // result, so signalling is enough.
    container.read(isOfflineProvider).listen(this, [this](bool, bool) {
        emit statusChanged();
        emit usageChanged();
    });
    // A page polls from the start; the home's tab waits until it is shown.
    if (!embedded) setActive(true);
}

StatsScreenModel::~StatsScreenModel() = default;

QVariantMap StatsScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {
        {"title", l10n.text(kStatsTitle)},           {"service", l10n.text(kStatsServiceSection)},
        {"usage", l10n.text(kStatsUsageSection)},    {"statusError", l10n.text(kStatsStatusError)},
        {"usageError", l10n.text(kStatsUsageError)}, {"offline", l10n.text(kStatsOffline)},
        {"burnTitle", l10n.text(kStatsBurnTitle)}};
}

// A repeated call with the same value returns early, so it neither restarts the pollers nor emits
// a signal.
void StatsScreenModel::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (active) {
        m_status->start();
        m_usage->start();
    } else {
        m_status->stop();
        m_usage->stop();
    }
    emit activeChanged();
}

// Calls start() again on both pollers. The check on m_active keeps a refresh from setting a hidden
// tab polling.
void StatsScreenModel::refresh() {
    if (!m_active) return;
    m_status->start();
    m_usage->start();
}

// A result wins over the connection state: data or a failure is reported even while offline. Only
// a poller that is idle or still loading is shown as "offline" or "loading", so a tab not yet
// started reads the same as one waiting for its first answer.
QString StatsScreenModel::stateOf(const StatusPoller& poller) const {
    switch (poller.status()) {
        case StatusPoller::Status::data:
            return QStringLiteral("data");
        case StatusPoller::Status::failed:
            return QStringLiteral("failed");
        case StatusPoller::Status::idle:
        case StatusPoller::Status::loading:
            break;
    }
    return m_container.read(isOfflineProvider).state() ? QStringLiteral("offline")
                                                       : QStringLiteral("loading");
}

QString StatsScreenModel::statusState() const {
    return stateOf(*m_status);
}

QString StatsScreenModel::usageState() const {
    return stateOf(*m_usage);
}

// Without data the earlier cards stay, but the signal still goes out because statusState() may
// have changed.
void StatsScreenModel::updateStatus() {
    if (m_status->status() == StatusPoller::Status::data)
        m_statusCards = statusCards(m_status->value(), m_container.read(appLocalizationsProvider));
    emit statusChanged();
}

// Works like updateStatus(), with the chart kept apart: burnChanged() goes out only for different
// bars, usageChanged() every time.
void StatsScreenModel::updateUsage() {
    if (m_usage->status() == StatusPoller::Status::data) {
        m_usageCards = usageCards(m_usage->value(), m_container.read(appLocalizationsProvider));
        // Only a new set of days builds the chart anew (and grows its bars again).
        QVariantList bars = burnBars(m_usage->value());
        if (bars != m_burnBars) {
            m_burnBars = std::move(bars);
            emit burnChanged();
        }
    }
    emit usageChanged();
}

namespace {
const PageRegistration statsPage{
    {QStringLiteral("StatsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/StatsScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // The page argument is passed on as embedded. When it is absent, toBool() gives false and
         // the model starts polling at once; when it is true, nothing is polled until
         // setActive(true).
         return new StatsScreenModel(c,
                                     page.args.value(QStringLiteral("whiteBackground")).toBool());
     }}};
}  // namespace
