#pragma once
// One conversation's messages for QML, newest first, following its chat
// controller by diff: a new message inserts one row, a receipt or reaction
// changes one row, so a list of thousands is never rebuilt. A row's bubble
// layout is worked out when the view first asks for it and kept for the few
// hundred rows asked for last: a layout is about as big as its message, and a
// scroll back through ten thousand messages kept every one of them.
#include "core/base/clock.h"
#include "core/base/keyed_list_model.h"
#include "core/chat/chat_controller.h"
#include "models/gallery_media_item.h"
#include "models/message.h"
#include "screens/chat/bubble_texts.h"
#include "screens/chat/message_bubble_layout.h"

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>

Q_MOC_INCLUDE(<QQuickItem>)
Q_MOC_INCLUDE("widgets/location/live_location_remaining.h")
class QQuickItem;
class LiveLocationRemaining;

struct DeletedChatMessageRow;

// A row carries its message's id, not the message: the message is the chat
// controller's, read through ChatMessageListModel::messageAt, so a history of
// thousands is held once.
struct ChatMessageRow {
    QString id;
    bool mine = false;
    // A newer message from someone else shows this one as read.
    bool impliedRead = false;
    // Moves on whenever the view must read the row again: its message
    // changed, or its bubble may lay out differently although the message
    // stayed (a neighbour changed, a new width).
    quint32 layoutStamp = 0;
    QString olderId = {};
    QString newerId = {};
    // The row as it was before its message became deleted (for the delete
    // transition); kept while the message stays deleted.
    std::shared_ptr<const DeletedChatMessageRow> beforeDelete = {};
    bool operator==(const ChatMessageRow&) const = default;
};

struct DeletedChatMessageRow {
    ChatMessageRow row;
    Message message;
    BubbleRowLayout layout;
};

class ChatMessageListModel : public KeyedListModel<ChatMessageRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY statusChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    // The width the rows are laid out in, and the window's (narrow screens
    // give link cards more room).
    Q_PROPERTY(double chatWidth READ chatWidth WRITE setChatWidth NOTIFY layoutInputsChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutInputsChanged)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY
                   layoutInputsChanged)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY layoutInputsChanged)
    Q_PROPERTY(bool imdbPreviews READ imdbPreviews NOTIFY layoutInputsChanged)
    Q_PROPERTY(bool youtubePreviews READ youtubePreviews NOTIFY layoutInputsChanged)
    Q_PROPERTY(bool linkPreviews READ linkPreviews NOTIFY layoutInputsChanged)
    Q_PROPERTY(bool instagramPreviews READ instagramPreviews NOTIFY layoutInputsChanged)
    Q_PROPERTY(bool tiktokPreviews READ tiktokPreviews NOTIFY layoutInputsChanged)
    Q_PROPERTY(BubbleTexts* texts READ texts CONSTANT)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SenderIdRole,
        TypeRole,
        TextRole,
        MineRole,
        PendingRole,
        FailedRole,
        DeletedRole,
        EditedRole,
        CreatedAtRole,
        DeliveredRole,
        ReadRole,
        ReplyPreviewRole,
        ReactionsRole,
        BubbleRole,
        MetaRole,
        ReplyRole,
        ReactionChipsRole,
        ContentRole,
        ForwardedRole,
        ImdbPreviewsRole,
        YoutubePreviewsRole,
        LinkPreviewsRole,
        ChatRole,
        BeforeDeleteRole,
    };
    Q_ENUM(Role)

    // What the bubble asks the chat screen to do with a message.
    enum class Action { Reply, Forward, Select, Save, Transcribe, Translate, Edit, Delete, Retry };
    Q_ENUM(Action)

    // How many bubble layouts the list keeps: several screens' worth of rows
    // and the rows the view keeps ready around them.
    static constexpr int kKeptLayouts = 300;

    ChatMessageListModel(ProviderContainer& container, QString conversationId,
                         QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_chat->state().loading; }
    bool loadingMore() const { return m_chat->state().loadingMore; }
    bool hasMore() const { return m_chat->state().hasMore; }
    ChatController& controller() const { return *m_chat; }
    // For the screen at rest, after a scroll through many pages.
    using KeyedListModel<ChatMessageRow>::compactRows;
    ProviderContainer& container() const { return m_container; }
    QString conversationId() const { return m_chat->conversationId(); }

    double chatWidth() const { return m_context.chatWidth; }
    void setChatWidth(double width);
    double screenWidth() const { return m_context.screenWidth; }
    void setScreenWidth(double width);
    double devicePixelRatio() const { return m_context.devicePixelRatio; }
    void setDevicePixelRatio(double ratio);
    bool animationsEnabled() const;
    bool imdbPreviews() const { return m_context.switches.imdb; }
    bool youtubePreviews() const { return m_context.switches.youtube; }
    bool linkPreviews() const { return m_context.switches.link; }
    bool instagramPreviews() const { return m_context.switches.instagram; }
    bool tiktokPreviews() const { return m_context.switches.tiktok; }
    BubbleTexts* texts() { return &m_texts; }

    // The message menu at `scenePoint` over the window of `context`.
    Q_INVOKABLE void openMenu(QQuickItem* context, const QString& messageId, QPointF scenePoint);
    // A reaction chip or the menu's reaction bar: "message:react" through the controller.
    Q_INVOKABLE void react(const QString& messageId, const QString& emoji);
    // A tap on a failed own message.
    Q_INVOKABLE void retry(const QString& messageId);
    Q_INVOKABLE void stopLiveLocation(const QString& messageId);
    // The ticking time-left line of a live share's bubble, following
    // `expiresAt` (invalid: none); owned by this model.
    Q_INVOKABLE LiveLocationRemaining* liveRemaining(const QString& messageId,
                                                     const QDateTime& expiresAt);
    Q_INVOKABLE void openFile(const QString& messageId);
    // A tap (or long press) on the quote in the row of `messageId`.
    Q_INVOKABLE void tapQuote(const QString& messageId, const QString& quotedId, bool longPress);
    Q_INVOKABLE void openLocation(const QString& messageId);
    // The loaded pictures and videos, oldest first, as the gallery shows them.
    GalleryMediaItems galleryItems() const;
    // The message's place in galleryItems(), or -1.
    int galleryIndexOf(const QString& messageId) const;
    // A tap on a picture or video: the gallery over the loaded media, at it.
    Q_INVOKABLE void openGallery(const QString& messageId);

    // The row's message, or nothing when the list does not hold it.
    std::optional<Message> messageById(const QString& id) const;
    // The message of row `i` (0 <= i < rowCount()).
    const Message& messageAt(int i) const;

signals:
    void statusChanged();
    void layoutInputsChanged();
    // The chat screen carries these out (reply, forward, ... retry).
    void actionRequested(const QString& messageId, ChatMessageListModel::Action action);
    void reactionFailed(const QString& messageId);
    void liveLocationStopRequested(const QString& sessionId);
    void fileOpenRequested(const QString& messageId);
    void quoteTapRequested(const QString& messageId, const QString& quotedId, bool longPress);
    void locationOpenRequested(const QString& messageId);

protected:
    QString keyOf(const ChatMessageRow& row) const override { return row.id; }

private:
    void rebuild();
    // True when `messages` only added older ones and their rows went in.
    bool appendOlder(const QList<Message>& oldMessages, const QList<Message>& messages);
    // The row of message `i` with its neighbours, not laid out yet.
    ChatMessageRow unlaidRow(const QList<Message>& messages, int i) const;
    BubbleRowLayout layOut(const QList<Message>& messages, int i, bool impliedRead) const;
    // The layout of row `i`: the kept one, or worked out now and kept.
    std::shared_ptr<const BubbleRowLayout> layoutAt(int i) const;
    // Where the message `id` is in m_builtMessages, while rows go in.
    int builtIndexOf(const QString& id) const;
    // Runs `apply` (rows going in) with the rows' old messages at hand.
    void applyReplacing(const QList<Message>& oldMessages, const std::function<void()>& apply);
    // A row as the last build made it: `row` at `index` of `messages`;
    // `messages` is null when that list no longer lays it out as it did (a
    // new context).
    struct Laid {
        const ChatMessageRow* row = nullptr;
        const QList<Message>* messages = nullptr;
        int index = -1;
        // The row's message is not the one it was built from.
        bool messageChanged = false;
    };
    // `row` (at `i` of `messages`) may lay out differently from `before`: it
    // keeps the stamp of `before` when its message and its layout came out
    // the same, and a kept layout is replaced by the new one.
    void relayOut(ChatMessageRow& row, const Laid& before, const QList<Message>& messages, int i);
    void keepLayout(const QString& id, std::shared_ptr<const BubbleRowLayout> layout) const;
    void refreshContext();
    // Moves the time texts on ("Now", "5m", the time of day, the weekday,
    // the date) for the rows whose text the passing time changed.
    void tickTimes();
    // `layout` is the row's, needed for the layout roles only.
    QVariant roleValue(const ChatMessageRow& row, const Message& m, int role,
                       const BubbleRowLayout* layout) const;
    QVariantMap rowMap(const DeletedChatMessageRow& deleted) const;

    ProviderContainer& m_container;
    FamilyRef<ChatController> m_chat;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    BubbleRowContext m_context;
    BubbleTexts m_texts;
    // Bumped by every change of what all rows are laid out with.
    int m_contextGeneration = 0;
    int m_builtGeneration = -1;
    // The messages the rows were last built from (shared with the controller's
    // state): at rest row i is message i.
    QList<Message> m_builtMessages;
    // While rows go in, where each message of m_builtMessages is (made when
    // first asked).
    mutable QHash<QString, int> m_applyingIndex;
    // While rows go in, the messages of the build they replace: a row may not
    // be the message its place holds yet.
    const QList<Message>* m_replacedMessages = nullptr;
    // The layouts the view asked for last, by message id, and the order they
    // were made in (the oldest goes first).
    mutable QHash<QString, std::shared_ptr<const BubbleRowLayout>> m_layouts;
    mutable std::deque<QString> m_layoutOrder;
    quint32 m_lastStamp = 0;
    Clock& m_clock;
    std::unique_ptr<AppTimer> m_timeTick;
    QDate m_tickDay;
    QHash<QString, LiveLocationRemaining*> m_liveRemaining;
};
