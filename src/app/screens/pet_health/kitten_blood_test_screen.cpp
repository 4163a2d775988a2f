/*
 * Loads one blood panel, from the server or the saved copy, and turns it into the texts and table
 * rows the QML page binds to. `load` starts a coroutine and, when it ends, stores the panel or the
 * error, calls `rebuild`, and asks for the interpretation if the panel came from the server.
 * `rebuild` refills the section model and emits `changed`, upon which the other properties are
 * computed afresh from the stored state. A language switch takes the same `rebuild` path without
 * loading again. The interpretation has its own flags, so its failure leaves the panel in view.
 */
#include "screens/pet_health/kitten_blood_test_screen.h"

#include "core/base/task_outcome.h"
#include "core/net/api_errors.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/pet_health/kelvix_service.h"
#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "core/pet_health/kitten_blood_test_rules.h"
#include "core/session/offline.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/pet_health/kitten_blood_test_rows.h"

#include <QCoro/QCoroTask>

namespace {

namespace BT = KittenBloodTestTexts;

// A namespace-scope object, so its constructor runs during static initialisation, without a call
// from this file.
const PageRegistration kittenBloodTestPage{
    {QStringLiteral("KittenBloodTestScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenBloodTestScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         auto arg = [&](const char* name) {
             return page.args.value(QLatin1String(name)).toString();
         };
         // The arguments fill `KittenBloodTestArgs` by position. All six are strings, so the
         // compiler would not notice two of them swapped; keep this order equal to the order of
         // the fields.
         return new KittenBloodTestScreenModel(
             c, {arg("kittenId"), arg("kittenName"), arg("sex"), arg("birthDate"), arg("species"),
                 arg("testId")});
     }}};

// How a panel load ended: the panel to show, else the failure's text.
struct KittenBloodPanelLoad {
    std::optional<KelvixBloodTestDetail> detail;
    QString error;
    // The panel came from the server (and was saved): its reading is next.
    bool fromServer = false;
};

// Offline: the saved panel. Online: the server's, saved before it is shown;
// when that fails at any point, the saved one silently, else the failure.
QCoro::Task<KittenBloodPanelLoad> loadKittenBloodPanel(ProviderContainer* container,
                                                       QString kittenId, QString testId,
                                                       bool offline) {
    // Lives in the coroutine's frame, like the ids taken by value, so it is still there after each
    // suspension.
    KelvixHealthCache cache = container->read(kelvixHealthCacheProvider);
    KittenBloodPanelLoad outcome;
    if (offline) {
        auto reading = captureOutcome(cache.readBloodTest(kittenId, testId));
        TaskOutcome<std::optional<KelvixBloodTestDetail>> saved = co_await std::move(reading);
        // Offline there are three endings: the read failed, it worked but nothing is saved, or a
        // panel was found. The first two set only the error text.
        if (!saved.ok())
            outcome.error = apiErrorText(saved.error);
        else if (!saved.value->has_value())
            outcome.error = kittenBloodNoCacheErrorText();
        else
            outcome.detail = std::move(**saved.value);
        co_return outcome;
    }
    // The exception is carried out of the handler because C++ does not allow `co_await` inside a
    // `catch` block, and the fallback below has to await the cache.
    std::exception_ptr failure;
    try {
        KelvixService& service = container->read(kelvixServiceProvider);
        auto fetching = service.getBloodTest(kittenId, testId);
        KelvixBloodTestDetail detail = co_await std::move(fetching);
        // The write is awaited inside the `try`, and the outcome is filled in only after it. A
        // failed write therefore takes the fallback path with an untouched outcome and
        // `fromServer` still false. The JSON is made before `detail` is moved from.
        auto writing = cache.writeBloodTest(kittenId, testId, bloodDetailToCacheJson(detail));
        co_await std::move(writing);
        outcome.detail = std::move(detail);
        outcome.fromServer = true;
        co_return outcome;
    } catch (...) {
        failure = std::current_exception();
    }
    // A panel found here leaves `fromServer` false, so no interpretation is requested for it.
    auto reading = captureOutcome(cache.readBloodTest(kittenId, testId));
    TaskOutcome<std::optional<KelvixBloodTestDetail>> saved = co_await std::move(reading);
    // A saved copy that cannot be read counts as none: the request's own
    // failure is the one worth showing.
    if (saved.ok() && saved.value->has_value())
        outcome.detail = std::move(**saved.value);
    else
        outcome.error = apiErrorText(failure);
    co_return outcome;
}

// A failed request comes back as an outcome and not as an exception, so the callback in
// `loadInterpretation` can branch on `ok()`.
QCoro::Task<TaskOutcome<KelvixBloodTestInterpretation>> loadKittenBloodInterpretation(
    ProviderContainer* container, QString kittenId, QString testId) {
    KelvixService& service = container->read(kelvixServiceProvider);
    auto asking = captureOutcome(service.getBloodTestInterpretation(kittenId, testId));
    TaskOutcome<KelvixBloodTestInterpretation> outcome = co_await std::move(asking);
    co_return outcome;
}

QVariantMap summaryItem(const char* kind, const char* icon, const QString& text,
                        const QString& tooltip = {}) {
    return {{QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("icon"), QLatin1String(icon)},
            {QStringLiteral("text"), text},
            {QStringLiteral("tooltip"), tooltip}};
}

KittenBloodRow bloodRowOf(const KelvixTestResult& result, const QString& species, int index) {
    KittenBloodRow row;
    row.name = result.displayParamName();
    row.subParameter = result.isSubParameter();
    // The order of the tests matters: the parameter and its optional name must be known to exist
    // before they are dereferenced.
    if (result.parameter && result.parameter->nameGr && !result.parameter->nameGr->isEmpty() &&
        kittenBloodLooksReadable(*result.parameter->nameGr))
        row.secondName = *result.parameter->nameGr;
    row.value = kittenBloodFormatValue(result);
    // A missing unit and an empty one both show as a dash, so the cell is never blank.
    row.unit = result.unit && !result.unit->isEmpty() ? *result.unit : QString::fromUtf8("—");
    row.reference = kittenBloodFormatReference(result, species);
    row.flag = result.flag.value_or(QString());
    row.flagNormal = row.flag == u"NORMAL";
    row.abnormal = result.isAbnormal();
    // The index counts from 0 within one table, so indexes 1 and 3 are shaded and each card starts
    // unshaded.
    row.shaded = index % 2 == 1;
    return row;
}

}  // namespace

KittenBloodTestScreenModel::KittenBloodTestScreenModel(ProviderContainer& container,
                                                       KittenBloodTestArgs args, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_args(std::move(args))
    , m_sections(new KittenBloodSectionsModel(this)) {
    // Texts come from the active language when read, so QML is told to read the fixed labels
    // again, and `rebuild` renews those stored in the section model.
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    // Comes last because `load` calls `rebuild` straight away, which needs the section model.
    load();
}

KittenBloodTestScreenModel::~KittenBloodTestScreenModel() = default;

QVariantMap KittenBloodTestScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const std::pair<const char*, const TextPair*> pairs[] = {
        {"title", &BT::title},
        {"home", &BT::home},
        {"retry", &BT::retry},
        {"parameter", &BT::parameter},
        {"value", &BT::value},
        {"unit", &BT::unit},
        {"reference", &BT::reference},
        {"flag", &BT::flag},
        {"interpretationTitle", &BT::interpretationTitle},
        {"reportBy", &BT::reportBy},
    };
    QVariantMap map;
    for (const auto& [key, pair] : pairs) map.insert(QLatin1String(key), l10n.text(*pair));
    return map;
}

QString KittenBloodTestScreenModel::view() const {
    // Loading is tested first, so a reload hides the panel still held from before. A failed reload
    // then shows the error although `m_detail` keeps that earlier panel.
    if (m_loading) return QStringLiteral("loading");
    return m_failed || !m_detail ? QStringLiteral("error") : QStringLiteral("panel");
}

QColor KittenBloodTestScreenModel::accent() const {
    return kelvixKittenAccent(m_args.sex);
}

QVariantList KittenBloodTestScreenModel::summaryItems() const {
    if (!m_detail) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const KelvixBloodTestDetail& d = *m_detail;
    QVariantList items;
    items << summaryItem("name", "pets", m_args.kittenName);
    // Parsed once for two uses: the date item itself and the age at the test. Without a usable
    // date the date item is left out.
    const std::optional<QDateTime> tested = kittenBloodParseDate(d.testDate);
    if (tested)
        items << summaryItem("date", "calendar", kittenBloodLongDate(*tested),
                             l10n.text(BT::testDate));
    if (d.labName && !d.labName->isEmpty()) items << summaryItem("lab", "business", *d.labName);
    if (d.labNo && !d.labNo->isEmpty())
        items << summaryItem("labNo", "tag", QStringLiteral("# ") + *d.labNo);
    if (d.ocrMethod && !d.ocrMethod->isEmpty()) items << summaryItem("ocr", "", *d.ocrMethod);
    // The age item appears only when an age could be worked out from the birth date and the test
    // date.
    if (const auto age = kittenBloodAgeAtDate(m_args.birthDate, tested, l10n.texts()))
        items << summaryItem("age", "cake", *age, l10n.text(BT::ageAtTest));
    // The count is added even when it is 0, whereas the abnormal item below needs at least one.
    items << summaryItem("count", "", l10n.text(BT::results).arg(d.testResults.size()));
    if (d.abnormalCount() > 0)
        items << summaryItem("abnormal", "", l10n.text(BT::abnormal).arg(d.abnormalCount()));
    return items;
}

QString KittenBloodTestScreenModel::notes() const {
    return m_detail && m_detail->notes ? m_detail->notes->trimmed() : QString();
}

// The order sets the precedence. A running request or a failure hides an interpretation stored
// earlier, and a pending one counts as pending even if it has text. "missing" also covers the case
// where none was requested, as with a panel from the cache.
QString KittenBloodTestScreenModel::interpretationState() const {
    if (m_interpretationLoading) return QStringLiteral("loading");
    if (m_interpretationFailed) return QStringLiteral("error");
    if (m_interpretation && m_interpretation->pending) return QStringLiteral("pending");
    if (m_interpretation && m_interpretation->hasText()) return QStringLiteral("text");
    return QStringLiteral("missing");
}

QString KittenBloodTestScreenModel::interpretationText() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QString state = interpretationState();
    if (state == u"loading") return {};
    if (state == u"error") return l10n.text(BT::interpretationFailed);
    if (state == u"pending") return l10n.text(BT::interpretationPending);
    // This state is returned only when `m_interpretation` is set, which makes the dereference
    // valid.
    if (state == u"text")
        return m_interpretation->textForLocale(l10n.texts().localeName()).value_or(QString());
    return l10n.text(BT::interpretationMissing);
}

void KittenBloodTestScreenModel::reload() {
    load();
}

void KittenBloodTestScreenModel::retryInterpretation() {
    // Passes no continuation, so a retry ends with `changed` but does not emit `loadFinished`.
    loadInterpretation();
}

void KittenBloodTestScreenModel::load() {
    m_loading = true;
    m_failed = false;
    m_error.clear();
    m_interpretationFailed = false;
    // Announces the loading state before the request starts. The previous panel is not cleared, so
    // its unchanged cards and their row models survive a reload.
    rebuild();
    const bool offline = m_container.read(isOfflineProvider).state();
    // The coroutine receives the container and copies of the ids but not `this`, so it may outlive
    // the screen. The container has to outlive the coroutine.
    auto loading = loadKittenBloodPanel(&m_container, m_args.kittenId, m_args.testId, offline);
    QCoro::connect(std::move(loading), this, [this](const KittenBloodPanelLoad& outcome) {
        m_loading = false;
        if (outcome.detail) {
            m_detail = outcome.detail;
        } else {
            m_failed = true;
            m_error = outcome.error;
        }
        // Runs before the interpretation is requested, so the panel can be shown while that
        // request is under way.
        rebuild();
        // With a server panel, `loadFinished` waits for the interpretation to arrive or fail;
        // otherwise it is emitted at once. Each load that reaches this callback emits it in one of
        // the two branches.
        if (outcome.fromServer)
            loadInterpretation([this] { emit loadFinished(); });
        else
            emit loadFinished();
    });
}

void KittenBloodTestScreenModel::loadInterpretation(std::function<void()> then) {
    m_interpretationLoading = true;
    m_interpretationFailed = false;
    emit changed();
    auto asking = loadKittenBloodInterpretation(&m_container, m_args.kittenId, m_args.testId);
    QCoro::connect(std::move(asking), this,
                   [this, then](const TaskOutcome<KelvixBloodTestInterpretation>& outcome) {
                       m_interpretationLoading = false;
                       // On failure the earlier interpretation stays stored, but the flag makes
                       // `interpretationState` report "error" until another request starts.
                       if (outcome.ok())
                           m_interpretation = outcome.value;
                       else
                           m_interpretationFailed = true;
                       emit changed();
                       // The test is needed because calling an empty `std::function` throws, and a
                       // retry passes none. It comes after `changed`, so the final state is
                       // announced before `loadFinished`.
                       if (then) then();
                   });
}

void KittenBloodTestScreenModel::rebuild() {
    // Without a panel the cards are emptied, yet `changed` is still emitted, because the loading
    // and error views depend on it too.
    if (!m_detail) {
        m_sections->clear();
        emit changed();
        return;
    }
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QList<KittenBloodSection> sections;
    for (const KittenBloodCategory& category : kittenBloodCategories(*m_detail)) {
        KittenBloodSection section;
        section.key = category.key;
        section.title = kittenBloodCategoryTitle(category.key, l10n.texts());
        // Exactly one result takes the singular text; any other count, such as 3, is put into the
        // plural one.
        section.countText = category.results.size() == 1
                                ? l10n.text(BT::oneParameter)
                                : l10n.text(BT::parameters).arg(category.results.size());
        for (qsizetype i = 0; i < category.results.size(); ++i)
            section.rows << bloodRowOf(category.results.at(i), m_args.species, int(i));
        sections << section;
    }
    // Handing over the complete list is enough: the model itself decides whether to patch texts or
    // replace the cards. It is done before `changed`, so listeners find cards and summary in step.
    m_sections->setSections(std::move(sections));
    emit changed();
}
