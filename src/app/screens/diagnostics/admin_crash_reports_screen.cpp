/*
 * Shows the crash reports held by a shared notifier as a searchable list and runs the actions on
 * them. Session changes go through followRole(), which attaches or drops the notifier; the
 * notifier's changes and edits of the query both end in rebuild(), which filters the reports into
 * the list model and then signals the view. Filing, deleting and clearing run as coroutines that
 * can outlast the page, so they hold guarded pointers and test the model again after waiting.
 * Deleting and clearing leave the rows to that same rebuild path.
 */
#include "screens/diagnostics/admin_crash_reports_screen.h"

#include "core/base/async.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "services/diagnostics/crash_reports_admin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimeZone>

namespace {
// Each pair holds the English text first and the Hungarian one second.
const TextPair kCrashTitle{"Server crash reports", "Szerver \u00F6sszeoml\u00E1si jelent\u00E9sek"};
const TextPair kCrashClearAll{"Clear all", "\u00D6sszes t\u00F6rl\u00E9se"};
const TextPair kCrashSearchHint{
    "Search user, source, message\u2026",
    "Keres\u00E9s: felhaszn\u00E1l\u00F3, forr\u00E1s, \u00FCzenet\u2026"};
const TextPair kCrashLoadError{
    "Could not load crash reports.",
    "Nem siker\u00FClt bet\u00F6lteni az \u00F6sszeoml\u00E1si jelent\u00E9seket."};
const TextPair kCrashRetry{"Retry", "\u00DAjra"};
const TextPair kCrashNoReports{"No crash reports on the server yet.",
                               "M\u00E9g nincs \u00F6sszeoml\u00E1si jelent\u00E9s a szerveren."};
const TextPair kCrashNoMatch{"No reports match your search.",
                             "Nincs tal\u00E1lat a keres\u00E9sre."};
const TextPair kCrashSubtitle{
    "Auto-uploaded from client issue logs after crashes and errors",
    "Automatikusan felt\u00F6ltve az \u00FCgyf\u00E9l hibanapl\u00F3j\u00E1b\u00F3l "
    "\u00F6sszeoml\u00E1sok \u00E9s hib\u00E1k ut\u00E1n"};
// countText() fills the placeholders by number, so both languages must keep the same ones: %1 is
// the total here, but the shown count in the next pair, where %2 is the total.
const TextPair kCrashCountAll{"%1 reports", "%1 jelent\u00E9s"};
const TextPair kCrashCountSome{"%1 of %2 reports", "%1 / %2 jelent\u00E9s"};
const TextPair kCrashFiled{"Filed", "R\u00F6gz\u00EDtve"};
const TextPair kCrashFile{"File bug report", "Hibajegy l\u00E9trehoz\u00E1sa"};
const TextPair kCrashCopy{"Copy stack trace", "Stack trace m\u00E1sol\u00E1sa"};
const TextPair kCrashCopied{"Stack trace copied", "Stack trace m\u00E1solva"};
const TextPair kCrashDelete{"Delete", "T\u00F6rl\u00E9s"};
const TextPair kCrashDeleteTitle{"Delete crash report?",
                                 "T\u00F6rl\u00F6d az \u00F6sszeoml\u00E1si jelent\u00E9st?"};
const TextPair kCrashDeleteBody{
    "Remove this report from the server. It cannot be undone.",
    "Elt\u00E1vol\u00EDtja ezt a jelent\u00E9st a szerverr\u0151l. Nem vonhat\u00F3 vissza."};
const TextPair kCrashCancel{"Cancel", "M\u00E9gse"};
const TextPair kCrashDeleted{"Crash report deleted",
                             "\u00D6sszeoml\u00E1si jelent\u00E9s t\u00F6r\u00F6lve"};
const TextPair kCrashDeleteFailed{
    "Could not delete crash report",
    "Nem siker\u00FClt t\u00F6r\u00F6lni az \u00F6sszeoml\u00E1si jelent\u00E9st"};
const TextPair kCrashFiledToast{"Bug report created \u2014 opening ticket",
                                "Hibajegy l\u00E9trehozva \u2014 megnyit\u00E1s"};
const TextPair kCrashFileFailed{"Could not create bug report",
                                "Nem siker\u00FClt hibajegyet l\u00E9trehozni"};
const TextPair kCrashClearTitle{"Clear all crash reports?",
                                "Minden \u00F6sszeoml\u00E1si jelent\u00E9s t\u00F6rl\u00E9se?"};
const TextPair kCrashClearBody{
    "Remove every crash report from the server. Use after triage or when storage is full.",
    "Minden \u00F6sszeoml\u00E1si jelent\u00E9s t\u00F6rl\u00E9se a szerverr\u0151l. "
    "Tri\u00E1zs ut\u00E1n vagy ha megtelt a t\u00E1rhely."};
const TextPair kCrashCleared{"All crash reports cleared",
                             "Minden \u00F6sszeoml\u00E1si jelent\u00E9s t\u00F6r\u00F6lve"};
const TextPair kCrashClearFailed{
    "Could not clear crash reports",
    "Nem siker\u00FClt t\u00F6r\u00F6lni az \u00F6sszeoml\u00E1si jelent\u00E9seket"};

// A session without a user counts as not an administrator.
bool crashReportsViewerIsAdmin(ProviderContainer& container) {
    const auto& me = container.read(sessionProvider).state().me;
    return me && me->isAdmin();
}

// "Dec 16 14:05" in the default locale, whatever the app's language.
QString crashReportTimeText(const QDateTime& time) {
    // Times are shown in the zone of the viewer's machine, not in that of the client that sent the
    // report.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString locale = QStringLiteral("en_US");
    return formatSkeleton(time, QStringLiteral("MMMd"), locale, zone) + QLatin1Char(' ') +
           formatSkeleton(time, QStringLiteral("Hm"), locale, zone);
}
}  // namespace

int CrashReportListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_reports.size());
}

QVariant CrashReportListModel::data(const QModelIndex& index, int role) const {
    // An index that is out of range, or that has a parent, yields an empty value instead of
    // reaching at() with a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CrashReportEntry& r = m_reports.at(index.row());
    switch (role) {
        case ReportIdRole:
            return r.id;
        case SourceRole:
            return r.source;
        case CountTextRole:
            // A count of 3 shows as "×3"; a single occurrence gives an empty text.
            return r.count > 1 ? QStringLiteral("\u00D7%1").arg(r.count) : QString();
        case FiledRole:
            return m_filed.contains(r.id);
        case FilingRole:
            return m_filing.contains(r.id);
        case TimeTextRole:
            return crashReportTimeText(r.lastAt);
        case UserNameRole:
            return r.userName;
        case FirstLineRole:
            // Only the text before the first line break is given; a message without one is
            // returned whole.
            return r.message.section(QLatin1Char('\n'), 0, 0);
        case MetaLineRole:
            return r.metaLine();
        case StackRole:
            return r.stack;
        default:
            return {};
    }
}

// These names are what the QML delegates bind to, so renaming one here means renaming it there as
// well.
QHash<int, QByteArray> CrashReportListModel::roleNames() const {
    return {{ReportIdRole, "reportId"}, {SourceRole, "source"},       {CountTextRole, "countText"},
            {FiledRole, "filed"},       {FilingRole, "filing"},       {TimeTextRole, "timeText"},
            {UserNameRole, "userName"}, {FirstLineRole, "firstLine"}, {MetaLineRole, "metaLine"},
            {StackRole, "stack"}};
}

// Chooses between a full reset and an update in place by comparing the ids row by row. A reset
// makes the view build its cards anew, so it is kept for a changed set or order: a search that
// narrows 5 rows to 3 resets, while a reload with the same 5 ids in the same order only refreshes
// their data.
void CrashReportListModel::setReports(QList<CrashReportEntry> reports, QSet<QString> filed) {
    bool sameRows = reports.size() == m_reports.size();
    for (qsizetype i = 0; sameRows && i < reports.size(); ++i)
        sameRows = reports[i].id == m_reports[i].id;
    if (!sameRows) {
        beginResetModel();
        m_reports = std::move(reports);
        m_filed = std::move(filed);
        endResetModel();
        return;
    }
    // The same cards: they keep what the user opened.
    m_reports = std::move(reports);
    m_filed = std::move(filed);
    // Without a list of roles every role counts as changed. An empty list has no last row to name,
    // so it sends nothing.
    if (!m_reports.isEmpty()) emit dataChanged(index(0), index(int(m_reports.size()) - 1));
}

// Naming the one role spares the cards from reading all their other data again. The set is
// independent of setReports(), so a running filing stays marked through a reload.
void CrashReportListModel::setFiling(QSet<QString> filing) {
    m_filing = std::move(filing);
    if (!m_reports.isEmpty())
        emit dataChanged(index(0), index(int(m_reports.size()) - 1), {FilingRole});
}

AdminCrashReportsScreenModel::AdminCrashReportsScreenModel(ProviderContainer& container,
                                                           QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_l10n(container.read(appLocalizationsProvider))
    , m_toast(container.read(appToastProvider)) {
    // The text getters look their text up on each call, so signalling changed() is enough to
    // redraw the page in the new language.
    m_l10n.onSwitch(this, [this] { emit changed(); });
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        followRole();
    });
    // Picks up the role the session already has; the listener above covers later changes.
    followRole();
}

// Brings the notifier in line with the viewer's role. Having the notifier is what makes isAdmin()
// true, so comparing the two tells whether anything changed.
void AdminCrashReportsScreenModel::followRole() {
    const bool admin = crashReportsViewerIsAdmin(m_container);
    // Session changes that leave the role alone stop here. Without this, each of them would
    // connect the notifier once more and every change would then rebuild the list several times.
    if (admin == isAdmin()) return;
    if (admin) {
        m_reportsNotifier = &m_container.read(crashReportsAdminProvider);
        connect(m_reportsNotifier, &NotifierBase::changed, this, [this] { rebuild(); });
    } else {
        // The notifier lives on in the container, so its signal must be cut before the pointer is
        // dropped.
        disconnect(m_reportsNotifier, nullptr, this, nullptr);
        m_reportsNotifier = nullptr;
    }
    // After losing the role this empties the list, since there is no notifier left to read from.
    rebuild();
}

// Expects the query already trimmed and lower-cased, as rebuild() passes it; a capital letter in
// it could not match the lower-cased text. Because the fields are joined, a query may span two of
// them: user "Anna" and source "sync" are found by "anna sync".
bool AdminCrashReportsScreenModel::matches(const CrashReportEntry& r,
                                           const QString& normalizedQuery) {
    if (normalizedQuery.isEmpty()) return true;
    const QString joined =
        QStringList{r.userName, r.source, r.message, r.platform.value_or(QString()),
                    r.appVersion.value_or(QString())}
            .join(QLatin1Char(' '))
            .toLower();
    return joined.contains(normalizedQuery);
}

// Recomputes the visible rows from the notifier's full list, keeping its order. With no notifier
// or no loaded value both collections stay empty and the list is cleared.
void AdminCrashReportsScreenModel::rebuild() {
    QList<CrashReportEntry> shown;
    QSet<QString> filed;
    if (m_reportsNotifier && m_reportsNotifier->state().hasValue()) {
        const QString q = m_query.trimmed().toLower();
        for (const CrashReportEntry& r : *m_reportsNotifier->state().value) {
            if (!matches(r, q)) continue;
            // Only reports that pass the search are entered, so the filed set covers just the
            // visible rows.
            if (m_reportsNotifier->isFiled(r.id)) filed.insert(r.id);
            shown << r;
        }
    }
    m_list.setReports(std::move(shown), std::move(filed));
    // Comes after the list is updated, because shownCount() reads the row count and the view reads
    // it again on this signal.
    emit changed();
}

// Empty for a viewer who is not an administrator. A loaded value is tested before an error, so a
// state that holds both still shows the list.
QString AdminCrashReportsScreenModel::status() const {
    if (!m_reportsNotifier) return {};
    const CrashReportsState& s = m_reportsNotifier->state();
    if (s.hasValue()) return QStringLiteral("list");
    return s.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

void AdminCrashReportsScreenModel::setQuery(const QString& text) {
    // Stops the echo when the view writes back the text it has just been given.
    if (text == m_query) return;
    // Kept as typed; rebuild() trims and lower-cases its own copy, so the field does not lose a
    // trailing space while the user is typing.
    m_query = text;
    rebuild();
}

// Counts what the notifier holds, whatever the search hides.
int AdminCrashReportsScreenModel::totalCount() const {
    if (!m_reportsNotifier || !m_reportsNotifier->state().hasValue()) return 0;
    return int(m_reportsNotifier->state().value->size());
}

// With 12 reports loaded, a search that leaves 3 gives "3 of 12 reports"; when nothing is hidden
// the text is "12 reports".
QString AdminCrashReportsScreenModel::countText() const {
    if (shownCount() == totalCount()) return m_l10n.text(kCrashCountAll).arg(totalCount());
    return m_l10n.text(kCrashCountSome).arg(shownCount()).arg(totalCount());
}

QString AdminCrashReportsScreenModel::emptyText() const {
    // With reports loaded, an empty list can only come from the search, hence the other text.
    return m_l10n.text(totalCount() == 0 ? kCrashNoReports : kCrashNoMatch);
}

QString AdminCrashReportsScreenModel::title() const {
    return m_l10n.text(kCrashTitle);
}
QString AdminCrashReportsScreenModel::clearAllText() const {
    return m_l10n.text(kCrashClearAll);
}
QString AdminCrashReportsScreenModel::searchHint() const {
    return m_l10n.text(kCrashSearchHint);
}
QString AdminCrashReportsScreenModel::loadErrorText() const {
    return m_l10n.text(kCrashLoadError);
}
QString AdminCrashReportsScreenModel::retryText() const {
    return m_l10n.text(kCrashRetry);
}
QString AdminCrashReportsScreenModel::subtitle() const {
    return m_l10n.text(kCrashSubtitle);
}
QString AdminCrashReportsScreenModel::filedText() const {
    return m_l10n.text(kCrashFiled);
}
QString AdminCrashReportsScreenModel::fileText() const {
    return m_l10n.text(kCrashFile);
}
QString AdminCrashReportsScreenModel::copyText() const {
    return m_l10n.text(kCrashCopy);
}
QString AdminCrashReportsScreenModel::deleteText() const {
    return m_l10n.text(kCrashDelete);
}
QString AdminCrashReportsScreenModel::deleteTitle() const {
    return m_l10n.text(kCrashDeleteTitle);
}
QString AdminCrashReportsScreenModel::deleteBody() const {
    return m_l10n.text(kCrashDeleteBody);
}
QString AdminCrashReportsScreenModel::cancelText() const {
    return m_l10n.text(kCrashCancel);
}
QString AdminCrashReportsScreenModel::clearTitle() const {
    return m_l10n.text(kCrashClearTitle);
}
QString AdminCrashReportsScreenModel::clearBody() const {
    return m_l10n.text(kCrashClearBody);
}

// Looks through the notifier's full list, not the filtered rows, so an id is found even if the
// search hides it by now. The result is a copy, which stays usable when a reload replaces the
// list.
std::optional<CrashReportEntry> AdminCrashReportsScreenModel::report(const QString& id) const {
    if (!m_reportsNotifier || !m_reportsNotifier->state().hasValue()) return std::nullopt;
    for (const CrashReportEntry& r : *m_reportsNotifier->state().value)
        if (r.id == id) return r;
    return std::nullopt;
}

// Changes the screen's own set and then hands the list model a whole copy. Ids are kept instead of
// a single flag so that several reports can be filed at the same time.
void AdminCrashReportsScreenModel::setFiling(const QString& id, bool on) {
    if (on)
        m_filing.insert(id);
    else
        m_filing.remove(id);
    m_list.setFiling(m_filing);
}

namespace {
// Takes guarded pointers because both the page and the notifier may be destroyed during the wait.
QCoro::Task<void> crashReportsPullReload(QPointer<AdminCrashReportsScreenModel> model,
                                         QPointer<CrashReportsAdminNotifier> reports) {
    try {
        if (reports) {
            auto loading = reports->refresh();
            co_await std::move(loading);
        }
    } catch (const std::exception& e) {
        // The notifier shows its error state; the reason goes to the log.
        qInfo() << "Crash reports reload failed:" << e.what();
    }
    // Sent after a failure too, so a view waiting for the end of the reload is not left hanging.
    if (model) emit model->refreshed();
}
}  // namespace

void AdminCrashReportsScreenModel::refresh() {
    if (!m_reportsNotifier) return;
    fireAndForget(crashReportsPullReload(QPointer(this), QPointer(m_reportsNotifier)),
                  QStringLiteral("crash reports reload"));
}

// Creates the ticket, marks the report as filed, then opens the ticket's page and waits until it
// closes. The report is taken by value so that it lives as long as the coroutine.
QCoro::Task<void> AdminCrashReportsScreenModel::fileFlow(
    QPointer<AdminCrashReportsScreenModel> model, CrashReportEntry report) {
    const QString id = report.id;
    // A QCoro task starts running at once, so everything up to the first co_await happens inside
    // fileReport(), while the model still exists.
    QPointer<FeedbackTicketsNotifier> tickets = &model->m_container.read(feedbackTicketsProvider);
    QPointer<CrashReportsAdminNotifier> reports = model->m_reportsNotifier;
    QPointer<AppNavigator> navigator = &model->m_container.read(appNavigatorProvider);
    bool failed = false;
    try {
        auto creating = tickets->createFromDebug({report.toReportPayload()});
        const FeedbackTicket ticket = co_await std::move(creating);
        // Does not depend on the page: the ticket exists now, so the mark is set even if the user
        // has left.
        if (reports) reports->markFiled(id);
        // A closed page neither announces the ticket nor pulls the user over to it.
        if (model && navigator) {
            model->m_toast.success(model->m_l10n.text(kCrashFiledToast));
            // The spinner stays until the user comes back from the ticket.
            auto opening = navigator->pushAppPage(AppPage{
                QStringLiteral("FeedbackDetailScreen"), {{QStringLiteral("ticketId"), ticket.id}}});
            co_await std::move(opening);
        }
    } catch (const std::exception& e) {
        qInfo() << "Filing a crash report failed:" << e.what();
        failed = true;
    }
    // If the page is gone, its set of running filings went with it and there is nothing to reset.
    if (!model) co_return;
    if (failed) model->m_toast.error(model->m_l10n.text(kCrashFileFailed));
    model->setFiling(id, false);
}

void AdminCrashReportsScreenModel::fileReport(const QString& id) {
    // A second tap while the first filing runs, or while its ticket page is open, must not create
    // another ticket.
    if (m_filing.contains(id)) return;
    const std::optional<CrashReportEntry> found = report(id);
    if (!found) return;
    // Must come before the flow starts: the flow removes the mark at its end, and if it finished
    // without waiting, a mark set afterwards would stay for good.
    setFiling(id, true);
    fireAndForget(fileFlow(QPointer(this), *found), QStringLiteral("crash report filing"));
}

// Asks the notifier to remove the report and tells the user how it went. The id is a copy, since
// the caller's reference may not outlive the wait.
QCoro::Task<void> AdminCrashReportsScreenModel::deleteFlow(
    QPointer<AdminCrashReportsScreenModel> model, QString id) {
    QPointer<CrashReportsAdminNotifier> reports = model->m_reportsNotifier;
    bool failed = false;
    try {
        auto deleting = reports->remove(id);
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        qInfo() << "Deleting a crash report failed:" << e.what();
        failed = true;
    }
    if (!model) co_return;
    if (failed)
        model->m_toast.error(model->m_l10n.text(kCrashDeleteFailed));
    else
        model->m_toast.success(model->m_l10n.text(kCrashDeleted));
}

void AdminCrashReportsScreenModel::deleteReport(const QString& id) {
    // The flow uses the notifier before its first wait, still inside this call, so this check
    // covers it.
    if (!m_reportsNotifier) return;
    fireAndForget(deleteFlow(QPointer(this), id), QStringLiteral("crash report delete"));
}

// Clears the reports on the server with one request and then has the notifier reload.
QCoro::Task<void> AdminCrashReportsScreenModel::clearFlow(
    QPointer<AdminCrashReportsScreenModel> model) {
    QPointer<CrashReportsAdminNotifier> reports = model->m_reportsNotifier;
    ApiClient* api = &model->m_container.read(apiProvider);
    bool failed = false;
    try {
        auto clearing = api->del(QStringLiteral("/api/crash-reports"));
        co_await std::move(clearing);
        // The reload depends only on the notifier, so it runs even if the page was closed during
        // the request.
        if (reports) {
            auto reloading = reports->refresh();
            co_await std::move(reloading);
        }
    } catch (const std::exception& e) {
        qInfo() << "Clearing crash reports failed:" << e.what();
        failed = true;
    }
    if (!model) co_return;
    if (failed)
        model->m_toast.error(model->m_l10n.text(kCrashClearFailed));
    else
        model->m_toast.success(model->m_l10n.text(kCrashCleared));
}

void AdminCrashReportsScreenModel::clearAll() {
    if (!m_reportsNotifier) return;
    fireAndForget(clearFlow(QPointer(this)), QStringLiteral("crash reports clear"));
}

void AdminCrashReportsScreenModel::copyStack(const QString& id) {
    const std::optional<CrashReportEntry> found = report(id);
    // With no stack to copy, the clipboard keeps its content and no toast appears.
    if (!found || found->stack.isEmpty()) return;
    QGuiApplication::clipboard()->setText(found->stack);
    m_toast.success(m_l10n.text(kCrashCopied));
}

namespace {
// Ties the page name used for navigation to its QML file and to the function that makes its model.
// The page takes no arguments, so the AppPage is ignored.
const PageRegistration adminCrashReportsPage{
    {QStringLiteral("AdminCrashReportsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/AdminCrashReportsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         // Created without a parent, so the caller has to take ownership.
         return new AdminCrashReportsScreenModel(c);
     }}};
}  // namespace
