/*
 * Shows the tickets held by the shared notifier as two lists, open and resolved. Whenever the
 * notifier changes, rebuild() splits and sorts its tickets and hands them to the two list models,
 * while status() tells the page whether to show them or a loading, error or empty view. Opening a
 * ticket or writing a new one goes through the navigator, and a submitted ticket triggers a
 * reload. Reloads don't return tickets here: they change the notifier, and that brings the flow
 * back to rebuild().
 */
#include "screens/diagnostics/feedback_screen.h"

#include "core/base/async.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/updates/app_version.h"
#include "screens/diagnostics/feedback_texts.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
const TextPair kFeedbackListTitle{"Bugs & feature requests",
                                  "Hib\u00E1k \u00E9s funkci\u00F3k\u00E9r\u00E9sek"};
const TextPair kFeedbackNewTicket{"New ticket", "\u00DAj jegy"};
const TextPair kFeedbackEmpty{
    "No tickets yet. Tap + to report a bug or request a feature.",
    "M\u00E9g nincs jegy. Nyomd a + gombot hiba vagy \u00F6tlet bek\u00FCld\u00E9s\u00E9hez."};
const TextPair kFeedbackOpenLabel{"Open", "Nyitott"};
const TextPair kFeedbackResolvedLabel{"Resolved (%1)", "Megoldva (%1)"};
const TextPair kFeedbackSummarizing{"Summarizing\u2026", "\u00D6sszefoglal\u00E1s\u2026"};
}  // namespace

QString feedbackResolvedLine(const FeedbackTicket& ticket, const LocalizationsNotifier& l10n) {
    // An open ticket gives no line even if a version is still set on it, and a resolved one
    // without a version gives none either.
    if (ticket.isOpen() || !ticket.resolvedBuildVersion) return {};
    return l10n.text(kFeedbackResolvedIn)
        .arg(formatResolvedVersionLabel(*ticket.resolvedBuildVersion));
}

QString feedbackShortTime(const QDateTime& time) {
    // Times are converted to the device's time zone first; month names follow Qt's default locale.
    return QLocale().toString(time.toLocalTime(), QStringLiteral("MMM d, HH:mm"));
}

int FeedbackTicketListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: Qt asks with a valid parent for the children of a row, and rows have none.
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant FeedbackTicketListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_tickets.size()) return {};
    const FeedbackTicket& t = m_tickets.at(index.row());
    switch (role) {
        case TicketIdRole:
            return t.id;
        case IsBugRole:
            return t.isBug();
        case IsOpenRole:
            return t.isOpen();
        case KindTextRole:
            // Translated on each read rather than stored, so after a language switch it is enough
            // to tell the views to read again.
            return m_l10n.text(t.isBug() ? kFeedbackKindBug : kFeedbackKindFeature);
        case StatusTextRole:
            return m_l10n.text(t.isOpen() ? kFeedbackStatusOpen : kFeedbackStatusResolved);
        case TitleRole:
            return t.listTitle();
        case AwaitsSummaryRole:
            return t.awaitsSummary();
        case AuthorRole:
            return t.authorName;
        case TimeTextRole:
            return feedbackShortTime(t.createdAt);
        case ResolvedLineRole:
            return feedbackResolvedLine(t, m_l10n);
        default:
            return {};
    }
}

QHash<int, QByteArray> FeedbackTicketListModel::roleNames() const {
    return {{TicketIdRole, "ticketId"},
            {IsBugRole, "isBug"},
            {IsOpenRole, "isOpen"},
            {KindTextRole, "kindText"},
            {StatusTextRole, "statusText"},
            {TitleRole, "title"},
            {AwaitsSummaryRole, "awaitsSummary"},
            {AuthorRole, "author"},
            {TimeTextRole, "timeText"},
            {ResolvedLineRole, "resolvedLine"}};
}

void FeedbackTicketListModel::setTickets(QList<FeedbackTicket> tickets) {
    // An unchanged list must not reset the model, because a reset makes the views drop their rows
    // and build them anew.
    if (tickets == m_tickets) return;
    beginResetModel();
    m_tickets = std::move(tickets);
    endResetModel();
}

void FeedbackTicketListModel::retranslate() {
    // With no roles named, dataChanged covers all of them. An empty list is skipped because it has
    // no first or last row to point at.
    if (!m_tickets.isEmpty()) emit dataChanged(index(0), index(int(m_tickets.size()) - 1));
}

FeedbackScreenModel::FeedbackScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_tickets(container.read(feedbackTicketsProvider))
    , m_l10n(container.read(appLocalizationsProvider))
    , m_open(m_l10n)
    , m_resolved(m_l10n) {
    connect(&m_tickets, &NotifierBase::changed, this, [this] { rebuild(); });
    // Both signals are needed: the plain texts notify through textsChanged(), but resolvedLabel,
    // which also depends on the count, notifies through changed().
    connect(&m_l10n, &NotifierBase::changed, this, [this] {
        m_open.retranslate();
        m_resolved.retranslate();
        emit textsChanged();
        emit changed();
    });
    // The notifier may already hold tickets from an earlier visit, and no change signal would come
    // for those.
    rebuild();
}

void FeedbackScreenModel::rebuild() {
    QList<FeedbackTicket> open;
    QList<FeedbackTicket> resolved;
    // With no value yet, as while first loading, an empty list stands in and both models end up
    // empty; status() then explains why.
    for (const FeedbackTicket& t : m_tickets.state().value.value_or(QList<FeedbackTicket>{}))
        (t.isOpen() ? open : resolved) << t;
    const auto newestFirst = [](const FeedbackTicket& a, const FeedbackTicket& b) {
        return a.createdAt > b.createdAt;
    };
    // Tickets with the same creation time keep the order the notifier had them in, so they don't
    // swap places between rebuilds.
    std::stable_sort(open.begin(), open.end(), newestFirst);
    std::stable_sort(resolved.begin(), resolved.end(), newestFirst);
    m_open.setTickets(std::move(open));
    m_resolved.setTickets(std::move(resolved));
    emit changed();
}

QString FeedbackScreenModel::status() const {
    const FeedbackTicketsState& s = m_tickets.state();
    // The value is checked before the error, so a state that holds both still shows its tickets
    // instead of the error view.
    if (s.hasValue()) return s.value->isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    return s.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString FeedbackScreenModel::title() const {
    return m_l10n.text(kFeedbackListTitle);
}
QString FeedbackScreenModel::newTicketText() const {
    return m_l10n.text(kFeedbackNewTicket);
}
QString FeedbackScreenModel::emptyText() const {
    return m_l10n.text(kFeedbackEmpty);
}
QString FeedbackScreenModel::errorText() const {
    return m_l10n.text(kFeedbackLoadFailed);
}
QString FeedbackScreenModel::openLabel() const {
    return m_l10n.text(kFeedbackOpenLabel);
}
QString FeedbackScreenModel::resolvedLabel() const {
    // Counts the rows of the resolved model, so with 3 of them the English label reads "Resolved
    // (3)".
    return m_l10n.text(kFeedbackResolvedLabel).arg(resolvedCount());
}
QString FeedbackScreenModel::summarizingText() const {
    return m_l10n.text(kFeedbackSummarizing);
}

void FeedbackScreenModel::toggleResolved() {
    m_resolvedExpanded = !m_resolvedExpanded;
    emit changed();
}

void FeedbackScreenModel::openTicket(const QString& id) {
    // The detail page gets the id alone, not the ticket.
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("FeedbackDetailScreen"), {{QStringLiteral("ticketId"), id}}});
}

namespace {
// The list outlives the page, so the reload needs nothing of the page.
QCoro::Task<void> feedbackNewThenReload(AppNavigator* navigator, FeedbackTicketsNotifier* tickets) {
    auto opening = navigator->pushAppPage(AppPage{QStringLiteral("FeedbackNewScreen"), {}});
    // Waits here for as long as the new ticket page stays open.
    const QVariant result = co_await std::move(opening);
    // A page closed without a submit gives another result, and the list is then left as it is.
    if (result != QVariant(true)) co_return;
    auto reloading = tickets->refresh();
    co_await std::move(reloading);
}
}  // namespace

void FeedbackScreenModel::newTicket() {
    fireAndForget(feedbackNewThenReload(&m_container.read(appNavigatorProvider), &m_tickets),
                  QStringLiteral("feedback new ticket"));
}

namespace {
// The notifier is used through a plain pointer and must outlive the reload, whereas the page may
// vanish meanwhile and is checked before the signal.
QCoro::Task<void> feedbackPullRefresh(FeedbackTicketsNotifier* tickets,
                                      QPointer<FeedbackScreenModel> model) {
    try {
        auto reloading = tickets->refresh();
        co_await std::move(reloading);
    } catch (const std::exception& e) {
        // A failed reload is logged and swallowed so that the signal below is still sent; without
        // it the page would never learn that its pull-to-refresh has ended.
        qInfo() << "FeedbackScreen reload failed:" << e.what();
    }
    if (model) emit model->refreshed();
}
}  // namespace

void FeedbackScreenModel::refresh() {
    fireAndForget(feedbackPullRefresh(&m_tickets, QPointer(this)),
                  QStringLiteral("feedback reload"));
}

namespace {
// FeedbackScreenModel takes no page arguments, so the factory ignores the AppPage.
const PageRegistration feedbackPage{
    {QStringLiteral("FeedbackScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/FeedbackScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new FeedbackScreenModel(c); }}};
}  // namespace
