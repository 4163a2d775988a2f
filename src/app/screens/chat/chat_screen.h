#pragma once
// The state and rules of the chat screen (ChatScreen.qml): the foreground
// conversation (this is the only writer of ChatVisibility's field), the
// reactions to the app's lifecycle, the window focus, the conversation and
// its chat state, the saved session position, the new-messages divider, the
// scroll decisions, enter-animation marks and the confetti and hearts with
// their once-only memory.
//
// The view reports its scrolling (`listScrolled`, `listScrollMoved`,
// `listScrollEnded`) and every frame it rendered (`frameRendered`); the
// model answers with `scrollToBottomRequested` after the frames it waited
// for, so tests drive scrolling by calling `frameRendered` themselves.
//
// A page gets the model from the navigator; an embedded chat (the desktop
// home's panel) makes its own through App.createPageModel("ChatScreen",
// owner, {conversationId}). When the conversation list has loaded without
// the conversation, `conversationGone` is emitted once: a page then pops
// itself, an embedded chat asks its container to close it.
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/shared_media_actions.h"
#include "core/people/typing_notifier.h"
#include "screens/chat/chat_header.h"
#include "screens/chat/chat_list_model.h"
#include "screens/chat/chat_location_share.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_message_list_model.h"
#include "screens/chat/chat_server_notices.h"
#include "screens/chat/chat_wallpaper_picker.h"
#include "screens/chat/live_location_banner.h"
#include "widgets/capture/voice_record_sheet.h"
#include "widgets/composer/composer_model.h"
#include "widgets/upload/upload_view_models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQuick/QQuickWindow>

#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class QQuickWindow;

class ChatScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator or App.createPageModel")
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY
                   conversationChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY conversationChanged)
    Q_PROPERTY(QString title READ title NOTIFY conversationChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY conversationChanged)
    Q_PROPERTY(ChatListModel* list READ list NOTIFY conversationChanged)
    Q_PROPERTY(ComposerModel* composer READ composer CONSTANT)
    // The voice sheet and its pull; not in a direct chat with a bot.
    Q_PROPERTY(VoiceRecordPullController* voicePull READ voicePull CONSTANT)
    Q_PROPERTY(VoiceRecordSheetModel* voiceSheet READ voiceSheet CONSTANT)
    Q_PROPERTY(bool voiceAvailable READ voiceAvailable NOTIFY conversationChanged)
    Q_PROPERTY(int content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool showScrollToLatest READ showScrollToLatest NOTIFY scrollStateChanged)
    Q_PROPERTY(bool showJumpToUnread READ showJumpToUnread NOTIFY dividerChanged)
    Q_PROPERTY(int unreadSnapshot READ unreadSnapshot NOTIFY dividerChanged)
    Q_PROPERTY(QString dividerMessageId READ dividerMessageId NOTIFY dividerChanged)
    Q_PROPERTY(bool dividerVisible READ dividerVisible NOTIFY dividerChanged)
    Q_PROPERTY(QString floatingDateLabel READ floatingDateLabel NOTIFY floatingDateChanged)
    Q_PROPERTY(bool floatingDateVisible READ floatingDateVisible NOTIFY floatingDateChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool animationsOn READ animationsOn NOTIFY animationsOnChanged)
    Q_PROPERTY(bool listSettled READ listSettled NOTIFY contentChanged)
    Q_PROPERTY(UploadQueueViewModel* uploads READ uploads CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY textsChanged)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString scrollToLatestText READ scrollToLatestText NOTIFY textsChanged)
    Q_PROPERTY(QString newMessagesText READ newMessagesText NOTIFY textsChanged)
    Q_PROPERTY(QString jumpToUnreadText READ jumpToUnreadText NOTIFY dividerChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY textsChanged)
    Q_PROPERTY(QString composerHint READ composerHint NOTIFY textsChanged)
    Q_PROPERTY(QString sendText READ sendText NOTIFY textsChanged)
    Q_PROPERTY(ChatHeaderModel* header READ header NOTIFY conversationChanged)
    // What is painted behind the messages.
    Q_PROPERTY(ChatWallpaperModel* wallpaper READ wallpaper NOTIFY conversationChanged)
    // The persona's activity banner and the server's deploy warning.
    Q_PROPERTY(ChatServerNoticesModel* notices READ notices NOTIFY conversationChanged)
    Q_PROPERTY(ChatMessageActions* actions READ actions NOTIFY conversationChanged)
    // The running live shares pinned under the header.
    Q_PROPERTY(LiveLocationBannerModel* liveBanner READ liveBanner NOTIFY conversationChanged)
    // The composer's Location action: the place now, or a live share.
    Q_PROPERTY(ChatLocationShareModel* locationShare READ locationShare NOTIFY conversationChanged)
    Q_PROPERTY(bool jumpInProgress READ jumpInProgress NOTIFY jumpChanged)
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageId NOTIFY highlightChanged)
    // The reply preview while it is open: {messageId, sender, text, thumbUrl,
    // type, icon, label}; empty when closed.
    Q_PROPERTY(QVariantMap replyPreview READ replyPreview NOTIFY replyPreviewChanged)
    Q_PROPERTY(QString goToMessageText READ goToMessageText NOTIFY textsChanged)

public:
    // What the message area shows.
    enum Content { Loader, List, Empty };
    Q_ENUM(Content)

    static constexpr double kNearBottomPx = 120;
    static constexpr double kPagingMarginPx = 400;
    static constexpr int kDividerFoldMs = 240;
    static constexpr int kFloatingDateHideMs = 900;
    // A jump pages at most this many times, highlights this long and gives
    // the list this long to bring the row into view.
    static constexpr int kJumpMaxPages = 30;
    static constexpr int kHighlightMs = 1400;
    static constexpr int kRevealWaitMs = 5000;
    static constexpr int kHeapReleaseDelayMs = 2000;

    ChatScreenModel(ProviderContainer& container, QString conversationId,
                    QObject* parent = nullptr);
    ~ChatScreenModel() override;

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString& id);
    bool ready() const { return static_cast<bool>(m_chat); }
    QString title() const;
    bool isGroup() const;
    ChatListModel* list() const { return m_list; }
    // The message rows under the list (what the bubbles report through).
    ChatMessageListModel* messages() const { return m_messages; }
    ComposerModel* composer() const { return m_composer; }
    VoiceRecordPullController* voicePull() const { return m_voicePull; }
    VoiceRecordSheetModel* voiceSheet() const { return m_voiceSheet; }
    bool voiceAvailable() const;
    int content() const;
    bool showScrollToLatest() const { return m_showScrollToLatest; }
    bool showJumpToUnread() const {
        return m_showScrollToLatest && m_dividerId && m_unreadSnapshot > 0;
    }
    int unreadSnapshot() const { return m_unreadSnapshot; }
    QString dividerMessageId() const { return m_dividerId.value_or(QString()); }
    bool dividerVisible() const { return m_dividerVisible; }
    QString floatingDateLabel() const { return m_floatingDateLabel.value_or(QString()); }
    bool floatingDateVisible() const { return m_floatingDateVisible; }
    bool offline() const;
    bool animationsOn() const;
    bool listSettled() const { return m_listSettled; }
    UploadQueueViewModel* uploads() const;
    QSet<QString> enterAnimationIds() const { return m_enterAnimationIds; }

    QString emptyTitle() const;
    QString emptySubtitle() const;
    QString scrollToLatestText() const;
    QString newMessagesText() const;
    QString jumpToUnreadText() const;
    QString backText() const;
    QString composerHint() const;
    QString sendText() const;
    QString goToMessageText() const;

    ChatHeaderModel* header() const { return m_header; }
    ChatWallpaperModel* wallpaper() const { return m_wallpaper; }
    ChatServerNoticesModel* notices() const { return m_notices; }
    ChatMessageActions* actions() const { return m_actions; }
    LiveLocationBannerModel* liveBanner() const { return m_liveBanner; }
    ChatLocationShareModel* locationShare() const { return m_locationShare; }
    bool jumpInProgress() const { return m_jumpInProgress; }
    QString highlightedMessageId() const { return m_highlightedId.value_or(QString()); }
    QVariantMap replyPreview() const { return m_replyPreview; }

    // ---- what the view reports ----
    // The window rendered a frame: scrolls and steps waiting for it run.
    Q_INVOKABLE void frameRendered();
    // The list's distance from its newest end and its largest distance.
    Q_INVOKABLE void listScrolled(double offset, double maxOffset);
    // A scroll step towards older messages is positive; `topIndex` is the
    // list row under the header (-1 when none).
    Q_INVOKABLE void listScrollMoved(double delta, int topIndex);
    Q_INVOKABLE void listScrollEnded(int topIndex);
    // Frames of this window count for `frameRendered`; the model asks it
    // for a frame when work waits for one.
    Q_INVOKABLE void followFrames(QQuickWindow* window);
    // The list item went (the empty state or the loader replaced it).
    Q_INVOKABLE void listHidden();
    // The width the rows are laid out in, the window's and its pixel ratio.
    // Given before the list shows, so its rows are laid out once at the
    // right width instead of again after their delegates were made.
    Q_INVOKABLE void setLayoutWidths(double chatWidth, double screenWidth, double pixelRatio);

    // ---- commands ----
    Q_INVOKABLE void scrollToBottom(bool animated = true);
    Q_INVOKABLE void scheduleScrollToBottom(bool animated, int frames = 1);
    // The jump-to-unread chip: the list row of the divider's message.
    Q_INVOKABLE int dividerRow() const;
    // The placeholder composer's send; false when nothing was sent.
    Q_INVOKABLE bool send(const QString& text);
    // Files dropped on the screen go to the composer one after another;
    // ignored while offline.
    Q_INVOKABLE bool dropFiles(const QList<QUrl>& urls);
    // The back request of a page; true when the model handled it (an open
    // selection ends first, then the composer closes its open panel).
    Q_INVOKABLE bool handleBack();

    // Brings a message into view: pages older history until it is loaded
    // (at most kJumpMaxPages pages), asks the list to show its row
    // (`revealRequested`) and highlights it. A second jump while one runs is
    // dropped; failures end in a toast.
    Q_INVOKABLE void scrollToMessage(const QString& messageId);
    // A reply picked in the shared-media grid: scroll to the message, then
    // the composer replies to it ("Couldn't find the original message" when
    // it is not in the chat or deleted).
    void handleSharedMediaAction(const QString& messageId);
    // A Reply chosen in a gallery opened from this chat's bubbles, parked
    // among the pending shared-media actions: taken (and removed) once.
    void takePendingSharedMediaAction();
    // The list's answer to `revealRequested`: the row of `messageId` is in
    // view (or could not be built).
    Q_INVOKABLE void revealAnswered(const QString& messageId, bool shown);
    // A long press on a quote: the preview of a loaded message, else the jump.
    Q_INVOKABLE void showReplyPreview(const QString& messageId);
    Q_INVOKABLE void closeReplyPreview();
    // The preview's "Go to message".
    Q_INVOKABLE void goToPreviewedMessage();
    // The header's search: the search page, then the jump to the picked hit.
    Q_INVOKABLE void openSearch();

signals:
    void conversationChanged();
    void contentChanged();
    void scrollStateChanged();
    void dividerChanged();
    void floatingDateChanged();
    void offlineChanged();
    void animationsOnChanged();
    void textsChanged();
    // The view scrolls to its newest end.
    void scrollToBottomRequested(bool animated);
    // The view should render a frame: work waits for one.
    void frameWanted();
    void playConfetti();
    void playHearts();
    // The conversation list has loaded without this conversation.
    void conversationGone();
    void jumpChanged();
    void highlightChanged();
    void replyPreviewChanged();
    // The list shows `row` (the row of `messageId`) and answers through
    // revealAnswered.
    void revealRequested(int row, const QString& messageId);
    // The message menu's reply and edit: the composer shows its banner.
    void replyRequested(const QString& messageId);
    void editRequested(const QString& messageId);

private:
    struct PendingScroll {
        bool animated = false;
        int frames = 1;
    };

    void subscribeApp();
    void attachConversation();
    void activateChat();
    void releaseChat();
    void checkGone();
    void afterFrame(std::function<void()> step);
    void requestFrame();
    void notifyContent();
    void updateRowInputs();
    void applyLayoutWidths();
    QString myId() const;
    QSet<QString> typingIds() const;
    bool typingContinuesGroup() const;
    bool chatIsForeground() const;
    bool appIsClosing() const;
    qint64 conversationUnread() const;

    void onChatState(const ChatState& previous, const ChatState& next);
    void handleMessageListUpdate(const ChatState& previous, const ChatState& next);
    void trackBubbleEnterAnimations(const QList<Message>& previous, const QList<Message>& next);
    void maybeTriggerMessageEffects(const Message& message);
    void playOncePerMessage(const QString& id, QSet<QString>& played, bool confetti);
    void onConversation(const std::optional<Conversation>& previous,
                        const std::optional<Conversation>& next);
    void onWindowFocus(bool focused);
    void onLifecycle();

    void syncNewMessagesDivider();
    void showNewMessagesDivider(const QString& messageId);
    void hideNewMessagesDivider();
    void updateFloatingDateLabel(int topIndex);
    void scheduleFloatingDateHide();
    bool isNearBottom() const;
    void setShowScrollToLatest(bool show);
    void syncRestoreConversation(std::optional<QString> conversationId);
    void dismissChatNotification();
    void markReadSoon();
    void attachChatParts();
    void onQuoteTap(const QString& quotedId, bool longPress);
    void pagedForJump(const QString& messageId, bool loaded);
    void endJump();
    void highlight(const QString& messageId);
    void jumpFailedToast();

    ProviderContainer& m_container;
    QString m_conversationId;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    FamilyRef<TypingForConversationNotifier> m_typing;
    FamilyRef<ChatController> m_chat;
    FamilyRef<PendingSharedMediaActionNotifier> m_pendingMediaAction;
    ChatMessageListModel* m_messages = nullptr;
    ChatListModel* m_list = nullptr;
    ComposerModel* m_composer = nullptr;
    VoiceRecordPullController* m_voicePull = nullptr;
    VoiceRecordSheetModel* m_voiceSheet = nullptr;
    QList<QMetaObject::Connection> m_chatConnections;

    bool m_hasScrollPosition = false;
    double m_offset = 0;
    double m_maxOffset = 0;
    bool m_showScrollToLatest = false;
    std::optional<QString> m_dividerId;
    bool m_dividerVisible = false;
    std::unique_ptr<AppTimer> m_dividerHideTimer;
    int m_unreadSnapshot = 0;
    bool m_jumpInProgress = false;
    QString m_jumpTarget;
    std::optional<QString> m_highlightedId;
    std::unique_ptr<AppTimer> m_highlightTimer;
    std::unique_ptr<AppTimer> m_revealTimer;
    QVariantMap m_replyPreview;
    ChatHeaderModel* m_header = nullptr;
    ChatWallpaperModel* m_wallpaper = nullptr;
    ChatServerNoticesModel* m_notices = nullptr;
    ChatMessageActions* m_actions = nullptr;
    LiveLocationBannerModel* m_liveBanner = nullptr;
    ChatLocationShareModel* m_locationShare = nullptr;
    bool m_listSettled = false;
    QSet<QString> m_enterAnimationIds;
    std::optional<QString> m_floatingDateLabel;
    bool m_floatingDateVisible = false;
    std::unique_ptr<AppTimer> m_floatingDateHideTimer;
    // Once pages of history have stopped coming for a while, the memory
    // their passing freed goes back to the system.
    std::unique_ptr<AppTimer> m_heapReleaseTimer;
    QSet<QString> m_confettiPlayedIds;
    QSet<QString> m_heartsPlayedIds;
    QSet<QString> m_reactionEffectKeys;
    QSet<QString> m_hidden;

    QList<PendingScroll> m_pendingScrolls;
    QList<std::function<void()>> m_afterFrame;
    bool m_goneReported = false;
    int m_lastContent = -1;
    bool m_lastSettled = false;
    QPointer<QQuickWindow> m_window;
    double m_chatWidth = 0;
    double m_screenWidth = 0;
    double m_pixelRatio = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
