/*
 * Drives the kitten health detail: which view is up, which sections it lists, and the actions to
 * refresh, weigh in, export and open further pages. Provider changes lead to rebuild(), which
 * copies the loaded detail into m_shown, picks the view and the section list, and emits changed();
 * the section getters then work from m_shown when QML reads them. The slow work runs in free
 * coroutines that hold a QPointer to the screen or report back through QCoro::connect, so the
 * screen may be destroyed while they run. The flags m_refreshing, m_saving, m_exporting and
 * m_pickerOpen are raised before such work or the picker starts and lowered when it ends.
 */
#include "screens/pet_health/kitten_health_detail_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_errors.h"
#include "core/pet_health/kelvix_activity_points.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kelvix_service.h"
#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "core/pet_health/kitten_health_card_rules.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/pet_health/kitten_vitals.h"
#include "core/session/offline.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/pet_health/kitten_detail_comparison.h"
#include "screens/pet_health/kitten_information_card.h"
#include "services/pet_health/kelvix_health_report_export.h"
#include "widgets/pet_health/kelvix_trend_plot.h"
#include "widgets/pet_health/kitten_vitals_models.h"
#include "widgets/settings/screen_security_badges.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace {

namespace T = KittenDetailTexts;

const PageRegistration kittenHealthDetailPage{
    {QStringLiteral("KittenHealthDetailScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenHealthDetailScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new KittenHealthDetailScreenModel(
             c, page.args.value(QStringLiteral("kittenId")).toString());
     }}};

// The detail, then the collar vitals; the screen may go meanwhile. A failure
// goes on to the app's handler of uncaught errors after the spinner stops.
QCoro::Task<void> refreshKittenDetail(ProviderContainer* container, QString kittenId,
                                      QPointer<KittenHealthDetailScreenModel> screen) {
    // Its destructor stops the spinner on each way out: the normal end, an early co_return or an
    // exception. The QPointer is null by then if the screen has been destroyed.
    struct Ending {
        QPointer<KittenHealthDetailScreenModel> screen;
        ~Ending() {
            if (screen) screen->finishRefresh();
        }
    } ending{screen};
    auto detail = kelvixKittenDetail(*container, kittenId);
    auto summaries = kelvixHealthSummaryHistory(*container, kittenId);
    // The wait for loaded is set up before invalidate(), so a signal sent during that call is not
    // missed and the coroutine cannot wait for one that has already passed.
    auto reloaded = qCoro(detail.get(), &KelvixKittenDetailNotifier::loaded);
    detail->invalidate();
    // The summary history is reloaded too but not waited for; its own listener brings the result
    // to the screen.
    summaries->invalidate();
    co_await std::move(reloaded);
    const auto& state = detail->state();
    // Only a reload that leaves no value ends here, as a thrown error or quietly. If an older
    // value is still held, the vitals are loaded even when the reload failed.
    if (!state.value) {
        if (state.hasError()) throw std::runtime_error(state.error.toStdString());
        co_return;
    }
    // The pet is looked up after the wait, by the name the fresh detail holds, so a renamed kitten
    // is matched under its new name.
    const TractivePet* pet =
        kelvixPetForName(container->read(kittenTrackingProvider).state().pets, state.value->name);
    if (!pet) co_return;
    auto loading = container->read(kittenVitalsHistoryProvider).loadHistory(pet->id);
    co_await std::move(loading);
}

// The failure's text, empty when the weigh-in was stored.
QCoro::Task<QString> postKittenWeight(KelvixService* service, QString kittenId, qint64 grams) {
    // The exception is turned into text inside the coroutine, so finishSave() gets success and
    // failure through the same callback.
    try {
        auto posting = service->addWeight(kittenId, grams);
        co_await std::move(posting);
    } catch (...) {
        QString failure = apiErrorMessage(std::current_exception());
        co_return failure;
    }
    co_return QString();
}

// How an export ended; `failure` holds the reason of a failed one.
struct KittenExportOutcome {
    // The kind starts as failed, so an outcome nobody has filled in is not taken for a success.
    enum Kind { nothingSaved, server, localCache, failed, screenGone } kind = failed;
    QString failure;
};

// The report, then the share layer; the screen may go meanwhile (then the
// file is not shared). The share subject is the kitten's name as the detail
// holds it when the file is ready.
QCoro::Task<KittenExportOutcome> exportAndShareKittenReport(
    ProviderContainer* container, QString kittenId,
    QPointer<KittenHealthDetailScreenModel> screen) {
    KittenExportOutcome outcome;
    try {
        auto exporting = exportKelvixHealthReport(container, kittenId);
        const std::optional<KelvixHealthReportExportResult> result = co_await std::move(exporting);
        // The wait may have outlived the screen. The report has been exported by now, but no share
        // sheet is opened for a screen the user has left.
        if (!screen) {
            outcome.kind = KittenExportOutcome::screenGone;
            co_return outcome;
        }
        if (!result) {
            outcome.kind = KittenExportOutcome::nothingSaved;
            co_return outcome;
        }
        const auto& detail = kelvixKittenDetail(*container, kittenId)->state();
        // If the detail no longer holds a value, the subject is the fixed text alone.
        const QString subject = (detail.value ? detail.value->name : QString()) +
                                container->read(appLocalizationsProvider).text(T::reportSubject);
        auto sharing = shareKelvixHealthReportFile(container, result->filePath, subject);
        co_await std::move(sharing);
        // The kind is set only once sharing has finished. A share that throws lands in the catch
        // below and is reported as failed, even though the file was written.
        outcome.kind = result->source == KelvixHealthReportSource::server
                           ? KittenExportOutcome::server
                           : KittenExportOutcome::localCache;
    } catch (...) {
        outcome.kind = KittenExportOutcome::failed;
        outcome.failure = apiErrorMessage(std::current_exception());
    }
    co_return outcome;
}

QVariantMap statLineMap(const KelvixStatLine& line) {
    return {{QStringLiteral("label"), line.label},
            {QStringLiteral("value"), line.value},
            {QStringLiteral("color"), line.color}};
}

}  // namespace

KittenHealthDetailScreenModel::KittenHealthDetailScreenModel(ProviderContainer& container,
                                                             QString kittenId, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_kittenId(std::move(kittenId))
    , m_card(new KittenInformationCardModel(container, this))
    , m_security(new ScreenSecurityBadgesModel(container, this)) {
    // The handler ignores the states it is given; rebuild() reads them all anew, so one handler
    // can serve several providers.
    auto relisten = [this](const auto&, const auto&) { rebuild(); };
    m_container.read(kelvixShowHealthProvider).listen(this, relisten);
    m_container.read(kelvixHealthShowingCachedProvider).listen(this, relisten);
    m_container.read(isOfflineProvider).listen(this, relisten);
    // The vitals section is brought up to date first, because rebuild() asks it whether it is
    // shown when it lists the sections.
    m_container.read(kittenTrackingProvider).listen(this, [this](const auto&, const auto&) {
        updateVitals();
        rebuild();
    });
    // A language switch needs both: textsChanged() for the fixed labels and rebuild() for
    // m_message, which is stored already translated.
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    // With the gate closed the detail is not asked for.
    followDetail();
    // If the gate opens later, the detail is followed from then on.
    m_container.read(kelvixShowHealthProvider).listen(this, [this](bool, bool) { followDetail(); });
    // Sets the first view at once, before any provider has reported a change.
    rebuild();
}

KittenHealthDetailScreenModel::~KittenHealthDetailScreenModel() = default;

// Attaches the detail and summary listeners at most once. The flag is not taken back when the gate
// closes, so closing and reopening it does not add a second pair; while it is closed, rebuild()
// shows the gate view whatever the detail reports.
void KittenHealthDetailScreenModel::followDetail() {
    if (m_followingDetail || !gateOpen()) return;
    m_followingDetail = true;
    auto changed = [this](const auto&, const auto&) { rebuild(); };
    kelvixKittenDetail(m_container, m_kittenId)->listen(this, changed);
    kelvixHealthSummaryHistory(m_container, m_kittenId)->listen(this, changed);
}

QVariantMap KittenHealthDetailScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The table holds pointers to the text pairs, not translated strings, so each call resolves
    // them in the language of the moment. The keys on the left are the names the map is read by.
    const std::pair<const char*, const TextPair*> pairs[] = {
        {"home", &T::home},
        {"exportPdf", &T::exportPdf},
        {"addWeight", &T::addWeight},
        {"save", &T::save},
        {"cancel", &T::cancel},
        {"offlineBanner", &T::offlineBanner},
        {"weightHistory", &T::weightHistory},
        {"weightAxis", &T::weightAxis},
        {"areaChart", &T::areaChart},
        {"barChart", &T::barChart},
        {"restingVitals", &T::restingVitals},
        {"vaccinations", &T::vaccinations},
        {"bloodTests", &T::bloodTests},
        {"events", &T::events},
        {"notes", &T::notes},
        {"dailyActivity", &T::dailyActivity},
        {"thisMonth", &T::thisMonth},
        {"thisYear", &T::thisYear},
        {"distanceAxis", &T::distanceAxis},
        {"showActivityData", &T::showActivityData},
        {"comparison", &T::comparison},
        {"pastTwoMonths", &T::pastTwoMonths},
        {"pastFiveMonths", &T::pastFiveMonths},
        {"showData", &T::showData},
        {"pastReports", &T::pastReports},
    };
    QVariantMap map;
    for (const auto& [key, pair] : pairs) map.insert(QLatin1String(key), l10n.text(*pair));
    return map;
}

// Points into m_shown, so the pointer must not be kept across a rebuild() or a wait. Only the
// error view clears m_shown: behind a closed gate or during loading an earlier kitten may still be
// there, which is why the actions check the gate separately.
const KelvixKitten* KittenHealthDetailScreenModel::kitten() const {
    return m_shown ? &*m_shown : nullptr;
}

bool KittenHealthDetailScreenModel::gateOpen() const {
    return m_container.read(kelvixShowHealthProvider).state();
}

// This is about the data on screen, whether it comes from the cache, and puts the "offline" item
// in the list. Whether the device is offline now is a different provider, the one canAddWeight()
// asks.
bool KittenHealthDetailScreenModel::offline() const {
    return m_container.read(kelvixHealthShowingCachedProvider).state();
}

QString KittenHealthDetailScreenModel::title() const {
    // The kitten's name is used only in the body view; a kitten still held behind the gate does
    // not give its name away in the title.
    if (m_view == QLatin1String("body") && kitten()) return kitten()->name;
    return m_container.read(appLocalizationsProvider).text(KittenHealthTexts::title);
}

bool KittenHealthDetailScreenModel::canAddWeight() const {
    // A weigh-in has to reach the server, so it needs a connection, and m_saving keeps a second
    // one from starting while the first is on its way.
    return gateOpen() && kitten() && !m_container.read(isOfflineProvider).state() && !m_saving;
}

bool KittenHealthDetailScreenModel::canExport() const {
    // Being offline does not stop an export, since a report can also be made from the local cache.
    return gateOpen() && kitten() && !m_exporting;
}

QColor KittenHealthDetailScreenModel::accent() const {
    return kelvixKittenAccent(kitten() ? kitten()->sex : std::nullopt);
}

// Creates the vitals section the first time a tracker pet matches the kitten's name and keeps it
// from then on. When the pet goes, the section is emptied, not deleted, so vitalsChanged() is
// needed only once, at the creation.
void KittenHealthDetailScreenModel::updateVitals() {
    const TractivePet* pet =
        kitten() ? kelvixPetForName(m_container.read(kittenTrackingProvider).state().pets,
                                    kitten()->name)
                 : nullptr;
    if (!pet) {
        if (m_vitals) m_vitals->setPet(std::nullopt);
        return;
    }
    if (!m_vitals) {
        m_vitals = new KittenVitalsSectionModel(m_container, *pet, accent(), this);
        emit vitalsChanged();
    } else {
        m_vitals->setPet(*pet);
    }
}

void KittenHealthDetailScreenModel::rebuild() {
    QString view;
    QString message;
    if (!gateOpen()) {
        view = QStringLiteral("gate");
        message = m_container.read(appLocalizationsProvider).text(KittenHealthTexts::gateOff);
    } else {
        const auto& detail = kelvixKittenDetail(m_container, m_kittenId)->state();
        // A value wins over an error: if a reload fails while an older detail is still held, the
        // body stays up. The error view appears only when there is nothing to show.
        if (detail.value) {
            view = QStringLiteral("body");
            // The copy and the models fed from it are touched only when the detail really differs,
            // so a rebuild for another reason leaves the card alone.
            if (!m_shown || !(*m_shown == *detail.value)) {
                // Must come before the two calls below, since accent() and updateVitals() both
                // read the kitten from m_shown.
                m_shown = *detail.value;
                m_card->setKitten(*m_shown, accent());
                updateVitals();
            }
        } else if (detail.hasError()) {
            view = QStringLiteral("error");
            message = detail.error;
            m_shown.reset();
        } else {
            view = QStringLiteral("loading");
        }
    }
    // The names of the sections in the order they appear, filled for the body view only. An online
    // kitten with weights alone and no vitals gets information, weight and reports.
    QStringList items;
    if (view == QLatin1String("body")) {
        const KelvixKitten& k = *kitten();
        if (offline()) items << QStringLiteral("offline");
        // The weight section is listed even without weigh-ins; weight() then supplies a text for
        // the empty chart.
        items << QStringLiteral("information") << QStringLiteral("weight");
        if (m_vitals && m_vitals->shown()) items << QStringLiteral("vitals");
        if (!k.vaccinations.isEmpty()) items << QStringLiteral("vaccinations");
        if (!k.bloodTests.isEmpty()) items << QStringLiteral("bloodTests");
        if (!k.dailyActivities.isEmpty()) items << QStringLiteral("activity");
        if (!k.events.isEmpty()) items << QStringLiteral("events");
        if (!k.noteItems.isEmpty()) items << QStringLiteral("notes");
        // The comparison sets weights against distances, so it needs at least one record of each.
        if (!k.weightRecords.isEmpty() && !k.dailyActivities.isEmpty())
            items << QStringLiteral("comparison");
        items << QStringLiteral("reports");
    }
    // The new state is stored in one go just before changed(), so a reader does not meet a new
    // view with the old list of sections.
    m_view = view;
    m_message = message;
    m_items = items;
    emit changed();
}

QVariantMap KittenHealthDetailScreenModel::weight() const {
    const KelvixKitten* k = kitten();
    if (!k) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QColor accent = this->accent();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    QList<KelvixChartPoint> points;
    // The points must run in date order for the velocities and the curve. A record whose date
    // cannot be read is placed at the current time, and one without grams text does not occur, as
    // the label is built from the number.
    for (const KelvixWeightRecord& record : kittenWeightsByDate(k->weightRecords))
        points.append({kittenDetailDate(record.date).value_or(now),
                       double(record.weightGrams),
                       QString::number(record.weightGrams) + QStringLiteral(" g"),
                       formatKittenDetailDateOrRaw(record.date),
                       {}});
    QVariantList stats;
    // A velocity line appears only when one can be worked out, so the list may hold none, one or
    // two. One decimal is kept: 12.34 becomes "12.3 g/day".
    if (const auto v = kelvixVelocityPerDay(points))
        stats << statLineMap(kelvixStatLine(l10n.text(T::growthVelocity),
                                            QString::number(*v, 'f', 1) + QStringLiteral(" g/day"),
                                            accent));
    if (const auto v = kelvixRecentVelocity(points))
        stats << statLineMap(kelvixStatLine(l10n.text(T::recentVelocity),
                                            QString::number(*v, 'f', 1) + QStringLiteral(" g/day"),
                                            accent));
    // The adult weight range depends on the birth date and the sex. Without a range both bounds go
    // out as invalid QVariants, which QML sees as undefined, and not as 0, which would look like a
    // real bound.
    const auto baseline = kelvixAdultWeightBaseline(kittenDetailDate(k->birthDate), k->sex);
    return {{QStringLiteral("hasPoints"), !points.isEmpty()},
            {QStringLiteral("emptyText"), l10n.text(T::notEnoughWeighIns)},
            {QStringLiteral("points"), kelvixChartPointMaps(points)},
            {QStringLiteral("statLines"), stats},
            {QStringLiteral("baselineLower"), baseline ? QVariant(baseline->lower) : QVariant()},
            {QStringLiteral("baselineUpper"), baseline ? QVariant(baseline->upper) : QVariant()}};
}

QVariantList KittenHealthDetailScreenModel::vaccinationRows() const {
    QVariantList rows;
    if (!kitten()) return rows;
    for (const KelvixVaccination& v : kitten()->vaccinations)
        rows << QVariantMap{
            {QStringLiteral("label"), v.vaccineName},
            {QStringLiteral("value"), formatKittenDetailDateOrRaw(v.vaccinationDate)}};
    return rows;
}

QVariantList KittenHealthDetailScreenModel::bloodTestRows() const {
    QVariantList rows;
    if (!kitten()) return rows;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The id goes with the row because openBloodTest() needs it to name the test; the label is
    // only the date, which two tests may share.
    for (const KelvixBloodTest& test : kitten()->bloodTests)
        rows << QVariantMap{{QStringLiteral("id"), test.id},
                            {QStringLiteral("label"), formatKittenDetailDateOrRaw(test.testDate)},
                            {QStringLiteral("value"), l10n.text(T::results).arg(test.resultCount)}};
    return rows;
}

QVariantList KittenHealthDetailScreenModel::eventRows() const {
    QVariantList rows;
    if (!kitten()) return rows;
    for (const KelvixEvent& event : kitten()->events)
        rows << QVariantMap{{QStringLiteral("label"), event.title},
                            {QStringLiteral("value"), formatKittenDetailDateOrRaw(event.eventAt)}};
    return rows;
}

QVariantList KittenHealthDetailScreenModel::noteRows() const {
    QVariantList rows;
    if (!kitten()) return rows;
    // A note without content gives an empty string, so QML has a string to bind to in either case.
    for (const KelvixNote& note : kitten()->noteItems)
        rows << QVariantMap{{QStringLiteral("title"), note.title},
                            {QStringLiteral("content"), note.content.value_or(QString())}};
    return rows;
}

QVariantList KittenHealthDetailScreenModel::activityPages() const {
    QVariantList pages;
    if (!kitten()) return pages;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QColor accent = this->accent();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QDate today = now.toLocalTime().date();
    // The second period has no month, so the filter keeps the whole year. The order matches the
    // pages of KittenDailyActivityScreen, so an index from here can be handed to
    // openActivityData().
    const QList<std::pair<const TextPair*, std::optional<int>>> periods = {
        {&T::thisMonth, today.month()}, {&T::thisYear, std::nullopt}};
    for (const auto& [label, month] : periods) {
        const auto chart = buildActivityTrendChart(
            filterKelvixActivities(kitten()->dailyActivities, today.year(), month), accent,
            l10n.texts(), now, QTimeZone::systemTimeZone());
        QVariantList stats;
        if (chart)
            for (const KelvixStatLine& line : chart->statLines) stats << statLineMap(line);
        // A period without a chart still gets its page, with empty points and a text that names
        // the period.
        pages << QVariantMap{
            {QStringLiteral("label"), l10n.text(*label)},
            {QStringLiteral("hasChart"), chart.has_value()},
            {QStringLiteral("emptyText"),
             l10n.text(T::noActivity) + QStringLiteral(" (") + l10n.text(*label) + ")"},
            {QStringLiteral("points"),
             chart ? kelvixChartPointMaps(chart->points) : QVariantList()},
            {QStringLiteral("statLines"), stats}};
    }
    return pages;
}

QVariantList KittenHealthDetailScreenModel::comparisonPages() const {
    if (!kitten()) return {};
    return kittenDetailComparisonPages(m_container, *kitten(),
                                       m_container.read(clockProvider).clock().now(),
                                       QTimeZone::systemTimeZone());
}

QVariantMap KittenHealthDetailScreenModel::comparisonTexts() const {
    return kittenDetailComparisonTexts(m_container);
}

QVariant KittenHealthDetailScreenModel::birthDate() const {
    // An unset or unreadable birth date gives an invalid QVariant, so QML can tell it from a date.
    const auto birth = kitten() ? kittenDetailDate(kitten()->birthDate) : std::nullopt;
    return birth ? QVariant(*birth) : QVariant();
}

QVariantMap KittenHealthDetailScreenModel::reports() const {
    // Returns before the history is asked for, so a closed gate does not start a load of the
    // summaries.
    if (!gateOpen()) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto& state = kelvixHealthSummaryHistory(m_container, m_kittenId)->state();
    // As in rebuild(), a value already held wins over an error, so a failed reload keeps the
    // earlier reports on screen. An empty list is a state of its own with its own message, apart
    // from loading.
    if (!state.value) {
        if (state.hasError())
            return {{QStringLiteral("state"), QStringLiteral("error")},
                    {QStringLiteral("message"), state.error}};
        return {{QStringLiteral("state"), QStringLiteral("loading")}};
    }
    if (state.value->isEmpty())
        return {{QStringLiteral("state"), QStringLiteral("empty")},
                {QStringLiteral("message"), l10n.text(T::mondaySummary)}};
    QVariantList tiles;
    for (const KelvixHealthSummary& summary : *state.value) {
        const auto text = summary.textForLocale(l10n.texts().localeName());
        // A summary without text in the current language keeps its tile with heading and byline,
        // and "hasText" tells QML that there are no lines.
        const bool hasText = text && !text->trimmed().isEmpty();
        tiles << QVariantMap{
            {QStringLiteral("heading"), kittenReportTileHeading(summary)},
            {QStringLiteral("byline"), l10n.text(T::reportBy)},
            {QStringLiteral("hasText"), hasText},
            {QStringLiteral("lines"), hasText ? kelvixHealthSummaryLines(*text) : QStringList()}};
    }
    return {{QStringLiteral("state"), QStringLiteral("list")}, {QStringLiteral("tiles"), tiles}};
}

void KittenHealthDetailScreenModel::refresh() {
    if (!m_refreshing) {
        m_refreshing = true;
        emit changed();
    }
    // The task is not awaited. It carries the screen as a QPointer and ends in finishRefresh() if
    // the screen is still there.
    fireAndForget(refreshKittenDetail(&m_container, m_kittenId,
                                      QPointer<KittenHealthDetailScreenModel>(this)),
                  QStringLiteral("Kitten health detail pull-to-refresh"));
}

// Reached after a failed refresh as well, so refreshed() means that the attempt is over, not that
// new data arrived.
void KittenHealthDetailScreenModel::finishRefresh() {
    m_refreshing = false;
    emit changed();
    emit refreshed();
}

void KittenHealthDetailScreenModel::addWeight() {
    if (!canAddWeight() || m_pickerOpen) return;
    // Grams from a failed save come before the last recorded weight: if 850 g could not be stored,
    // the picker opens at 850 again and the user need not set it anew.
    m_pickerInitialGrams =
        int(m_retryGrams.value_or(kelvixLastWeightGrams(kitten()->weightRecords)));
    m_pickerOpen = true;
    emit pickerChanged();
}

void KittenHealthDetailScreenModel::cancelWeight() {
    if (!m_pickerOpen) return;
    m_pickerOpen = false;
    emit pickerChanged();
}

void KittenHealthDetailScreenModel::saveWeight(int grams) {
    // The picker must be open, and it is closed at once, so a second tap on save finds it closed
    // and does not post the weight twice.
    if (!m_pickerOpen) return;
    m_pickerOpen = false;
    emit pickerChanged();
    // Zero or less closes the picker without posting anything.
    if (grams <= 0) return;
    // Raised before changed(), so that canAddWeight() already answers no when QML reads it again.
    m_saving = true;
    emit changed();
    auto posting = postKittenWeight(&m_container.read(kelvixServiceProvider), m_kittenId, grams);
    // With the screen as context the callback is dropped if the screen is destroyed first; the
    // posting itself runs on.
    QCoro::connect(std::move(posting), this,
                   [this, grams](const QString& failure) { finishSave(grams, failure); });
}

void KittenHealthDetailScreenModel::finishSave(qint64 grams, const QString& failure) {
    // Lowered before the outcome is looked at, so adding a weight becomes possible again after a
    // failure too.
    m_saving = false;
    if (!failure.isEmpty()) {
        // The grams come back at the next Add weight.
        m_retryGrams = grams;
        reportUncaughtError(QStringLiteral("Pet-health weigh-in"), failure);
        const auto& l10n = m_container.read(appLocalizationsProvider);
        m_container.read(appToastProvider).error(l10n.text(T::saveFailed).arg(failure));
        emit changed();
        return;
    }
    // The kept grams are dropped only after a success, so the next picker starts from the recorded
    // weights again.
    m_retryGrams.reset();
    emit changed();
    emit weightSaved();
    reloadAfterSave();
}

// The new weight is not written into m_shown by hand: the detail is invalidated, and its listener
// runs rebuild() when the server's version is in. The weight changes are a separate provider and
// have to be refreshed on their own.
void KittenHealthDetailScreenModel::reloadAfterSave() {
    kelvixKittenDetail(m_container, m_kittenId)->invalidate();
    auto diffs = m_container.read(kelvixWeightDiffsProvider).refresh();
    fireAndForget(std::move(diffs), QStringLiteral("Pet-health weight changes after a weigh-in"));
}

void KittenHealthDetailScreenModel::exportReport() {
    // The flag goes up before the coroutine starts and comes down in the callback, so one export
    // runs at a time.
    if (m_exporting || !canExport()) return;
    m_exporting = true;
    emit changed();
    auto running = exportAndShareKittenReport(&m_container, m_kittenId,
                                              QPointer<KittenHealthDetailScreenModel>(this));
    // Runs only while the screen exists, since it is the context of the connection. That makes the
    // use of this inside the callback valid.
    QCoro::connect(std::move(running), this, [this](const KittenExportOutcome& outcome) {
        m_exporting = false;
        emit changed();
        const auto& l10n = m_container.read(appLocalizationsProvider);
        AppToast& toast = m_container.read(appToastProvider);
        switch (outcome.kind) {
            case KittenExportOutcome::nothingSaved:
                toast.error(l10n.text(T::noSavedRecords));
                break;
            case KittenExportOutcome::server:
                toast.success(l10n.text(T::reportFromServer));
                break;
            case KittenExportOutcome::localCache:
                toast.success(l10n.text(T::reportFromCache));
                break;
            case KittenExportOutcome::failed:
                // Said on screen, and recorded as any uncaught failure is.
                reportUncaughtError(QStringLiteral("Pet-health report export"), outcome.failure);
                toast.error(l10n.text(T::exportFailed).arg(outcome.failure));
                break;
            // Here to complete the switch: this outcome arises only once the screen is gone, and
            // then the callback is not called.
            case KittenExportOutcome::screenGone:
                break;
        }
        // Sent after a failure or an empty result as well; it marks the end of the export, and the
        // toast tells how it went.
        emit exported();
    });
}

void KittenHealthDetailScreenModel::openBloodTest(const QString& testId) {
    const KelvixKitten* k = kitten();
    if (!k) return;
    // The kitten's basic data travel along in the arguments. Optional fields that are unset go as
    // empty strings, so the receiving page cannot tell unset from empty.
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenBloodTestScreen"),
                      {{QStringLiteral("kittenId"), k->id},
                       {QStringLiteral("kittenName"), k->name},
                       {QStringLiteral("sex"), k->sex.value_or(QString())},
                       {QStringLiteral("birthDate"), k->birthDate.value_or(QString())},
                       {QStringLiteral("species"), k->species.value_or(QString())},
                       {QStringLiteral("testId"), testId}}});
}

void KittenHealthDetailScreenModel::openWeightData() {
    if (!kitten()) return;
    m_container.read(appNavigatorProvider)
        .push(AppPage{
            QStringLiteral("KittenWeightDataScreen"),
            {{QStringLiteral("kittenId"), m_kittenId}, {QStringLiteral("accent"), accent()}}});
}

// The page is the index of the period shown here, 0 for the month and 1 for the year, so the data
// screen opens on the same one.
void KittenHealthDetailScreenModel::openActivityData(int page) {
    if (!kitten()) return;
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenDailyActivityScreen"),
                      {{QStringLiteral("kittenId"), m_kittenId},
                       {QStringLiteral("accent"), accent()},
                       {QStringLiteral("initialPage"), page}}});
}

// Unlike the other data pages this one gets a fixed orange, not the accent that follows the
// kitten's sex. QColor takes a plain RGB number as opaque, so no alpha byte is needed.
void KittenHealthDetailScreenModel::openComparisonData(int page) {
    if (!kitten()) return;
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenWeightActivityDataScreen"),
                      {{QStringLiteral("kittenId"), m_kittenId},
                       {QStringLiteral("accent"), QColor(0xF97316)},
                       {QStringLiteral("initialPage"), page}}});
}
