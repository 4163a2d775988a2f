/*
 * Loads the server's background job history and turns it into nested maps and lists for a QML
 * page. A refresh awaits the API in a free coroutine, and a callback on the model then stores the
 * jobs and sets the state string. The sections are not stored but built from the kept jobs on each
 * read, in the current language and system time zone, so a language switch needs a signal and no
 * new load. A serial number ties each answer to its refresh, and only the newest counts.
 */
#include "screens/diagnostics/background_jobs_debug_screen.h"

#include "core/base/clock.h"
#include "core/diagnostics/diagnostics_api.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/settings/settings_admin_screen.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcJobsScreen, "quillo.diagnostics.jobs")

namespace {
const TextPair kJobsTitle{"Background jobs", "H\u00E1tt\u00E9rfeladatok"};
const TextPair kJobsFailed{
    "Could not load background job history.",
    "Nem siker\u00FClt bet\u00F6lteni a h\u00E1tt\u00E9rfeladat-napl\u00F3t."};
const TextPair kJobsEmpty{
    "No job history yet. Runs will appear here after the server executes them.",
    "M\u00E9g nincs feladat-napl\u00F3. A fut\u00E1sok megjelennek, amint a szerver lefuttatja "
    "\u0151ket."};
const TextPair kJobsIntro{
    "Last run times for scheduled crons and Nivora Brontel Kelvix writes (walk distance, weight). "
    "Blood test interpretations run once about an hour after a new test, or on demand. Pull to "
    "refresh.",
    "\u00DCtemezett cronok \u00E9s Nivora Brontel Kelvix-\u00EDr\u00E1sok (s\u00E9ta, s\u00FAly) "
    "utols\u00F3 fut\u00E1sai. A v\u00E9rvizsg\u00E1lat-\u00E9rtelmez\u00E9s kb. 1 "
    "\u00F3r\u00E1val "
    "az \u00FAj lelet ut\u00E1n fut le egyszer, vagy k\u00E9r\u00E9sre. H\u00FAzd le a "
    "friss\u00EDt\u00E9shez."};
const TextPair kJobsCrons{"Scheduled crons", "\u00DCtemezett cronok"};
const TextPair kJobsSchedulers{"Background schedulers", "H\u00E1tt\u00E9r \u00FCtemez\u0151k"};
const TextPair kJobsNivora{"Nivora database writes", "Nivora adatb\u00E1zis \u00EDr\u00E1sok"};
const TextPair kJobsLastRun{"Last run: %1", "Utols\u00F3 fut\u00E1s: %1"};
// Takes the place of the time in kJobsLastRun, so a job without a last run reads "Last run:
// Never".
const TextPair kJobsNever{"Never", "M\u00E9g nem futott"};
const TextPair kJobsShowRuns{"Show recent runs", "Kor\u00E1bbi fut\u00E1sok"};
const TextPair kJobsHideRuns{"Hide recent runs", "Kor\u00E1bbi fut\u00E1sok elrejt\u00E9se"};

QString jobWhenText(const QDateTime& time, const QString& locale, const QTimeZone& zone) {
    return formatSkeleton(time, QStringLiteral("yMMMd"), locale, zone) + QLatin1Char(' ') +
           formatSkeleton(time, QStringLiteral("Hm"), locale, zone);
}

// An unset list means the load threw, while a set but empty one is a good answer without jobs;
// refresh() turns the first into "failed" and the second into "empty".
struct JobsLoadOutcome {
    std::optional<QList<BackgroundJobCatalogItem>> jobs;
};

// Nothing here touches the model, so the coroutine may run on after the page is gone, but the api
// pointer must stay valid until the answer is in. A std::exception is logged and becomes an empty
// outcome, so the callback in refresh() still gets its turn.
QCoro::Task<JobsLoadOutcome> fetchJobs(ApiClient* api, QDateTime now) {
    try {
        auto loading = DiagnosticsApi::backgroundJobs(api, now);
        QList<BackgroundJobCatalogItem> jobs = co_await std::move(loading);
        co_return JobsLoadOutcome{std::move(jobs)};
    } catch (const std::exception& e) {
        qCInfo(lcJobsScreen).noquote() << "background jobs load failed:" << e.what();
        co_return JobsLoadOutcome{};
    }
}
}  // namespace

QVariantList backgroundJobSections(const QList<BackgroundJobCatalogItem>& jobs,
                                   const LocalizationsNotifier& l10n, const QTimeZone& zone) {
    const QString locale = l10n.texts().localeName();
    const std::pair<const char*, const TextPair*> order[] = {
        {"cron", &kJobsCrons}, {"scheduler", &kJobsSchedulers}, {"nivora", &kJobsNivora}};
    QVariantList sections;
    // Looping over categories outside and jobs inside fixes the section order here, while the jobs
    // within a section keep the order they came in.
    for (const auto& [category, title] : order) {
        QVariantList cards;
        for (const BackgroundJobCatalogItem& job : jobs) {
            if (job.category != QLatin1String(category)) continue;
            QVariantList runs;
            // Entry 0 is skipped; the card's head is filled from lastRun instead. Three recent
            // runs give two rows and one gives none, which is why expandable asks for at least 2.
            for (qsizetype i = 1; i < job.recentRuns.size(); ++i) {
                const BackgroundJobRunEntry& run = job.recentRuns[i];
                runs.append(QVariantMap{{"color", backgroundJobStatusColor(run.status)},
                                        {"line", jobWhenText(run.startedAt, locale, zone) +
                                                     QStringLiteral(" \u00B7 ") + run.status},
                                        {"summary", run.summary.value_or(QString())}});
            }
            // Missing optional values become empty strings, so a job that has never run has the
            // same keys as the others.
            cards.append(QVariantMap{
                {"name", job.displayName},
                {"schedule", job.schedule.value_or(QString())},
                {"status", job.lastRun ? job.lastRun->status : QString()},
                {"statusColor",
                 backgroundJobStatusColor(job.lastRun ? job.lastRun->status : QString())},
                {"lastRun", l10n.text(kJobsLastRun)
                                .arg(job.lastRun ? jobWhenText(job.lastRun->startedAt, locale, zone)
                                                 : l10n.text(kJobsNever))},
                {"summary", job.lastRun ? job.lastRun->summary.value_or(QString()) : QString()},
                {"detail", job.lastRun ? job.lastRun->detail.value_or(QString()) : QString()},
                {"expandable", job.recentRuns.size() >= 2},
                {"runs", runs}});
        }
        // refresh() counts on empty sections being left out: if no job has a listed category, the
        // result is empty and so is the state.
        if (!cards.isEmpty())
            sections.append(QVariantMap{{"title", l10n.text(*title)}, {"jobs", cards}});
    }
    return sections;
}

BackgroundJobsDebugScreenModel::BackgroundJobsDebugScreenModel(ProviderContainer& container,
                                                               QObject* parent)
    : QObject(parent), m_container(container), m_isAdmin(signedInIsAdmin(container)) {
    // Section titles and dates depend on the language too, so a switch must announce them as well
    // as the texts.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit changed();
    });
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        const bool admin = signedInIsAdmin(m_container);
        // A session change need not alter the role, so the signal goes out only when the flag
        // flips.
        if (admin == m_isAdmin) return;
        m_isAdmin = admin;
        emit isAdminChanged();
    });
    refresh();
}

QVariantMap BackgroundJobsDebugScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{"title", l10n.text(kJobsTitle)},       {"failed", l10n.text(kJobsFailed)},
            {"empty", l10n.text(kJobsEmpty)},       {"intro", l10n.text(kJobsIntro)},
            {"showRuns", l10n.text(kJobsShowRuns)}, {"hideRuns", l10n.text(kJobsHideRuns)},
            {"dash", QStringLiteral("\u2014")}};
}

QVariantList BackgroundJobsDebugScreenModel::sections() const {
    return backgroundJobSections(m_jobs, m_container.read(appLocalizationsProvider),
                                 QTimeZone::systemTimeZone());
}

void BackgroundJobsDebugScreenModel::refresh() {
    const int serial = ++m_serial;
    // A list already on show stays there during a refresh; from "failed" or "empty" the page goes
    // back to "loading".
    if (m_state != QLatin1String("data")) {
        m_state = QStringLiteral("loading");
        emit changed();
    }
    const QDateTime now = m_container.read(clockProvider).clock().now().toLocalTime();
    QCoro::connect(fetchJobs(&m_container.read(apiProvider), now), this,
                   [this, serial](JobsLoadOutcome outcome) {
                       // With two refreshes under way the answers carry 1 and 2 while m_serial is
                       // 2, so the first is dropped whichever arrives first, and without a
                       // refreshed() of its own.
                       if (serial != m_serial) return;
                       if (outcome.jobs) {
                           m_jobs = std::move(*outcome.jobs);
                           // sections() reads m_jobs, so the new list must be stored before this
                           // test.
                           m_state = sections().isEmpty() ? QStringLiteral("empty")
                                                          : QStringLiteral("data");
                       } else {
                           // m_jobs keeps the last good list; only the state tells of the failure.
                           m_state = QStringLiteral("failed");
                       }
                       emit changed();
                       emit refreshed();
                   });
}

namespace {
const PageRegistration backgroundJobsPage{
    {QStringLiteral("BackgroundJobsDebugScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/BackgroundJobsDebugScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         // The model gets no parent here, so its lifetime is up to whoever calls the factory.
         return new BackgroundJobsDebugScreenModel(c);
     }}};
}  // namespace
