/*
 * Shows one feedback ticket and carries out the actions on it, from resolving, reopening and
 * deleting to copying its text and opening its attachment. The load and the three server actions
 * run as free coroutines on the shared tickets notifier; they hold the model by QPointer and
 * report back through loadFinished() or actionFinished() if it still exists. The page's content
 * comes from an optional ticket plus a loading and a busy flag, and a single changed() tells the
 * page to read it all again. Getters may run before a ticket has arrived, so they must cope
 * without one.
 */
#include "screens/diagnostics/feedback_detail_screen.h"

#include "core/base/async.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "core/updates/app_version.h"
#include "screens/diagnostics/feedback_texts.h"
#include "screens/media/media_gallery_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

namespace {
const TextPair kFeedbackDetailTitle{"Ticket", "Jegy"};
const TextPair kFeedbackCopyText{"Copy text", "Sz\u00F6veg m\u00E1sol\u00E1sa"};
const TextPair kFeedbackResolveButton{"Mark resolved (%1)", "Megoldottnak jel\u00F6l\u00E9s (%1)"};
const TextPair kFeedbackResolveTitle{"Mark as resolved?", "Megoldottnak jel\u00F6l\u00F6d?"};
const TextPair kFeedbackResolveBody{"This ticket will be marked resolved in version %1.",
                                    "A jegy megoldott lesz ebben a verzi\u00F3ban: %1."};
const TextPair kFeedbackReopen{"Reopen ticket", "\u00DAjranyit\u00E1s"};
const TextPair kFeedbackDelete{"Delete ticket", "Jegy t\u00F6rl\u00E9se"};
const TextPair kFeedbackDeleteTitle{"Delete ticket?", "T\u00F6rl\u00F6d a jegyet?"};
const TextPair kFeedbackDeleteBody{
    "This permanently removes the ticket from the list. It will not be marked resolved.",
    "A jegy v\u00E9glegesen t\u00F6rl\u0151dik a list\u00E1b\u00F3l, megoldottnak nem "
    "jel\u00F6lj\u00FCk."};
}  // namespace

FeedbackDetailScreenModel::FeedbackDetailScreenModel(ProviderContainer& container, QString ticketId,
                                                     QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_l10n(container.read(appLocalizationsProvider))
    , m_ticketId(std::move(ticketId)) {
    // Texts are translated and isFounder() is worked out when read, so a change of language or
    // session only has to be passed on as changed().
    connect(&m_l10n, &NotifierBase::changed, this, &FeedbackDetailScreenModel::changed);
    connect(&container.read(sessionProvider), &NotifierBase::changed, this,
            &FeedbackDetailScreenModel::changed);
    load();
}

bool FeedbackDetailScreenModel::isFounder() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    // Without a signed-in user me is unset and the answer is false.
    return me && me->isFounder;
}

QString FeedbackDetailScreenModel::kindText() const {
    return m_l10n.text(isBug() ? kFeedbackKindBug : kFeedbackKindFeature);
}

QString FeedbackDetailScreenModel::statusText() const {
    return m_l10n.text(isOpen() ? kFeedbackStatusOpen : kFeedbackStatusResolved);
}

QString FeedbackDetailScreenModel::heading() const {
    return m_ticket ? m_ticket->listTitle() : QString();
}

QString FeedbackDetailScreenModel::byline() const {
    if (!m_ticket) return {};
    const QDateTime local = m_ticket->createdAt.toLocalTime();
    return m_ticket->authorName + QStringLiteral(" \u00B7 ") +
           QLocale().toString(local, QStringLiteral("MMM d, yyyy HH:mm"));
}

QString FeedbackDetailScreenModel::resolvedLine() const {
    return m_ticket ? feedbackResolvedLine(*m_ticket, m_l10n) : QString();
}

// A missing MIME type counts as a picture, so openAttachment() then uses the image viewer.
// hasMedia() has to come first, because the second operand dereferences the ticket and its media.
bool FeedbackDetailScreenModel::mediaIsVideo() const {
    return hasMedia() &&
           m_ticket->media->mimeType.value_or(QString()).startsWith(QLatin1String("video/"));
}

QString FeedbackDetailScreenModel::mediaReference() const {
    if (!hasMedia()) return {};
    const MediaInfo& media = *m_ticket->media;
    // A still wins for pictures and videos alike, and an empty thumbUrl counts as none.
    if (media.thumbUrl && !media.thumbUrl->isEmpty()) return *media.thumbUrl;
    // A video's own file is no picture: without a still it shows only its badge.
    return mediaIsVideo() ? QString() : media.url;
}

QVariantMap FeedbackDetailScreenModel::texts() const {
    return {{QStringLiteral("title"), m_l10n.text(kFeedbackDetailTitle)},
            {QStringLiteral("copy"), m_l10n.text(kFeedbackCopyText)},
            {QStringLiteral("loadFailed"), m_l10n.text(kFeedbackLoadFailed)},
            {QStringLiteral("resolveTitle"), m_l10n.text(kFeedbackResolveTitle)},
            {QStringLiteral("reopen"), m_l10n.text(kFeedbackReopen)},
            {QStringLiteral("delete"), m_l10n.text(kFeedbackDelete)},
            {QStringLiteral("deleteTitle"), m_l10n.text(kFeedbackDeleteTitle)},
            {QStringLiteral("deleteBody"), m_l10n.text(kFeedbackDeleteBody)},
            {QStringLiteral("cancel"), m_l10n.text(kFeedbackCancel)}};
}

// The model does not keep this label. The page hands it back to resolveButtonText(),
// resolveDialogBody() and resolve(), and must pass the same string to each for the version
// confirmed to be the version sent.
QString FeedbackDetailScreenModel::takeResolveVersion() const {
    return nextReleaseVersionLabel();
}

QString FeedbackDetailScreenModel::resolveButtonText(const QString& version) const {
    return m_l10n.text(kFeedbackResolveButton).arg(version);
}

QString FeedbackDetailScreenModel::resolveDialogBody(const QString& version) const {
    return m_l10n.text(kFeedbackResolveBody).arg(version);
}

namespace {
// The id and the QPointer are taken by value because the coroutine can outlive the call that
// started it. The notifier is a plain pointer and must stay valid until the request ends.
QCoro::Task<void> feedbackFetch(FeedbackTicketsNotifier* tickets, QString id,
                                QPointer<FeedbackDetailScreenModel> model) {
    std::optional<FeedbackTicket> found;
    try {
        auto fetching = tickets->fetchOne(id);
        FeedbackTicket ticket = co_await std::move(fetching);
        found = ticket;
    } catch (const std::exception& e) {
        qInfo() << "FeedbackDetailScreen load failed:" << e.what();
    }
    // Standing after the try block, this also runs when the fetch threw, so the loading flag is
    // cleared either way. The model may have been destroyed during the await, hence the test.
    if (model) model->loadFinished(found);
}

// `action` is "resolve", "reopen" or "delete".
QCoro::Task<void> feedbackAct(FeedbackTicketsNotifier* tickets, QString action, QString id,
                              QString version, QPointer<FeedbackDetailScreenModel> model) {
    std::optional<FeedbackTicket> answer;
    // A delete succeeds without bringing back a ticket, so an unset answer cannot serve as the
    // sign of failure.
    bool ok = false;
    try {
        if (action == QLatin1String("delete")) {
            auto removing = tickets->remove(id);
            co_await std::move(removing);
        } else if (action == QLatin1String("resolve")) {
            auto resolving = tickets->resolve(id, version);
            FeedbackTicket ticket = co_await std::move(resolving);
            answer = ticket;
        } else {
            auto reopening = tickets->reopen(id);
            FeedbackTicket ticket = co_await std::move(reopening);
            answer = ticket;
        }
        ok = true;
    } catch (const std::exception& e) {
        qInfo() << "FeedbackDetailScreen" << action << "failed:" << e.what();
    }
    if (model) model->actionFinished(action, ok, answer);
}
}  // namespace

void FeedbackDetailScreenModel::load() {
    // Set before the coroutine is started: a QCoro task begins to run at once, and a fetch that
    // ended without suspending would otherwise clear the flag before it was set.
    m_loading = true;
    emit changed();
    fireAndForget(
        feedbackFetch(&m_container.read(feedbackTicketsProvider), m_ticketId, QPointer(this)),
        QStringLiteral("feedback ticket"));
}

void FeedbackDetailScreenModel::loadFinished(std::optional<FeedbackTicket> ticket) {
    m_loading = false;
    // After a failed fetch a ticket already held stays; on a first load there is none, and the
    // page is left with neither a ticket nor a loading flag.
    if (ticket) m_ticket = std::move(ticket);
    emit changed();
}

void FeedbackDetailScreenModel::copyText() {
    // Only the body is copied, without heading or byline.
    if (m_ticket) QGuiApplication::clipboard()->setText(m_ticket->body);
}

void FeedbackDetailScreenModel::resolve(const QString& version) {
    // The busy flag is shared by resolve, reopen and delete, so a second tap or a different action
    // is ignored until actionFinished() lowers it.
    if (m_busy || !m_ticket) return;
    m_busy = true;
    emit changed();
    fireAndForget(feedbackAct(&m_container.read(feedbackTicketsProvider), QStringLiteral("resolve"),
                              m_ticket->id, version, QPointer(this)),
                  QStringLiteral("feedback resolve"));
}

void FeedbackDetailScreenModel::reopen() {
    if (m_busy || !m_ticket) return;
    m_busy = true;
    emit changed();
    // The empty version only fills the parameter; feedbackAct() reads it for "resolve" alone.
    fireAndForget(feedbackAct(&m_container.read(feedbackTicketsProvider), QStringLiteral("reopen"),
                              m_ticket->id, {}, QPointer(this)),
                  QStringLiteral("feedback reopen"));
}

void FeedbackDetailScreenModel::deleteTicket() {
    if (m_busy || !m_ticket) return;
    m_busy = true;
    emit changed();
    fireAndForget(feedbackAct(&m_container.read(feedbackTicketsProvider), QStringLiteral("delete"),
                              m_ticket->id, {}, QPointer(this)),
                  QStringLiteral("feedback delete"));
}

void FeedbackDetailScreenModel::actionFinished(const QString& action, bool ok,
                                               std::optional<FeedbackTicket> ticket) {
    m_busy = false;
    // A delete brings no ticket, so the old one stays readable until the page has closed.
    if (ok && ticket) m_ticket = std::move(ticket);
    emit changed();
    // On failure the page stays open with the ticket as it was and the busy flag down, so the
    // action can be tried again.
    if (!ok) {
        m_container.read(appToastProvider).error(m_l10n.text(kFeedbackSaveFailed));
        return;
    }
    // Resolving and deleting close the page; reopening stays to show the ticket.
    if (action != QLatin1String("reopen")) m_container.read(appNavigatorProvider).pop();
}

void FeedbackDetailScreenModel::openAttachment() {
    if (!hasMedia()) return;
    AppNavigator& navigator = m_container.read(appNavigatorProvider);
    // The same MIME test that picks the preview picks the viewer, so the two agree on what counts
    // as a video.
    if (mediaIsVideo())
        openVideoPlayer(navigator, *m_ticket->media);
    else
        openImageViewer(navigator, *m_ticket->media);
}

namespace {
const PageRegistration feedbackDetailPage{
    {QStringLiteral("FeedbackDetailScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/FeedbackDetailScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // The ticket id comes from the page's arguments; without that entry it is an empty
         // string, and the constructor's load() asks for just that.
         return new FeedbackDetailScreenModel(
             c, page.args.value(QStringLiteral("ticketId")).toString());
     }}};
}  // namespace
