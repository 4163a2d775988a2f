/*
 * Decides what a tap on a person leads to and runs it as coroutines. handlePersonTap opens the
 * chat when local data allows it, else fetches the link state and branches into a chat, a toast or
 * a dialog. Dialogs go through deps.dialogs, which ConnectionRequestsModel implements: ask stores
 * the dialog for QML and waits for the signal that answer emits. The model also keeps the sheet of
 * open requests and starts its flows through runThenReport, so flowFinished follows success and
 * failure alike.
 */
#include "screens/people/connection_requests.h"

#include "core/base/async.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/conversations_notifier.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "screens/people/connection_texts.h"

#include <QCoro/QCoroSignal>

namespace {

QString text(ProviderContainer& c, const TextPair& pair) {
    return c.read(appLocalizationsProvider).text(pair);
}

// The arguments are taken by value because a coroutine can outlive its caller's variables; the
// copies stay in its frame across the wait. A failure becomes an error toast here, so callers need
// no handling of their own.
QCoro::Task<void> openChat(ConnectionFlowDeps deps, QPointer<QObject> context, QString userId,
                           std::function<void(const QString&)> onConversationOpened) {
    ProviderContainer& c = *deps.container;
    try {
        auto opening = c.read(conversationsProvider).openDirect(userId);
        const Conversation conversation = co_await std::move(opening);
        if (!context) co_return;
        // A given callback takes the conversation in place of a pushed screen. With neither
        // function set, nothing opens.
        if (onConversationOpened)
            onConversationOpened(conversation.id);
        else if (deps.openChatScreen)
            deps.openChatScreen(conversation.id);
    } catch (const std::exception& e) {
        if (context) c.read(appToastProvider).error(apiErrorMessage(e));
    }
}

QCoro::Task<void> sendConnectionRequest(ConnectionFlowDeps deps, QPointer<QObject> context,
                                        AppUser person) {
    ProviderContainer& c = *deps.container;
    try {
        auto requesting = c.read(connectionsProvider).requestConnection(person.id);
        co_await std::move(requesting);
        if (context)
            c.read(appToastProvider)
                .success(text(c, ConnectionTexts::requestSent).arg(person.displayName));
    } catch (const std::exception& e) {
        if (context) c.read(appToastProvider).error(apiErrorMessage(e));
    }
}

QCoro::Task<void> showRequestDialog(ConnectionFlowDeps deps, QPointer<QObject> context,
                                    AppUser person) {
    using namespace ConnectionTexts;
    ProviderContainer& c = *deps.container;
    ConnectionDialog dialog{ConnectionDialog::Kind::request,
                            person,
                            text(c, requestTitle),
                            text(c, requestBody).arg(person.displayName),
                            {{text(c, cancel), QStringLiteral("cancel")},
                             {text(c, sendRequest), QStringLiteral("send")}}};
    auto asking = deps.dialogs->ask(std::move(dialog));
    const std::optional<QString> answer = co_await std::move(asking);
    // A dismissed dialog gives no value, and an empty optional is unequal to "send", so closing
    // and Cancel both end here without a request.
    if (answer != QLatin1String("send") || !context) co_return;
    auto sending = sendConnectionRequest(deps, context, person);
    co_await std::move(sending);
}

// Accept shows a toast and opens the chat, decline shows a toast, and silent passes true to
// declineConnection and shows nothing. Dismissing makes no server call at all.
QCoro::Task<void> showIncomingDialog(ConnectionFlowDeps deps, QPointer<QObject> context,
                                     AppUser person, QString connectionId) {
    using namespace ConnectionTexts;
    ProviderContainer& c = *deps.container;
    ConnectionDialog dialog{ConnectionDialog::Kind::incoming,
                            person,
                            text(c, incomingTitle),
                            text(c, incomingBody).arg(person.displayName),
                            {{text(c, silentlyDecline), QStringLiteral("silent")},
                             {text(c, decline), QStringLiteral("decline")},
                             {text(c, accept), QStringLiteral("accept")}}};
    auto asking = deps.dialogs->ask(std::move(dialog));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!answer || !context) co_return;
    ConnectionsNotifier& connections = c.read(connectionsProvider);
    try {
        if (*answer == QLatin1String("accept")) {
            auto accepting = connections.acceptConnection(connectionId);
            co_await std::move(accepting);
            // The view may have closed during the call. The acceptance stands, but no toast or
            // chat may follow.
            if (!context) co_return;
            c.read(appToastProvider).success(text(c, connectedWith).arg(person.displayName));
            // Always its own screen here, whatever the tap came with.
            auto opening = openChat(deps, context, person.id, {});
            co_await std::move(opening);
        } else if (*answer == QLatin1String("decline")) {
            auto declining = connections.declineConnection(connectionId);
            co_await std::move(declining);
            if (!context) co_return;
            c.read(appToastProvider).show(text(c, declined));
        } else if (*answer == QLatin1String("silent")) {
            auto declining = connections.declineConnection(connectionId, true);
            co_await std::move(declining);
        }
    } catch (const std::exception& e) {
        if (context) c.read(appToastProvider).error(apiErrorMessage(e));
    }
}

// Dismissing gives false just as Cancel does. There is no context here: the caller checks it after
// the answer and before it sends.
QCoro::Task<bool> showDeclinedDialog(ConnectionFlowDeps deps, AppUser person) {
    using namespace ConnectionTexts;
    ProviderContainer& c = *deps.container;
    ConnectionDialog dialog{ConnectionDialog::Kind::declined,
                            person,
                            text(c, declined),
                            text(c, declinedBody).arg(person.displayName),
                            {{text(c, cancel), QStringLiteral("cancel")},
                             {text(c, requestAgain), QStringLiteral("again")}}};
    auto asking = deps.dialogs->ask(std::move(dialog));
    const std::optional<QString> answer = co_await std::move(asking);
    co_return answer == QLatin1String("again");
}

}  // namespace

QCoro::Task<void> handlePersonTap(ConnectionFlowDeps deps, QPointer<QObject> context,
                                  AppUser person,
                                  std::function<void(const QString&)> onConversationOpened) {
    ProviderContainer& c = *deps.container;
    const std::optional<AppUser> me = c.read(sessionProvider).state().me;
    if (!me) throw std::logic_error("a person was tapped without a signed-in user");
    // Without this, a tap on oneself would go on to the connection check and could end in an offer
    // to send oneself a request.
    if (person.id == me->id) co_return;
    ConnectionsNotifier& connections = c.read(connectionsProvider);
    // These cases need no server lookup. For example, two administrators without a connection go
    // straight to the chat, while an administrator and an ordinary user who are not connected go
    // on to linkStateWith.
    if (person.isBot || (me->isAdmin() && person.isAdmin()) ||
        connections.isConnectedWith(person.id)) {
        auto opening = openChat(deps, context, person.id, onConversationOpened);
        co_await std::move(opening);
        co_return;
    }
    // Declared outside the try so that the branches below can use it while the catch covers the
    // lookup alone.
    LinkState link;
    try {
        auto fetching = connections.linkStateWith(person.id);
        link = co_await std::move(fetching);
    } catch (const std::exception& e) {
        if (context) c.read(appToastProvider).error(apiErrorMessage(e));
        co_return;
    }
    if (!context) co_return;
    // The server may report a connection that the local check above did not find, so this is
    // tested before the statuses.
    if (link.connected) {
        auto opening = openChat(deps, context, person.id, onConversationOpened);
        co_await std::move(opening);
    } else if (link.status == QLatin1String("pending_incoming")) {
        // Accepting and declining both need this id, so the flow stops before it shows a dialog
        // whose buttons could not work. The exception goes to the awaiting caller, not to a toast.
        if (!link.connectionId)
            throw std::runtime_error("a pending request without a connection id");
        auto answering = showIncomingDialog(deps, context, person, *link.connectionId);
        co_await std::move(answering);
    } else if (link.status == QLatin1String("pending_outgoing")) {
        // A request is already waiting, so the tap repeats the sent message and makes no second
        // request.
        c.read(appToastProvider)
            .success(text(c, ConnectionTexts::requestSent).arg(person.displayName));
    } else if (link.status == QLatin1String("declined")) {
        auto asking = showDeclinedDialog(deps, person);
        const bool again = co_await std::move(asking);
        if (!again || !context) co_return;
        // The declined dialog has already asked the question, so the request goes out without
        // showRequestDialog.
        auto sending = sendConnectionRequest(deps, context, person);
        co_await std::move(sending);
    } else {
        // The fallback for every other status, an empty one included.
        auto asking = showRequestDialog(deps, context, person);
        co_await std::move(asking);
    }
}

// Once the acceptance is done, the ordinary tap flow decides what opens, by the same rules as a
// tap on that person. No callback is passed on, so a chat gets its own screen.
QCoro::Task<void> acceptFromSheet(ConnectionFlowDeps deps, QPointer<QObject> context,
                                  UserConnection connection) {
    auto accepting = deps.container->read(connectionsProvider).acceptConnection(connection.id);
    co_await std::move(accepting);
    if (!context) co_return;
    auto tapping = handlePersonTap(deps, context, connection.otherUser);
    co_await std::move(tapping);
}

QCoro::Task<void> declineFromSheet(ConnectionFlowDeps deps, QString connectionId, bool silent) {
    auto declining =
        deps.container->read(connectionsProvider).declineConnection(connectionId, silent);
    co_await std::move(declining);
}

// Gives the dialog's person and the sheet's rows one shape. The avatarUrl key is left out when
// there is no picture, so readers must allow for a missing key.
QVariantMap personToVariant(const AppUser& user) {
    QVariantMap map{{"id", user.id},
                    {"displayName", user.displayName},
                    {"isBot", user.isBot},
                    {"online", user.online}};
    if (user.avatarUrl) map.insert("avatarUrl", *user.avatarUrl);
    return map;
}

// ---- the QML side ----

namespace {

// Rethrows after the signal so that fireAndForget still receives the error. The model may be
// destroyed while the flow waits; the QPointer is then null and no signal is sent.
QCoro::Task<void> runThenReport(QCoro::Task<void> flow, QPointer<ConnectionRequestsModel> model) {
    try {
        co_await std::move(flow);
    } catch (...) {
        if (model) emit model->flowFinished();
        throw;
    }
    if (model) emit model->flowFinished();
}

}  // namespace

ConnectionRequestsModel::ConnectionRequestsModel(ProviderContainer& container,
                                                 std::function<void(const QString&)> openChatScreen,
                                                 QObject* parent)
    : QObject(parent), m_container(container), m_openChatScreen(std::move(openChatScreen)) {
    if (!m_openChatScreen) {
        ProviderContainer* c = &container;
        // Captures the container and not this, because copies of the function travel in the deps
        // of running flows and must not depend on the model.
        m_openChatScreen = [c](const QString& conversationId) {
            c->read(appNavigatorProvider)
                .pushPage(QStringLiteral("ChatScreen"),
                          {{QStringLiteral("conversationId"), conversationId}});
        };
    }
}

ConnectionRequestsModel::~ConnectionRequestsModel() {
    // A flow still waiting for the dialog ends as if it was dismissed.
    if (m_dialog) emit answered(QString());
}

// Flows get a raw pointer to this model as their dialogs, so after a wait they must check context
// before they call ask.
ConnectionFlowDeps ConnectionRequestsModel::deps() {
    return {&m_container, this, m_openChatScreen};
}

QCoro::Task<std::optional<QString>> ConnectionRequestsModel::ask(ConnectionDialog dialog) {
    if (m_dialog) {  // one dialog at a time
        m_dialog.reset();
        // Emitted before the wait below begins, so the empty answer ends only the older flow. For
        // example, an open request dialog for one person counts as dismissed and sends nothing
        // when a dialog for another replaces it.
        emit answered(QString());
    }
    m_dialog = std::move(dialog);
    emit dialogChanged();
    const QString value = co_await qCoro(this, &ConnectionRequestsModel::answered);
    // The signal carries a plain string in which empty means dismissed, so no action may have an
    // empty value.
    if (value.isEmpty()) co_return std::nullopt;
    co_return value;
}

QVariantMap ConnectionRequestsModel::dialogPerson() const {
    return m_dialog ? personToVariant(m_dialog->person) : QVariantMap();
}

QVariantList ConnectionRequestsModel::dialogActions() const {
    QVariantList out;
    if (!m_dialog) return out;
    for (const auto& [label, value] : m_dialog->actions)
        out.append(QVariantMap{{"text", label}, {"value", value}});
    return out;
}

QString ConnectionRequestsModel::label(const QString& key) const {
    using namespace ConnectionTexts;
    return QVariantMap{{"sheetHeader", text(m_container, sheetHeader)},
                       {"wantsToConnect", text(m_container, wantsToConnect)},
                       {"silentlyDecline", text(m_container, silentlyDecline)},
                       {"decline", text(m_container, decline)},
                       {"accept", text(m_container, accept)}}
        .value(key)
        .toString();
}

// An id that the user list does not hold starts no flow, so flowFinished is not emitted for it
// either.
void ConnectionRequestsModel::tapPerson(const QString& userId) {
    const std::optional<AppUser> person = m_container.read(usersProvider).userById(userId);
    if (!person) return;
    fireAndForget(runThenReport(handlePersonTap(deps(), QPointer<QObject>(this), *person),
                                QPointer<ConnectionRequestsModel>(this)),
                  QStringLiteral("person tap"));
}

void ConnectionRequestsModel::answer(const QString& value) {
    // The waiting flow resumes on a queued call, so the dialog is closed here:
    // a second answer before that call (the dialog's own "closed" after a
    // button) would queue a second resume into a finished awaiter.
    if (!m_dialog) return;
    // Cleared before the signals, so a call back into here during dialogChanged returns early and
    // the chosen value is still the one the flow receives.
    m_dialog.reset();
    emit dialogChanged();
    emit answered(value);
}

void ConnectionRequestsModel::openIncomingSheet() {
    // The sheet works on a copy taken here: the rows are for display, the connections for finding
    // the one that is answered. Later requests do not appear until the sheet is opened again.
    m_sheetConnections = m_container.read(connectionsProvider).incomingPending();
    if (m_sheetConnections.isEmpty()) return;
    m_sheetRows.clear();
    for (const UserConnection& c : std::as_const(m_sheetConnections))
        m_sheetRows.append(QVariantMap{{"connectionId", c.id},
                                       {"displayName", c.otherUser.displayName},
                                       {"person", personToVariant(c.otherUser)}});
    m_sheetOpen = true;
    emit sheetChanged();
}

void ConnectionRequestsModel::closeSheet() {
    if (!m_sheetOpen) return;
    m_sheetOpen = false;
    emit sheetChanged();
}

void ConnectionRequestsModel::answerFromSheet(const QString& connectionId, const QString& value) {
    const auto it = std::find_if(m_sheetConnections.begin(), m_sheetConnections.end(),
                                 [&](const UserConnection& c) { return c.id == connectionId; });
    if (it == m_sheetConnections.end()) return;
    // Copied before closeSheet, whose signal could lead a listener to open the sheet again and
    // replace the list behind the iterator.
    const UserConnection connection = *it;
    closeSheet();
    // QCoro tasks start running as soon as they are called, so the sheet has to be closed before
    // this. A value other than "accept" declines, with the silent flag true for "silent" and false
    // for "decline".
    QCoro::Task<void> flow =
        value == QLatin1String("accept")
            ? acceptFromSheet(deps(), QPointer<QObject>(this), connection)
            : declineFromSheet(deps(), connection.id, value == QLatin1String("silent"));
    fireAndForget(runThenReport(std::move(flow), QPointer<ConnectionRequestsModel>(this)),
                  QStringLiteral("connection request sheet"));
}
