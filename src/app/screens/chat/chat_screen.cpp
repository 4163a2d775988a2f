#include "screens/chat/chat_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/heap_release.h"
#include "core/chat/chat_search.h"
#include "core/chat/contact_media.h"
#include "core/chat/contact_prefs.h"
#include "core/people/users_notifier.h"
#include "core/prefs/chat_prefs.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "core/shell/page_registry.h"
#include "core/shell/session_position.h"
#include "screens/chat/chat_attachment_open.h"
#include "screens/chat/chat_screen_rules.h"
#include "screens/chat/chat_screen_texts.h"
#include "services/location/live_location_service.h"
#include "services/notifications/notification_service.h"

#include <QJsonObject>

#include <algorithm>

namespace {
// Marks of messages that left the loaded list are dropped past this many.
constexpr int kEnterMarksKept = 200;
}  // namespace

ChatScreenModel::ChatScreenModel(ProviderContainer& container, QString conversationId,
                                 QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    Clock& clock = container.read(clockProvider).clock();
    m_dividerHideTimer = clock.createTimer(this);
    m_dividerHideTimer->setSingleShot(true);
    connect(m_dividerHideTimer.get(), &AppTimer::timeout, this, [this] {
        m_dividerId.reset();
        updateRowInputs();
        emit dividerChanged();
    });
    m_heapReleaseTimer = clock.createTimer(this);
    m_heapReleaseTimer->setSingleShot(true);
    connect(m_heapReleaseTimer.get(), &AppTimer::timeout, this, [this] {
        m_messages->compactRows();
        m_container.read(heapReleaseProvider).release();
    });
    m_floatingDateHideTimer = clock.createTimer(this);
    m_floatingDateHideTimer->setSingleShot(true);
    connect(m_floatingDateHideTimer.get(), &AppTimer::timeout, this, [this] {
        if (!m_floatingDateVisible) return;
        m_floatingDateVisible = false;
        emit floatingDateChanged();
    });
    m_highlightTimer = clock.createTimer(this);
    m_highlightTimer->setSingleShot(true);
    connect(m_highlightTimer.get(), &AppTimer::timeout, this, [this] {
        m_highlightedId.reset();
        updateRowInputs();
        emit highlightChanged();
    });
    m_revealTimer = clock.createTimer(this);
    m_revealTimer->setSingleShot(true);
    // A list that never answers (it went away) does not hold the jump.
    connect(m_revealTimer.get(), &AppTimer::timeout, this, [this] {
        if (!m_jumpInProgress) return;
        jumpFailedToast();
        endJump();
    });
    subscribeApp();
    ChatVisibility::foregroundConversationId = m_conversationId;
    attachConversation();
    m_composer = new ComposerModel(container, m_conversationId, this);
    m_composer->setLocationAction([this] {
        if (m_locationShare) m_locationShare->ask();
    });
    connect(this, &ChatScreenModel::replyRequested, m_composer, &ComposerModel::startReply);
    connect(this, &ChatScreenModel::editRequested, m_composer, &ComposerModel::startEdit);
    connect(m_composer, &ComposerModel::sent, this, [this] { scheduleScrollToBottom(true, 2); });
    m_voicePull = new VoiceRecordPullController(clock, this);
    m_voiceSheet = new VoiceRecordSheetModel(
        container, m_voicePull, [this] { return m_conversationId; },
        [this] { return m_composer->replyToId(); }, this);
    m_composer->setMicrophoneAction([this] {
        if (voiceAvailable()) m_voicePull->snapOpen();
    });
    m_composer->setMicrophoneShown(voiceAvailable());
    connect(this, &ChatScreenModel::conversationChanged, m_composer,
            [this] { m_composer->setMicrophoneShown(voiceAvailable()); });
    afterFrame([this] {
        dismissChatNotification();
        syncNewMessagesDivider();
        markReadSoon();
        syncRestoreConversation(m_conversationId);
    });
}

ChatScreenModel::~ChatScreenModel() {
    *m_alive = false;
    m_voicePull->dispose();
    m_dividerHideTimer->stop();
    m_floatingDateHideTimer->stop();
    m_highlightTimer->stop();
    m_revealTimer->stop();
    ChatVisibility::clearIfShowing(m_conversationId);
    // Leaving the chat while the app runs: a later start does not reopen it.
    if (!appIsClosing()) syncRestoreConversation(std::nullopt);
}

void ChatScreenModel::subscribeApp() {
    m_container.read(sessionProvider)
        .listen(this, [this](const SessionState&, const SessionState&) {
            if (!m_chat && m_container.read(sessionProvider).state().me && m_conversation &&
                m_conversation->state())
                activateChat();
            updateRowInputs();
        });
    m_container.read(conversationsProvider)
        .listen(this,
                [this](const ConversationsState&, const ConversationsState&) { checkGone(); });
    m_container.read(usersProvider).listen(this, [this](const auto&, const auto&) {
        emit conversationChanged();
    });
    m_container.read(windowFocusedProvider).listen(this, [this](const bool&, const bool& next) {
        onWindowFocus(next);
    });
    m_container.read(appLifecycleProvider)
        .listen(this,
                [this](const AppLifecycleState&, const AppLifecycleState&) { onLifecycle(); });
    m_container.read(isOfflineProvider).listen(this, [this](const bool&, const bool&) {
        emit offlineChanged();
    });
    m_container.read(chatBubbleAnimationsEnabledProvider)
        .listen(this, [this](const bool&, const bool&) {
            updateRowInputs();
            emit animationsOnChanged();
        });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        updateRowInputs();
        emit textsChanged();
        emit dividerChanged();
    });
}

void ChatScreenModel::attachConversation() {
    m_conversation = m_container.acquire(conversationByIdProvider, m_conversationId);
    m_conversation->listen(this, [this](const std::optional<Conversation>& previous,
                                        const std::optional<Conversation>& next) {
        if (!m_chat && next && m_container.read(sessionProvider).state().me) activateChat();
        emit conversationChanged();
        notifyContent();
        checkGone();
        // The conversation's unread count moves the divider after the frame.
        afterFrame([this, previous, next] { onConversation(previous, next); });
    });
    m_typing = m_container.acquire(typingForConversationProvider, m_conversationId);
    m_typing->listen(this, [this](const QSet<QString>&, const QSet<QString>&) {
        updateRowInputs();
        notifyContent();
    });
    m_hidden = m_container.read(contactPrefsProvider).hiddenMessageIds(m_conversationId);
    // Media removed from this device elsewhere (the contact page) disappears here too.
    connect(&m_container.read(hiddenMediaEventsProvider), &HiddenMediaEvents::hiddenMediaChanged,
            this, [this](const QString& conversationId) {
                if (conversationId != m_conversationId) return;
                m_hidden =
                    m_container.read(contactPrefsProvider).hiddenMessageIds(m_conversationId);
                updateRowInputs();
                notifyContent();
            });
    m_header = new ChatHeaderModel(m_container, m_conversationId, this);
    m_wallpaper = new ChatWallpaperModel(m_container, m_conversationId, this);
    m_notices = new ChatServerNoticesModel(m_container, m_conversationId, m_header, this);
    connect(m_header, &ChatHeaderModel::sharedMediaPicked, this,
            &ChatScreenModel::handleSharedMediaAction);
    m_pendingMediaAction = m_container.acquire(pendingSharedMediaActionProvider, m_conversationId);
    m_pendingMediaAction->listen(this, [this](const SharedMediaAction&, const SharedMediaAction&) {
        takePendingSharedMediaAction();
    });
    takePendingSharedMediaAction();
    if (m_container.read(sessionProvider).state().me && m_conversation->state()) activateChat();
    checkGone();
}

void ChatScreenModel::activateChat() {
    m_chat = m_container.acquire(chatProvider, m_conversationId);
    // Before the message list model listens: a new head is marked for its
    // enter animation before its row is inserted.
    m_chatConnections << m_chat->listen(
        this,
        [this](const ChatState& previous, const ChatState& next) { onChatState(previous, next); });
    m_chatConnections << connect(m_chat.get(), &ChatController::startedChanged, this, [this] {
        afterFrame([this] {
            if (!m_dividerId && m_unreadSnapshot > 0) syncNewMessagesDivider();
        });
    });
    m_messages = new ChatMessageListModel(m_container, m_conversationId, this);
    applyLayoutWidths();
    m_list = new ChatListModel(m_messages, this);
    Clock* clock = &m_container.read(clockProvider).clock();
    m_list->setNow([clock] { return clock->now(); });
    // A conversation whose history is already loaded counts as settled: the
    // next message that arrives animates in.
    if (!m_chat->state().loading) m_listSettled = true;
    attachChatParts();
    updateRowInputs();
    emit conversationChanged();
    notifyContent();
}

void ChatScreenModel::releaseChat() {
    for (const auto& c : m_chatConnections) disconnect(c);
    m_chatConnections.clear();
    delete m_actions;
    m_actions = nullptr;
    delete m_liveBanner;
    m_liveBanner = nullptr;
    delete m_locationShare;
    m_locationShare = nullptr;
    delete m_list;
    m_list = nullptr;
    delete m_messages;
    m_messages = nullptr;
    m_chat.reset();
}

void ChatScreenModel::setConversationId(const QString& id) {
    if (id == m_conversationId) return;
    // A different conversation in the same view: a fresh screen state.
    ChatVisibility::clearIfShowing(m_conversationId);
    releaseChat();
    delete m_header;
    m_header = nullptr;
    delete m_wallpaper;
    m_wallpaper = nullptr;
    delete m_notices;
    m_notices = nullptr;
    m_conversation.reset();
    m_typing.reset();
    m_conversationId = id;
    m_dividerHideTimer->stop();
    m_floatingDateHideTimer->stop();
    m_dividerId.reset();
    m_dividerVisible = false;
    m_unreadSnapshot = 0;
    m_listSettled = false;
    m_enterAnimationIds.clear();
    m_showScrollToLatest = false;
    m_floatingDateLabel.reset();
    m_floatingDateVisible = false;
    m_goneReported = false;
    m_pendingScrolls.clear();
    m_afterFrame.clear();
    m_revealTimer->stop();
    m_highlightTimer->stop();
    m_jumpInProgress = false;
    m_highlightedId.reset();
    m_replyPreview.clear();
    // A recording belongs to the conversation it was made in.
    m_voicePull->snapClose();
    ChatVisibility::foregroundConversationId = m_conversationId;
    attachConversation();
    m_composer->setConversationId(m_conversationId);
    dismissChatNotification();
    markReadSoon();
    emit conversationChanged();
    notifyContent();
    emit dividerChanged();
    emit scrollStateChanged();
    emit floatingDateChanged();
    emit jumpChanged();
    emit highlightChanged();
    emit replyPreviewChanged();
}

void ChatScreenModel::attachChatParts() {
    static_assert(int(ChatMessageListModel::Action::Retry) == ChatMessageActions::Retry &&
                  int(ChatMessageListModel::Action::Reply) == ChatMessageActions::Reply);
    m_actions = new ChatMessageActions(m_container, m_chat, this);
    connect(m_actions, &ChatMessageActions::replyRequested, this, &ChatScreenModel::replyRequested);
    connect(m_actions, &ChatMessageActions::editRequested, this, &ChatScreenModel::editRequested);
    connect(m_messages, &ChatMessageListModel::actionRequested, m_actions,
            [this](const QString& messageId, ChatMessageListModel::Action action) {
                m_actions->handle(messageId, int(action));
            });
    connect(m_messages, &ChatMessageListModel::fileOpenRequested, this, [this](const QString& id) {
        if (const auto message = m_messages->messageById(id))
            openChatFile(m_container, *message, QPointer<QObject>(this));
    });
    connect(m_messages, &ChatMessageListModel::locationOpenRequested, this,
            [this](const QString& id) {
                if (const auto message = m_messages->messageById(id))
                    openChatLocation(m_container, *message);
            });
    // The bubble's Stop ends the share, held on this device or not.
    connect(m_messages, &ChatMessageListModel::liveLocationStopRequested, this,
            [this](const QString& sessionId) {
                fireAndForget(m_container.read(liveLocationServiceProvider).stopSession(sessionId),
                              QStringLiteral("live share stop from a bubble"));
            });
    m_liveBanner = new LiveLocationBannerModel(
        m_container, *m_chat, [this](const QString& id) { scrollToMessage(id); }, this);
    m_locationShare = new ChatLocationShareModel(
        m_container, m_conversationId, [this] { m_composer->sendCurrentLocation(); }, this);
    connect(m_messages, &ChatMessageListModel::quoteTapRequested, this,
            [this](const QString&, const QString& quotedId, bool longPress) {
                onQuoteTap(quotedId, longPress);
            });
}

void ChatScreenModel::checkGone() {
    if (m_goneReported || m_conversationId.isEmpty()) return;
    const auto& list = m_container.read(conversationsProvider).state();
    if (list.isLoading() || !list.hasValue()) return;
    for (const Conversation& c : *list.value)
        if (c.id == m_conversationId) return;
    m_goneReported = true;
    // Not from inside the notifier's change: the view may delete this model.
    QMetaObject::invokeMethod(
        this, [this] { emit conversationGone(); }, Qt::QueuedConnection);
}

// ---- derived values ----

QString ChatScreenModel::myId() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

QSet<QString> ChatScreenModel::typingIds() const {
    if (!m_typing) return {};
    QSet<QString> ids = m_typing->state();
    ids.remove(myId());
    return ids;
}

bool ChatScreenModel::typingContinuesGroup() const {
    const QSet<QString> typing = typingIds();
    if (typing.isEmpty() || !m_chat) return false;
    const auto& messages = m_chat->state().messages;
    if (messages.isEmpty()) return false;
    const Message& newest = messages.first();
    return !m_hidden.contains(newest.id) && typing.contains(newest.senderId) &&
           chatrules::sameBubbleGroup(newest, &newest);
}

QString ChatScreenModel::title() const {
    const auto conversation = m_conversation ? m_conversation->state() : std::nullopt;
    const QString fallback = m_container.read(appLocalizationsProvider).text(ChatScreenTexts::chat);
    if (!conversation) return fallback;
    if (conversation->name && !conversation->name->trimmed().isEmpty()) return *conversation->name;
    const QString me = myId();
    const auto& users = m_container.read(usersProvider).state().value;
    for (const QString& member : conversation->members) {
        if (member == me) continue;
        if (const auto user = lookupAppUser(users, member)) return user->displayName;
    }
    return fallback;
}

bool ChatScreenModel::isGroup() const {
    const auto conversation = m_conversation ? m_conversation->state() : std::nullopt;
    return conversation && conversation->isGroup();
}

int ChatScreenModel::content() const {
    if (!m_chat || !m_conversation || !m_conversation->state() ||
        !m_container.read(sessionProvider).state().me)
        return Loader;
    const ChatState& s = m_chat->state();
    if (s.loading && s.messages.isEmpty()) return Loader;
    if (!s.messages.isEmpty() || !typingIds().isEmpty()) return List;
    return Empty;
}

bool ChatScreenModel::voiceAvailable() const {
    return !m_header || !m_header->isBotDirectChat();
}

bool ChatScreenModel::offline() const {
    return m_container.read(isOfflineProvider).state();
}

bool ChatScreenModel::animationsOn() const {
    return m_container.read(chatBubbleAnimationsEnabledProvider).state();
}

bool ChatScreenModel::appIsClosing() const {
    return m_container.read(appLifecycleProvider).closing();
}

qint64 ChatScreenModel::conversationUnread() const {
    const auto conversation = m_conversation ? m_conversation->state() : std::nullopt;
    return conversation ? conversation->unreadCount : 0;
}

bool ChatScreenModel::chatIsForeground() const {
    return ChatVisibility::isConversationForeground(
        m_conversationId, m_container.read(windowFocusedProvider).state());
}

void ChatScreenModel::updateRowInputs() {
    if (!m_list) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    ChatRowInputs in;
    in.myId = myId();
    in.isGroup = isGroup();
    in.hidden = m_hidden;
    in.typing = !typingIds().isEmpty();
    in.typingContinuesGroup = typingContinuesGroup();
    in.animationsOn = animationsOn();
    in.dividerAnchor = m_dividerId;
    in.enterAnimationIds = m_enterAnimationIds;
    in.highlightedId = m_highlightedId;
    in.localeName = l10n.texts().localeName();
    in.todayLabel = l10n.text(ChatScreenTexts::today);
    in.yesterdayLabel = l10n.text(ChatScreenTexts::yesterday);
    m_list->setInputs(std::move(in));
}

// ---- texts ----

QString ChatScreenModel::emptyTitle() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::emptyTitle);
}
QString ChatScreenModel::emptySubtitle() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::emptySubtitle);
}
QString ChatScreenModel::scrollToLatestText() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::scrollToLatest);
}
QString ChatScreenModel::newMessagesText() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::newMessages);
}
QString ChatScreenModel::jumpToUnreadText() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (m_unreadSnapshot == 1) return l10n.text(ChatScreenTexts::unreadOne);
    return l10n.text(ChatScreenTexts::unreadMany).arg(m_unreadSnapshot);
}
QString ChatScreenModel::backText() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::back);
}
QString ChatScreenModel::composerHint() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::composerHint);
}
QString ChatScreenModel::sendText() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::send);
}

void ChatScreenModel::notifyContent() {
    // Only real changes: the view's list loader reacts to this, and a state
    // change made while it applies one must not re-enter it.
    const int now = content();
    if (now == m_lastContent && m_listSettled == m_lastSettled) return;
    m_lastContent = now;
    m_lastSettled = m_listSettled;
    emit contentChanged();
}

// ---- frames ----

void ChatScreenModel::afterFrame(std::function<void()> step) {
    m_afterFrame.append(std::move(step));
    requestFrame();
}

void ChatScreenModel::requestFrame() {
    if (m_window) m_window->update();
    emit frameWanted();
}

void ChatScreenModel::followFrames(QQuickWindow* window) {
    if (!window || window == m_window) return;
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // Frames may be swapped on the render thread; the model runs on ours.
    connect(window, &QQuickWindow::frameSwapped, this, &ChatScreenModel::frameRendered,
            Qt::QueuedConnection);
    if (!m_afterFrame.isEmpty() || !m_pendingScrolls.isEmpty()) window->update();
}

void ChatScreenModel::frameRendered() {
    const auto steps = std::exchange(m_afterFrame, {});
    auto alive = m_alive;
    for (const auto& step : steps) {
        step();
        if (!*alive) return;
    }
    QList<PendingScroll> waiting;
    // A scroll to the newest end scheduled before a jump began would pull
    // the list away from the row the jump brings into view.
    if (m_jumpInProgress) m_pendingScrolls.clear();
    const auto due = std::exchange(m_pendingScrolls, {});
    for (PendingScroll scroll : due) {
        if (!m_hasScrollPosition) continue;
        if (scroll.frames < 2) {
            scrollToBottom(scroll.animated);
        } else {
            --scroll.frames;
            waiting.append(scroll);
        }
    }
    m_pendingScrolls.append(waiting);
    if (!m_pendingScrolls.isEmpty() || !m_afterFrame.isEmpty()) requestFrame();
}

// ---- chat state ----

void ChatScreenModel::onChatState(const ChatState& previous, const ChatState& next) {
    // Every page of older history copies the list and lays out rows that
    // scroll past and leave again: what they freed is handed back once the
    // reader has stopped paging.
    if (previous.loadingMore && !next.loadingMore &&
        next.messages.size() > previous.messages.size())
        m_heapReleaseTimer->start(kHeapReleaseDelayMs);
    if (m_listSettled && !(next.loading && next.messages.isEmpty()))
        trackBubbleEnterAnimations(previous.messages, next.messages);
    afterFrame([this, previous, next] {
        if (!m_dividerId && m_unreadSnapshot > 0 && !next.loading) syncNewMessagesDivider();
        handleMessageListUpdate(previous, next);
    });
    updateRowInputs();
    notifyContent();
}

void ChatScreenModel::handleMessageListUpdate(const ChatState& previous, const ChatState& next) {
    if (next.loading && next.messages.isEmpty()) return;
    const QString me = myId();
    const QList<Message>& before = previous.messages;
    const QList<Message>& after = next.messages;
    if (after.isEmpty()) return;
    if (previous.loading && !next.loading) {
        // The first page is in: shown at the newest end, nothing plays.
        m_listSettled = true;
        notifyContent();
        scheduleScrollToBottom(false);
        return;
    }
    if (!m_listSettled && !next.loading) {
        m_listSettled = true;
        notifyContent();
    } else if (m_listSettled) {
        trackBubbleEnterAnimations(before, after);
    }
    if (m_listSettled && !previous.loading) {
        const auto effects = chatrules::scanReactionEffects(before, after, m_reactionEffectKeys);
        if (effects.confetti) emit playConfetti();
        if (effects.hearts) emit playHearts();
    }
    if (me.isEmpty()) return;
    const Message& newest = after.first();
    if (chatrules::hasOwnHeadUpdate(before, after, me)) {
        maybeTriggerMessageEffects(newest);
        scheduleScrollToBottom(!newest.pending, newest.media ? 2 : 1);
        return;
    }
    if (chatrules::hasNewIncomingAtHead(before, after, me)) {
        maybeTriggerMessageEffects(newest);
        if (isNearBottom())
            scheduleScrollToBottom(true);
        else
            setShowScrollToLatest(true);
    }
}

void ChatScreenModel::trackBubbleEnterAnimations(const QList<Message>& previous,
                                                 const QList<Message>& next) {
    if (!chatrules::headEntersAnimated(previous, next, myId())) return;
    m_enterAnimationIds.insert(next.first().id);
    if (m_enterAnimationIds.size() > kEnterMarksKept) {
        QSet<QString> loaded;
        for (const Message& m : next) loaded.insert(m.id);
        m_enterAnimationIds.intersect(loaded);
    }
    updateRowInputs();
}

void ChatScreenModel::maybeTriggerMessageEffects(const Message& message) {
    if (chatrules::messageHasPartyFace(message) || chatrules::messageHasYay(message))
        playOncePerMessage(message.id, m_confettiPlayedIds, true);
    if (chatrules::messageHasHeart(message))
        playOncePerMessage(message.id, m_heartsPlayedIds, false);
}

void ChatScreenModel::playOncePerMessage(const QString& id, QSet<QString>& played, bool confetti) {
    if (played.contains(id)) return;
    played.insert(id);
    if (confetti)
        emit playConfetti();
    else
        emit playHearts();
}

// ---- conversation, focus, lifecycle ----

void ChatScreenModel::onConversation(const std::optional<Conversation>& previous,
                                     const std::optional<Conversation>& next) {
    const qint64 before = previous ? previous->unreadCount : 0;
    const qint64 after = next ? next->unreadCount : 0;
    if (before > 0 && after == 0) {
        m_unreadSnapshot = 0;
        hideNewMessagesDivider();
        emit dividerChanged();
        return;
    }
    if (after > 0 && !m_dividerId) {
        m_unreadSnapshot = int(after);
        syncNewMessagesDivider();
        emit dividerChanged();
    }
}

void ChatScreenModel::onWindowFocus(bool focused) {
    if (!focused) return;
    afterFrame([this] {
        syncNewMessagesDivider();
        if (chatIsForeground()) markReadSoon();
    });
}

void ChatScreenModel::onLifecycle() {
    switch (m_container.read(appLifecycleProvider).state()) {
        case AppLifecycleState::resumed:
            ChatVisibility::foregroundConversationId = m_conversationId;
            dismissChatNotification();
            markReadSoon();
            fireAndForget(m_container.read(sessionProvider).ensureRealtimeOnline(),
                          QStringLiteral("Chat resume: realtime"));
            if (m_chat)
                fireAndForget(m_chat->refreshLatest(), QStringLiteral("Chat resume: newest page"));
            break;
        case AppLifecycleState::paused:
        case AppLifecycleState::hidden:
            syncRestoreConversation(m_conversationId);
            ChatVisibility::clearIfShowing(m_conversationId);
            break;
        case AppLifecycleState::inactive:
        case AppLifecycleState::detached:
            break;
    }
}

void ChatScreenModel::syncRestoreConversation(std::optional<QString> conversationId) {
    const int tab = loadSavedSessionPosition().homeTab;
    const QStringList stack = m_container.read(appNavigationStackObserverProvider).stack();
    saveSessionPosition(conversationId, tab, stack);
}

void ChatScreenModel::dismissChatNotification() {
    fireAndForget(m_container.read(notificationServiceProvider)
                      .dismissConversationNotification(m_conversationId),
                  QStringLiteral("Chat notification dismiss"));
}

void ChatScreenModel::markReadSoon() {
    if (m_chat) m_chat->markRead();
}

// ---- the new-messages divider ----

void ChatScreenModel::syncNewMessagesDivider() {
    if (chatIsForeground()) {
        hideNewMessagesDivider();
        return;
    }
    int count = m_unreadSnapshot;
    if (count < 1) count = int(conversationUnread());
    if (count <= 0) {
        hideNewMessagesDivider();
        return;
    }
    const QString me = myId();
    if (me.isEmpty()) return;
    if (!m_chat || m_chat->state().messages.isEmpty()) {
        m_unreadSnapshot = count;
        emit dividerChanged();
        return;
    }
    m_unreadSnapshot = count;
    const QList<Message>& messages = m_chat->state().messages;
    // Before the first reload the list may hold only what arrived live while
    // the chat was closed, fewer than the unread ones: an anchor then would
    // sit below older unread messages and stay there. The reload decides.
    const auto incoming = std::count_if(messages.cbegin(), messages.cend(), [&](const Message& m) {
        return !m.deleted && m.senderId != me;
    });
    if (!m_chat->started() && incoming < count) {
        emit dividerChanged();
        return;
    }
    const auto anchor = chatrules::newMessagesAnchor(messages, count, me);
    if (anchor)
        showNewMessagesDivider(*anchor);
    else
        hideNewMessagesDivider();
    emit dividerChanged();
}

void ChatScreenModel::showNewMessagesDivider(const QString& messageId) {
    m_dividerHideTimer->stop();
    m_dividerId = messageId;
    m_dividerVisible = true;
    updateRowInputs();
    emit dividerChanged();
}

void ChatScreenModel::hideNewMessagesDivider() {
    m_dividerHideTimer->stop();
    if (!m_dividerVisible && !m_dividerId) return;
    if (m_dividerVisible) {
        // Folds away first; the anchor goes when the fold is over.
        m_dividerVisible = false;
        m_dividerHideTimer->start(kDividerFoldMs);
    } else {
        m_dividerId.reset();
        updateRowInputs();
    }
    emit dividerChanged();
}

// ---- scrolling ----

bool ChatScreenModel::isNearBottom() const {
    return !m_hasScrollPosition || m_offset <= kNearBottomPx;
}

void ChatScreenModel::setShowScrollToLatest(bool show) {
    if (show == m_showScrollToLatest) return;
    m_showScrollToLatest = show;
    emit scrollStateChanged();
    emit dividerChanged();
}

void ChatScreenModel::listScrolled(double offset, double maxOffset) {
    m_hasScrollPosition = true;
    m_offset = offset;
    m_maxOffset = maxOffset;
    setShowScrollToLatest(offset > kNearBottomPx);
    if (!m_jumpInProgress && m_chat && offset > maxOffset - kPagingMarginPx)
        fireAndForget(m_chat->loadMore(), QStringLiteral("Chat older page"));
    if (isNearBottom() && m_floatingDateVisible) {
        m_floatingDateHideTimer->stop();
        m_floatingDateVisible = false;
        m_floatingDateLabel.reset();
        emit floatingDateChanged();
    }
}

void ChatScreenModel::setLayoutWidths(double chatWidth, double screenWidth, double pixelRatio) {
    m_chatWidth = chatWidth;
    m_screenWidth = screenWidth;
    m_pixelRatio = pixelRatio;
    applyLayoutWidths();
}

void ChatScreenModel::applyLayoutWidths() {
    if (!m_messages) return;
    // The setters ignore values that are not positive or did not change.
    m_messages->setChatWidth(m_chatWidth);
    m_messages->setScreenWidth(m_screenWidth);
    m_messages->setDevicePixelRatio(m_pixelRatio);
}

void ChatScreenModel::listHidden() {
    m_hasScrollPosition = false;
    m_offset = 0;
    m_maxOffset = 0;
    setShowScrollToLatest(false);
}

void ChatScreenModel::listScrollMoved(double delta, int topIndex) {
    if (delta > 0.5 && !isNearBottom()) {
        m_floatingDateHideTimer->stop();
        if (!m_floatingDateVisible) {
            m_floatingDateVisible = true;
            emit floatingDateChanged();
        }
    }
    updateFloatingDateLabel(topIndex);
}

void ChatScreenModel::listScrollEnded(int topIndex) {
    updateFloatingDateLabel(topIndex);
    scheduleFloatingDateHide();
}

void ChatScreenModel::scheduleFloatingDateHide() {
    m_floatingDateHideTimer->stop();
    if (!isNearBottom()) m_floatingDateHideTimer->start(kFloatingDateHideMs);
}

void ChatScreenModel::updateFloatingDateLabel(int topIndex) {
    if (!m_hasScrollPosition || !m_list || !m_chat) return;
    const auto& messages = m_chat->state().messages;
    if (messages.isEmpty()) return;
    const auto& rows = m_list->messageRows();
    int mi = m_list->messageIndexOf(topIndex);
    if (mi < 0 && topIndex > 0) mi = int(rows.size()) - 1;   // the loading row, at the top
    if (mi < 0 && topIndex == 0 && !rows.isEmpty()) mi = 0;  // the typing row
    while (mi >= 0 && mi < rows.size() && m_hidden.contains(rows[mi].id)) ++mi;
    std::optional<QString> label;
    // The words the rows' chips use, made once per day (this runs every frame).
    if (mi >= 0 && mi < rows.size()) label = m_list->dayLabelOf(mi);
    if (label == m_floatingDateLabel) return;
    m_floatingDateLabel = label;
    emit floatingDateChanged();
}

void ChatScreenModel::scrollToBottom(bool animated) {
    if (!m_hasScrollPosition) return;
    emit scrollToBottomRequested(animated);
    setShowScrollToLatest(false);
}

void ChatScreenModel::scheduleScrollToBottom(bool animated, int frames) {
    if (m_jumpInProgress) return;
    m_pendingScrolls.append({animated, frames});
    requestFrame();
}

int ChatScreenModel::dividerRow() const {
    if (!m_list || !m_dividerId) return -1;
    return m_list->listIndexOf(*m_dividerId);
}

// ---- the placeholder composer ----

bool ChatScreenModel::send(const QString& text) {
    if (!m_chat || text.trimmed().isEmpty() || m_container.read(cannotSendProvider).state())
        return false;
    fireAndForget(
        [](FamilyRef<ChatController> chat, QJsonObject payload) -> QCoro::Task<void> {
            auto sending = chat->send(std::move(payload));
            co_await std::move(sending);
        }(m_chat, QJsonObject{{"type", "text"}, {"text", text}}),
        QStringLiteral("Chat send"));
    scheduleScrollToBottom(true, 2);
    return true;
}

bool ChatScreenModel::dropFiles(const QList<QUrl>& urls) {
    if (offline() || !m_composer->canSend()) return false;
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return false;
    m_composer->handleDesktopFileDrop(paths);
    return true;
}

UploadQueueViewModel* ChatScreenModel::uploads() const {
    return &m_container.read(uploadQueueViewModelProvider);
}

namespace {
const PageRegistration chatScreenPage{
    {QStringLiteral("ChatScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/chat/ChatScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new ChatScreenModel(c,
                                    page.args.value(QStringLiteral("conversationId")).toString());
     }}};
}  // namespace
