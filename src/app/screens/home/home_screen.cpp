/*
 * Runs the home: it holds the chosen tab and the selection shown in the panel, and builds the
 * models of the home's parts as its children. Taps, the shell's back action, notifications and the
 * session restore all change the position through setPosition, which emits one signal; saving is
 * left to the callers. A selected conversation is checked against the conversation list and
 * dropped once a fresh list lacks it. Shell handlers are set one event loop turn after
 * construction, and coroutines copy what they need first because the model may be destroyed while
 * they wait.
 */
#include "screens/home/home_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/conversations_notifier.h"
#include "core/journal/journal_home_dismissed.h"
#include "core/location/kitten_daily_walk.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/home_shell.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/session_position.h"
#include "core/weather/deploy_warning.h"
#include "core/weather/morning_routine.h"
#include "screens/diagnostics/stats_screen.h"
#include "screens/home/home_cards.h"
#include "screens/home/home_texts.h"
#include "screens/home/home_ticket_card.h"
#include "screens/home/kitten_home_card.h"
#include "screens/home/windows_home_tab.h"
#include "screens/people/connection_requests.h"
#include "services/journal/journal_notifier.h"
#include "services/notifications/notification_service.h"
#include "widgets/home/desktop_left_rail_model.h"
#include "widgets/pet_health/kitten_weight_diff_card.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHome, "quillo.home")

namespace {
// Shared by all home models of the process, so a home built again later does not pull the user
// back to the saved position a second time.
bool g_sessionRestoreApplied = false;

// These panels share m_selectedId with real conversations. A new panel id must be added here and
// in panelKind, otherwise checkSelectionStillExists would look for it in the conversation list and
// close the panel.
bool isReservedPanelId(const QString& id) {
    return id == QLatin1String(HomeScreenModel::kMediaBankId) ||
           id == QLatin1String(HomeScreenModel::kNotesId) ||
           id == QLatin1String(HomeScreenModel::kBoardId);
}

bool listHolds(const QList<Conversation>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(),
                       [&id](const Conversation& c) { return c.id == id; });
}
}  // namespace

HomeScreenModel::HomeScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The callbacks below are handed to other objects, which could call them after this model is
    // gone; the guarded pointer then turns the call into a no-op.
    QPointer<HomeScreenModel> self(this);
    // The deploy warning listens from the first home on, so a chat opened
    // later already knows of a warning sent before it.
    container.read(deployWarningProvider);
    // The part models get this object as their parent, so Qt deletes them together with the home.
    m_rail = new DesktopLeftRailModel(container, this);
    m_tab = new WindowsHomeTabModel(container, this);
    m_cards = new HomeCardsModel(container, this);
    m_stats = new StatsScreenModel(container, true, this);
    m_ticket = new HomeUpcomingTicketCardModel(container, this);
    m_kittens = new KittenHomeCardModel(container, this);
    m_weightDiffs = new KittenWeightDiffCardModel(container, this);
    // The connection flow opens a person's chat in the panel, not as a page.
    m_connections = new ConnectionRequestsModel(
        container,
        [self](const QString& id) {
            if (self) self->selectConversation(id);
        },
        this);

    // panelTitle depends on the selection and on the language, so a switch announces the position
    // as well as the texts.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit positionChanged();
    });
    container.read(sessionProvider)
        .listen(this, [this](const SessionState& prev, const SessionState& next) {
            // Only signing in or out counts here; a change within the signed-in user's own data
            // does not emit.
            if (prev.me.has_value() != next.me.has_value()) emit signedInChanged();
        });
    // Each change of the list may have removed the open conversation, so the selection is tested
    // again every time.
    container.read(conversationsProvider)
        .listen(this, [this](const ConversationsState&, const ConversationsState&) {
            checkSelectionStillExists();
        });

    // The start-up work that can wait: the pets' daily walk and the persona's
    // morning request, 2 s after the home appears.
    m_startupWork = container.read(clockProvider).clock().createTimer(this);
    // Fires once per home model. The timer comes from the clock provider, so it follows whatever
    // clock the container supplies.
    m_startupWork->setSingleShot(true);
    connect(m_startupWork.get(), &AppTimer::timeout, this, [this] {
        // Both tasks get the container instead of the model, so they do not depend on the home
        // still being there when they finish.
        fireAndForget(refreshKittenDailyWalk(&m_container), QStringLiteral("kitten daily walk"));
        fireAndForget(maybeTriggerMorningRoutine(&m_container), QStringLiteral("morning routine"));
    });
    m_startupWork->start(kStartupWorkDelayMs);

    auto& notifications = container.read(notificationServiceProvider);
    notifications.bindConversationOpened([self](const QString& id) {
        if (self) self->onNotificationConversation(id);
    });
    notifications.bindKittenTrackingOpened([self] {
        if (self) self->onNotificationKittenTracking();
    });
    notifications.bindJournalTicketOpened([self](const QString& id) {
        if (self) self->onNotificationJournalTicket(id);
    });

    // Waits for the next turn of the event loop, after the constructor has returned. The restore
    // can emit restoreFinished straight away, and this gives the creator time to connect to it.
    // With this as the context, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] { registerWithShell(); });
}

HomeScreenModel::~HomeScreenModel() {
    *m_alive = false;
    // The notification handlers are bound in the constructor and are cleared in any case. The
    // shell handlers are cleared only if registerWithShell has run, so a home destroyed before
    // that does not remove handlers it never set.
    m_container.read(notificationServiceProvider).clearNavigationHandlers();
    if (m_registered) {
        m_container.read(homeShellProvider).clearHandler();
        m_container.read(sessionPositionSaverProvider).clear();
    }
}

void HomeScreenModel::registerWithShell() {
    QPointer<HomeScreenModel> self(this);
    // The answer tells the shell whether the home used up the back action; a model that is gone
    // answers false.
    m_container.read(homeShellProvider).setHandler([self] {
        return self ? self->handleShellBack() : false;
    });
    m_container.read(sessionPositionSaverProvider).registerSaver([self] {
        if (self) self->persistSessionPosition();
    });
    m_registered = true;
    fireAndForget(maybeRestoreSession(), QStringLiteral("session restore"));
}

bool HomeScreenModel::signedIn() const {
    return m_container.read(sessionProvider).state().me.has_value();
}

QVariant HomeScreenModel::selectedId() const {
    // Gives QML a real null when nothing is selected, where an invalid QVariant would be
    // undefined.
    return m_selectedId ? QVariant(*m_selectedId) : QVariant::fromValue(nullptr);
}

// An id that is none of the reserved ones counts as a chat, even if the conversation list does not
// hold it yet.
QString HomeScreenModel::panelKind() const {
    if (!m_selectedId) return QStringLiteral("empty");
    if (*m_selectedId == QLatin1String(kMediaBankId)) return QStringLiteral("mediabank");
    if (*m_selectedId == QLatin1String(kNotesId)) return QStringLiteral("notes");
    if (*m_selectedId == QLatin1String(kBoardId)) return QStringLiteral("board");
    return QStringLiteral("chat");
}

QString HomeScreenModel::homeTabText() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::homeTab);
}

QString HomeScreenModel::serverTabText() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::serverTab);
}

QString HomeScreenModel::panelTitle() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QString kind = panelKind();
    if (kind == QLatin1String("mediabank")) return l10n.text(HomeTexts::mediaBank);
    if (kind == QLatin1String("notes")) return l10n.text(HomeTexts::notes);
    if (kind == QLatin1String("board")) return l10n.text(HomeTexts::board);
    // A chat and the empty home get no title from here.
    return {};
}

QString HomeScreenModel::closeText() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::close);
}

QString HomeScreenModel::comingSoonText() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::comingSoon);
}

// Tab and selection change together before the one signal, so a listener never sees the new tab
// with the old selection. Setting the same position again emits nothing. Nothing is saved here
// either: a caller that wants the position kept calls persistSessionPosition afterwards.
void HomeScreenModel::setPosition(int tab, std::optional<QString> selected) {
    if (tab == m_homeTab && selected == m_selectedId) return;
    m_homeTab = tab;
    m_selectedId = std::move(selected);
    emit positionChanged();
}

void HomeScreenModel::dropFocusWhenShowingHome() {
    if (m_homeTab == 0 && !m_selectedId) emit dropFocus();
}

void HomeScreenModel::selectTab(int index) {
    // An index outside 0 to kMaxHomeTab is ignored, and the position stays as it was.
    if (index < 0 || index > kMaxHomeTab) return;
    // Tapping the home tab while the empty home is already showing changes nothing in setPosition,
    // so the focus has to be dropped here explicitly.
    if (index == 0 && m_homeTab == 0 && !m_selectedId) emit dropFocus();
    setPosition(index, m_selectedId);
    persistSessionPosition();
}

void HomeScreenModel::selectConversation(const QVariant& id) {
    // Null, undefined and an empty string all mean that nothing is selected, which closes the
    // panel.
    const QString text = id.isNull() ? QString() : id.toString();
    std::optional<QString> next;
    if (!text.isEmpty()) next = text;
    setPosition(m_homeTab, next);
    if (!next) dropFocusWhenShowingHome();
    persistSessionPosition();
    // Comes last because it may start a refresh that later clears the selection and saves once
    // more; the new position is already set and stored by then.
    checkSelectionStillExists();
}

// Goes back one step per call. With a chat open on tab 2, the first call closes the chat, the
// second moves to tab 0 and the third returns false, leaving the action to the shell.
bool HomeScreenModel::handleShellBack() {
    if (m_selectedId) {
        setPosition(m_homeTab, std::nullopt);
    } else if (m_homeTab == 0) {
        return false;
    } else {
        setPosition(0, m_selectedId);
    }
    persistSessionPosition();
    dropFocusWhenShowingHome();
    return true;
}

bool HomeScreenModel::isConversationSelection() const {
    return m_selectedId && !isReservedPanelId(*m_selectedId);
}

void HomeScreenModel::checkSelectionStillExists() {
    // The flag stops a loop: refreshing the list can change the provider's state, and its listener
    // calls this method again while the refresh is still running.
    if (!isConversationSelection() || m_confirmingSelection) return;
    auto& conversations = m_container.read(conversationsProvider);
    const ConversationsState& list = conversations.state();
    // Without a list there is nothing to judge by, so the selection stays.
    if (!list.value || listHolds(*list.value, *m_selectedId)) return;
    // The list at hand may be an old snapshot, or may not have caught up with
    // a conversation just made: only a list fresh from the server decides.
    m_confirmingSelection = true;
    const QString id = *m_selectedId;
    // The callback is tied to this object, so it does not run if the home is destroyed during the
    // refresh. The id is captured by value, as the selection may move on in the meantime.
    QCoro::connect(conversations.refreshList(), this, [this, id] {
        m_confirmingSelection = false;
        // The user picked something else while the refresh ran, and the check for that choice was
        // skipped because of the flag. It is made up for here, which works only because the flag
        // has been reset on the line before.
        if (m_selectedId != id) {
            checkSelectionStillExists();
            return;
        }
        const ConversationsState& fresh = m_container.read(conversationsProvider).state();
        // A refresh that leaves no list proves nothing, so the conversation stays open; only a
        // list that exists and lacks the id closes it.
        if (!fresh.value || listHolds(*fresh.value, id)) return;
        qCInfo(lcHome) << "the selected conversation is gone; showing the empty home";
        setPosition(m_homeTab, std::nullopt);
        dropFocusWhenShowingHome();
        persistSessionPosition();
    });
}

void HomeScreenModel::persistSessionPosition() const {
    // The open pages are saved with the tab and the selection, so the three describe the same
    // moment.
    const auto& routes = m_container.read(appNavigationStackObserverProvider);
    saveSessionPosition(m_selectedId, m_homeTab, routes.stack());
}

bool HomeScreenModel::sessionRestoreApplied() {
    return g_sessionRestoreApplied;
}

void HomeScreenModel::resetSessionRestoreForTest() {
    g_sessionRestoreApplied = false;
}

// Applies the saved tab and conversation at most once per process. The flag, the container and the
// guarded pointer are copied into the coroutine first, since after a co_await the model may be
// gone and its members can no longer be read.
QCoro::Task<void> HomeScreenModel::maybeRestoreSession() {
    std::shared_ptr<bool> alive = m_alive;
    ProviderContainer* container = &m_container;
    QPointer<HomeScreenModel> self(this);
    // Nothing to restore is also an end: restoreFinished is emitted at once, while the
    // process-wide flag is left as it is.
    if (g_sessionRestoreApplied || !container->read(openLastTabOnStartProvider).state()) {
        emit restoreFinished();
        co_return;
    }
    Clock& clock = container->read(clockProvider).clock();
    auto waiting = sleepFor(clock, kRestoreDelayMs);
    co_await std::move(waiting);
    // Both conditions can change during the delay: the home may have been closed, or another home
    // may have done the restore.
    if (!*alive || g_sessionRestoreApplied) co_return;
    const SessionPosition saved = loadSavedSessionPosition();
    // A stored tab outside the range is pulled to the nearest valid one, so -1 becomes 0.
    const int tab = std::clamp(saved.homeTab, 0, kMaxHomeTab);
    std::optional<QString> conversation = saved.conversationId;
    if (conversation) {
        auto& conversations = container->read(conversationsProvider);
        // Waits only for a first load. A list that is already there is used even while it reloads,
        // and a load that ends in an error leaves the loop without a value, which drops the
        // conversation below but still restores the tab.
        while (conversations.state().isLoading() && !conversations.state().value) {
            auto changed = qCoro(&conversations, &NotifierBase::changed);
            co_await std::move(changed);
            // Tested after every wake-up, before the loop condition is evaluated again, so a
            // closed home ends the restore at once.
            if (!*alive) co_return;
        }
        if (!*alive || g_sessionRestoreApplied) co_return;
        const ConversationsState& list = conversations.state();
        if (!list.value || !listHolds(*list.value, *conversation)) conversation.reset();
    }
    // Set before the position changes, so listeners of the signals below already see the restore
    // as applied.
    g_sessionRestoreApplied = true;
    qCInfo(lcHome) << "restored the home: tab" << tab << (conversation ? "with" : "without")
                   << "a conversation";
    // self is still valid: no co_await lies between the last check of the flag and this line. A
    // wait added in between would need a new check.
    self->setPosition(tab, conversation);
    emit self->restoreFinished();
}

void HomeScreenModel::popToHome() {
    m_container.read(appNavigatorProvider).popToHome();
}

void HomeScreenModel::onNotificationConversation(const QString& conversationId) {
    qCInfo(lcHome) << "a tapped notification opens a conversation";
    // Pages above the home are closed first, otherwise the chat would open in the panel behind
    // them.
    popToHome();
    setPosition(0, conversationId.isEmpty() ? std::nullopt : std::optional(conversationId));
    persistSessionPosition();
    // A conversation that is new to this device may be missing from the list at hand. The check
    // then refreshes the list and closes the panel only if the fresh one lacks it too.
    checkSelectionStillExists();
}

void HomeScreenModel::onNotificationJournalTicket(const QString& ticketLocalId) {
    popToHome();
    setPosition(0, std::nullopt);
    fireAndForget(openJournalTicket(ticketLocalId), QStringLiteral("journal ticket"));
}

// Takes the id by value, because the caller's reference may be gone after the first wait.
QCoro::Task<void> HomeScreenModel::openJournalTicket(QString ticketLocalId) {
    std::shared_ptr<bool> alive = m_alive;
    ProviderContainer* container = &m_container;
    auto& journal = container->read(journalProvider);
    // The journal is refreshed before the search, so a ticket that the local view does not hold
    // yet can be found.
    auto refreshing = journal.refresh();
    co_await std::move(refreshing);
    // The model may have been destroyed during the refresh; opening a page on behalf of a closed
    // home is skipped.
    if (!*alive) co_return;
    const JournalAsyncState& view = journal.state();
    if (!view.value) co_return;
    for (const JournalItem& item : view.value->items) {
        // The first item with the id is opened and the search ends. If none matches, the user
        // stays on the empty home that onNotificationJournalTicket has set.
        if (item.localId != ticketLocalId) continue;
        auto& navigator = container->read(appNavigatorProvider);
        auto opening =
            navigator.pushAppPage(AppPage{QStringLiteral("JournalTicketPreviewScreen"),
                                          {{QStringLiteral("ticketLocalId"), item.localId}}},
                                  std::nullopt, true);
        co_await std::move(opening);
        co_return;
    }
}

void HomeScreenModel::onNotificationKittenTracking() {
    popToHome();
    // Moves to the first tab but keeps the selection, unlike the other two notification handlers,
    // which replace it.
    setPosition(0, m_selectedId);
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenTrackingScreen"), {}},
              AppPage{QStringLiteral("HomeScreen"), {}});
}

void HomeScreenModel::tapPerson(const QString& userId) {
    // The connections model decides what a tap on a person leads to; if that is a chat, it comes
    // back through the callback given in the constructor and ends in selectConversation.
    m_connections->tapPerson(userId);
}

void HomeScreenModel::openNewGroup() {
    m_container.read(appNavigatorProvider).pushRoute(QStringLiteral("settings/new-group"));
}

namespace {
// Ties the page name to its QML file and model, so a page pushed as "HomeScreen" gets a new
// HomeScreenModel. The page's arguments are not used.
const PageRegistration homePage{
    {QStringLiteral("HomeScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/home/HomeScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new HomeScreenModel(c); }}};
}  // namespace
