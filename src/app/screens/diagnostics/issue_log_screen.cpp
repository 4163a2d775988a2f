/*
 * Shows the issues logged on this device and files them as bug tickets, one at a time or all in
 * one. The log notifier owns the entries; each change to it runs refresh(), which copies its state
 * into the list model, where setEntries() picks the smallest update that fits. Reporting goes
 * through reportEntries(): it marks what is in progress, runs the injected reporter, stamps the
 * entries as reported and then clears the marks. Stamping changes the log, so the new state comes
 * back to the list by the same route as any other change. Reloads and clearing also rely on that
 * route.
 */
#include "screens/diagnostics/issue_log_screen.h"

#include "core/base/async.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/session/offline_retry.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "services/diagnostics/device_issue_log_notifier.h"
#include "widgets/settings/settings_common.h"

#include <QLocale>
#include <QPointer>

namespace {
const TextPair kTitle{"Issue log", "Hibanapl\u00F3"};
const TextPair kClear{"Clear log", "Napl\u00F3 t\u00F6rl\u00E9se"};
const TextPair kClearBody{
    "Remove all issue log entries from this device.",
    "T\u00F6rli az \u00F6sszes hibanapl\u00F3-bejegyz\u00E9st err\u0151l az eszk\u00F6zr\u0151l."};
const TextPair kCancel{"Cancel", "M\u00E9gse"};
const TextPair kEmpty{
    "No issues logged yet. Errors and API failures will appear here automatically.",
    "M\u00E9g nincs napl\u00F3zott hiba. A hib\u00E1k \u00E9s API-hib\u00E1k automatikusan "
    "megjelennek itt."};
const TextPair kSubtitle{
    "Captured errors and stack traces from this device",
    "R\u00F6gz\u00EDtett hib\u00E1k \u00E9s stack trace-ek err\u0151l az eszk\u00F6zr\u0151l"};
const TextPair kUnreported{"%1 unreported", "%1 m\u00E9g nem jelentett"};
const TextPair kReportAll{"Report all", "\u00D6sszes jelent\u00E9se"};
const TextPair kReportAllTitle{"Report all issues?", "Minden hiba jelent\u00E9se?"};
const TextPair kReportAllBody{
    "Submit one consolidated bug report with %1 unreported issues. Nivora will format it for "
    "developer review.",
    "Egy \u00F6sszes\u00EDtett hibajelent\u00E9s %1 m\u00E9g nem jelentett hib\u00E1val. Nivora "
    "form\u00E1zza fejleszt\u0151i \u00E1ttekint\u00E9sre."};
const TextPair kReport{"Report", "Jelent\u00E9s"};
const TextPair kReported{"Reported", "Jelentve"};
const TextPair kReportFailed{"Could not create bug report",
                             "Nem siker\u00FClt hibajelent\u00E9st k\u00E9sz\u00EDteni"};

QString telemetryLine(const QJsonObject& telemetry) {
    QStringList parts;
    for (const char* key : {"appVersion", "platform", "route"}) {
        // A missing key gives an undefined value, which is not a string and is skipped like an
        // empty one.
        const QJsonValue v = telemetry.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty()) parts << v.toString();
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString shortTime(const QDateTime& time, const QString& locale) {
    // Any locale other than "hu" falls back to English names; the two formats differ in the dot
    // after the day.
    const QLocale l(locale == QLatin1String("hu") ? QLocale::Hungarian : QLocale::English);
    const QDateTime local = time.toLocalTime();
    return locale == QLatin1String("hu") ? l.toString(local, QStringLiteral("MMM d. HH:mm"))
                                         : l.toString(local, QStringLiteral("MMM d HH:mm"));
}

}  // namespace

int IssueLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant IssueLogListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and foreign indexes, and any with a parent, since this list is
    // flat. The at() below relies on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeviceIssueLogEntry& e = m_entries.at(index.row());
    switch (role) {
        case EntryIdRole:
            return e.id;
        case SourceRole:
            return e.source;
        case SourceColorRole:
            return settingsPastelColor(e.source);
        case CountTextRole:
            return e.count > 1 ? QStringLiteral("\u00D7%1").arg(e.count) : QString();
        case TimeTextRole:
            return shortTime(e.lastAt, m_locale);
        case FirstLineRole:
            return e.message.section(QLatin1Char('\n'), 0, 0);
        case FullMessageRole:
            // Filled only for a message of several lines; for a single line firstLine already
            // holds all of it.
            return e.message.contains(QLatin1Char('\n')) ? e.message : QString();
        case StackRole:
            return e.stack;
        case TelemetryLineRole:
            return telemetryLine(e.telemetry);
        case ReportedRole:
            return e.reportedAt.has_value();
        case ReportingRole:
            // Comes from the set given to setBusy(), not from the entry, because being reported is
            // a passing state of the page and not part of the log.
            return m_busy.contains(e.id);
        default:
            return {};
    }
}

QHash<int, QByteArray> IssueLogListModel::roleNames() const {
    return {{EntryIdRole, "entryId"},
            {SourceRole, "source"},
            {SourceColorRole, "sourceColor"},
            {CountTextRole, "countText"},
            {TimeTextRole, "timeText"},
            {FirstLineRole, "firstLine"},
            {FullMessageRole, "fullMessage"},
            {StackRole, "stack"},
            {TelemetryLineRole, "telemetryLine"},
            {ReportedRole, "reported"},
            {ReportingRole, "reporting"}};
}

// Tries three updates from the gentlest up: insert new rows at the top, refresh changed rows in
// place, or reset everything. The first two let the views keep the rows that did not change.
void IssueLogListModel::setEntries(const QList<DeviceIssueLogEntry>& entries) {
    const qsizetype added = entries.size() - m_entries.size();
    // True when the old list is exactly the tail of the new one. From [b, c] to [a, b, c], added
    // is 1 and mid(1) is [b, c], so row 0 is inserted. If b changed as well, this fails and the
    // list is reset.
    if (added > 0 && entries.mid(added) == m_entries) {
        beginInsertRows({}, 0, int(added - 1));
        m_entries = entries;
        endInsertRows();
        return;
    }
    if (entries.size() == m_entries.size()) {
        // Same rows in the same order: only what changed in them.
        bool sameIds = true;
        // Compares ids alone, since a row whose content changed, such as one just stamped as
        // reported, is still the same row.
        for (qsizetype i = 0; i < entries.size() && sameIds; ++i)
            sameIds = entries[i].id == m_entries[i].id;
        if (sameIds) {
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (entries[i] == m_entries[i]) continue;
                m_entries[i] = entries[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            return;
        }
    }
    // Reached when entries were removed or reordered, or when new ones came along with other
    // changes.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void IssueLogListModel::setBusy(const QSet<QString>& ids) {
    m_busy = ids;
    // The set doesn't say which rows differ from before, so all rows are told to read this one
    // role again.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size() - 1)), {ReportingRole});
}

void IssueLogListModel::setLocale(const QString& locale) {
    m_locale = locale;
    // Times are formatted on read, and no other role depends on the locale.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size() - 1)), {TimeTextRole});
}

IssueLogScreenModel::IssueLogScreenModel(ProviderContainer& container, Reporter reporter,
                                         QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_log(container.read(deviceIssueLogProvider))
    , m_l10n(container.read(appLocalizationsProvider))
    , m_toast(container.read(appToastProvider))
    , m_reporter(std::move(reporter)) {
    // The list keeps its own copy of the locale, so it is set before the first entries and again
    // on every switch below.
    m_list.setLocale(m_l10n.texts().localeName());
    m_list.setEntries(m_log.state());
    // Passing this as the first argument ties the listener to the model; the lambda uses it and
    // must not run after the model is gone.
    m_log.listen(this, [this](const auto&, const auto&) { refresh(); });
    m_l10n.onSwitch(this, [this] {
        m_list.setLocale(m_l10n.texts().localeName());
        emit changed();
    });
    // Reads the stored log again when the app comes to the foreground, so entries written to
    // storage in the meantime show up.
    container.read(appInForegroundProvider).listen(this, [this](bool, bool foreground) {
        if (foreground) reload();
    });
}

void IssueLogScreenModel::refresh() {
    m_list.setEntries(m_log.state());
    // The counts and the empty state are read from the log on demand, so they need this signal
    // whenever the log changes.
    emit changed();
}

bool IssueLogScreenModel::empty() const {
    return m_log.state().isEmpty();
}

int IssueLogScreenModel::unreportedCount() const {
    const auto& entries = m_log.state();
    // An entry is unreported as long as it has no reportedAt stamp, including while its report is
    // still under way.
    return int(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.reportedAt; }));
}

QString IssueLogScreenModel::unreportedText() const {
    return m_l10n.text(kUnreported).arg(unreportedCount());
}

QString IssueLogScreenModel::title() const {
    return m_l10n.text(kTitle);
}
QString IssueLogScreenModel::clearText() const {
    return m_l10n.text(kClear);
}
QString IssueLogScreenModel::clearBody() const {
    return m_l10n.text(kClearBody);
}
QString IssueLogScreenModel::cancelText() const {
    return m_l10n.text(kCancel);
}
QString IssueLogScreenModel::emptyText() const {
    return m_l10n.text(kEmpty);
}
QString IssueLogScreenModel::subtitle() const {
    return m_l10n.text(kSubtitle);
}
QString IssueLogScreenModel::reportAllText() const {
    return m_l10n.text(kReportAll);
}
QString IssueLogScreenModel::reportAllTitle() const {
    return m_l10n.text(kReportAllTitle);
}
QString IssueLogScreenModel::reportAllBody() const {
    return m_l10n.text(kReportAllBody).arg(unreportedCount());
}
QString IssueLogScreenModel::reportText() const {
    return m_l10n.text(kReport);
}
QString IssueLogScreenModel::reportedText() const {
    return m_l10n.text(kReported);
}

void IssueLogScreenModel::reload() {
    // Nothing is awaited here: new entries arrive through the log's listener and refresh().
    fireAndForget(m_log.reloadFromStorage(), QStringLiteral("issue log reload"));
}

void IssueLogScreenModel::clear() {
    fireAndForget(m_log.clear(), QStringLiteral("issue log clear"));
}

void IssueLogScreenModel::reportEntry(const QString& id) {
    for (const DeviceIssueLogEntry& e : m_log.state()) {
        // Skips an entry that is already reported or is being reported on its own, so a second tap
        // files no second ticket. An unknown id does nothing.
        if (e.id != id || e.reportedAt || m_reporting.contains(id)) continue;
        reportEntries({e});
        return;
    }
}

void IssueLogScreenModel::reportAll() {
    QList<DeviceIssueLogEntry> unreported;
    for (const DeviceIssueLogEntry& e : m_log.state())
        if (!e.reportedAt) unreported << e;
    // Ignored while a batch is running or when nothing is left to report.
    if (!unreported.isEmpty() && !m_reportingAll) reportEntries(unreported);
}

namespace {

// True when the ticket was filed and the entries stamped.
QCoro::Task<bool> fileAsTicket(IssueLogScreenModel::Reporter reporter, DeviceIssueLogNotifier* log,
                               QList<QJsonObject> payloads, QSet<QString> ids) {
    try {
        auto filing = reporter(std::move(payloads));
        co_await std::move(filing);
        // Stamped only after the filing has ended without an exception; after a failed one the
        // entries stay unreported and can be tried again.
        auto marking = log->markReported(ids);
        co_await std::move(marking);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

}  // namespace

void IssueLogScreenModel::reportEntries(QList<DeviceIssueLogEntry> entries) {
    // Without a reporter nothing is marked as busy, as no result would ever come to clear it.
    if (entries.isEmpty() || !m_reporter) return;
    QSet<QString> ids;
    QList<QJsonObject> payloads;
    for (const DeviceIssueLogEntry& e : entries) {
        ids.insert(e.id);
        // The payloads are built now, so later changes to the log don't alter what is sent.
        payloads << e.toReportPayload();
    }
    // One entry marks its own row; several raise the page-wide flag and mark no rows. "Report all"
    // with a single entry left therefore takes the first route.
    if (entries.size() == 1)
        m_reporting.unite(ids);
    else
        m_reportingAll = true;
    m_list.setBusy(m_reporting);
    emit changed();

    // The busy marks are set before this, as the coroutine starts running at once. The ids are
    // copied, because the handler below needs them too.
    auto task = fileAsTicket(m_reporter, &m_log, std::move(payloads), ids);
    // With this as the context, the handler is dropped if the page closes first, while the filing
    // itself runs on.
    QCoro::connect(std::move(task), this, [this, ids](bool filed) {
        if (!filed) m_toast.error(m_l10n.text(kReportFailed));
        m_reportingAll = false;
        // Takes away the ids of this run, so other rows that are still being reported keep their
        // mark.
        m_reporting.subtract(ids);
        m_list.setBusy(m_reporting);
        emit changed();
    });
}

namespace {
QCoro::Task<void> fileIssueLogEntries(FeedbackTicketsNotifier* tickets,
                                      QList<QJsonObject> payloads) {
    // Exceptions are not caught here; they pass on to fileAsTicket(), which turns them into the
    // error toast's false.
    auto creating = tickets->createFromDebug(std::move(payloads));
    co_await std::move(creating);
}

const PageRegistration issueLogPage{
    {QStringLiteral("IssueLogScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/IssueLogScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         FeedbackTicketsNotifier* tickets = &c.read(feedbackTicketsProvider);
         // The model knows nothing of tickets and just calls this function. It captures the
         // notifier's pointer by value, so its copies work after the factory has returned, as long
         // as the notifier lives.
         return new IssueLogScreenModel(c, [tickets](QList<QJsonObject> payloads) {
             return fileIssueLogEntries(tickets, std::move(payloads));
         });
     }}};
}  // namespace
