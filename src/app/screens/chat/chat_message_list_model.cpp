#include "screens/chat/chat_message_list_model.h"

#include "core/base/async.h"
#include "core/link_preview/link_preview_text.h"
#include "core/media/sent_media_local.h"
#include "core/people/users_notifier.h"
#include "core/prefs/chat_prefs.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "screens/media/media_gallery_screen.h"
#include "widgets/location/live_location_remaining.h"
#include "widgets/message_text/message_meta_row.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>
#include <QVariantList>

#include <utility>

namespace {

// How often the time texts are looked at, and how old a text can be and still
// change within the day ("59m" turns into the time of day).
constexpr int kTimeTickMs = 20'000;
constexpr qint64 kRecentSeconds = 61 * 60;

QVariantList linkPreviewsJson(const QList<LinkPreview>& list) {
    QVariantList out;
    for (const LinkPreview& p : list) {
        out.append(QVariantMap{{"url", p.url},
                               {"kind", p.kind},
                               {"title", p.title},
                               {"description", p.description.value_or(QString())},
                               {"imageUrl", p.imageUrl.value_or(QString())},
                               {"siteName", p.siteName.value_or(QString())},
                               {"author", p.author.value_or(QString())}});
    }
    return out;
}

QVariantList youtubePreviewsJson(const QList<YoutubePreview>& list) {
    QVariantList out;
    for (const YoutubePreview& p : list) {
        out.append(QVariantMap{{"videoId", p.videoId},
                               {"title", p.title},
                               {"thumbnail", p.thumbnail.value_or(QString())},
                               {"viewCount", p.viewCount.value_or(QString())},
                               {"likeCount", p.likeCount.value_or(QString())}});
    }
    return out;
}

QVariantList imdbPreviewsJson(const QList<ImdbPreview>& list) {
    QVariantList out;
    for (const ImdbPreview& p : list) {
        out.append(QVariantMap{{"imdbId", p.imdbId},
                               {"title", p.title},
                               {"year", p.year},
                               {"released", p.released},
                               {"runtime", p.runtime},
                               {"genre", p.genre},
                               {"actors", p.actors},
                               {"plot", p.plot},
                               {"country", p.country},
                               {"poster", p.poster.value_or(QString())},
                               {"imdbRating", p.imdbRating.value_or(QString())}});
    }
    return out;
}

// Runs one reaction; a failure is reported to the list, if it is still there.
QCoro::Task<void> sendReaction(FamilyRef<ChatController> chat, QPointer<ChatMessageListModel> model,
                               QString messageId, QString emoji) {
    try {
        auto reacting = chat->react(messageId, emoji);
        co_await std::move(reacting);
    } catch (const std::exception& e) {
        qWarning("Reaction failed: %s", e.what());
        if (model) emit model->reactionFailed(messageId);
    }
}

}  // namespace

ChatMessageListModel::ChatMessageListModel(ProviderContainer& container, QString conversationId,
                                           QObject* parent)
    : KeyedListModel<ChatMessageRow>(parent)
    , m_container(container)
    , m_chat(container.acquire(chatProvider, conversationId))
    , m_conversation(container.acquire(conversationByIdProvider, conversationId))
    , m_texts(container.read(appLocalizationsProvider))
    , m_clock(container.read(clockProvider).clock())
    , m_timeTick(m_clock.createTimer(this)) {
    m_chat->listen(this, [this](const ChatState&, const ChatState&) { rebuild(); });
    const auto relayout = [this](auto&&...) {
        refreshContext();
        rebuild();
    };
    m_conversation->listen(this, relayout);
    container.read(usersProvider).listen(this, relayout);
    container.read(sessionProvider).listen(this, relayout);
    container.read(imdbPreviewsEnabledProvider).listen(this, relayout);
    container.read(youtubePreviewsEnabledProvider).listen(this, relayout);
    container.read(linkPreviewsEnabledProvider).listen(this, relayout);
    container.read(instagramPreviewsEnabledProvider).listen(this, relayout);
    container.read(tiktokPreviewsEnabledProvider).listen(this, relayout);
    container.read(compactChatMediaThumbnailsProvider).listen(this, relayout);
    container.read(chatBubbleAnimationsEnabledProvider).listen(this, [this](auto&&...) {
        emit layoutInputsChanged();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        refreshContext();
        rebuild();
        // The meta row's words are read with its role.
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {MetaRole});
    });
    refreshContext();
    rebuild();
    m_tickDay = m_clock.now().toTimeZone(QTimeZone::systemTimeZone()).date();
    connect(m_timeTick.get(), &AppTimer::timeout, this, [this] { tickTimes(); });
    m_timeTick->start(kTimeTickMs);
}

void ChatMessageListModel::tickTimes() {
    const QDateTime now = m_clock.now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = now.toTimeZone(zone).date();
    // Rows laid out from now on show the time texts of this moment.
    m_context.now = now;
    m_context.timeZone = zone;
    // Within a day only texts under an hour old change; a new day changes
    // the time of day into a weekday and a weekday into a date.
    const bool newDay = today != m_tickDay;
    m_tickDay = today;
    if (newDay) {
        // Any row may change: every row is laid out again when next shown.
        m_layouts.clear();
        m_layoutOrder.clear();
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {MetaRole});
        return;
    }
    // Row by row in place: a copy of the whole list for the one text that
    // changed held thousands of rows twice, every minute. A recent row whose
    // layout is not kept may still show in a bubble: it reads the row again,
    // one run of such rows at a time.
    int unkeptFrom = -1;
    const auto flushUnkept = [&](int end) {
        if (unkeptFrom >= 0) emit dataChanged(index(unkeptFrom), index(end - 1), {MetaRole});
        unkeptFrom = -1;
    };
    for (int i = 0; i < rows().size(); ++i) {
        const ChatMessageRow& row = rows()[i];
        const Message& message = messageAt(i);
        const bool recent = message.createdAt.secsTo(now) <= kRecentSeconds;
        const auto kept = recent ? m_layouts.constFind(row.id) : m_layouts.constEnd();
        if (recent && kept == m_layouts.constEnd()) {
            if (unkeptFrom < 0) unkeptFrom = i;
            continue;
        }
        flushUnkept(i);
        if (!recent) continue;
        const BubbleRowLayout& layout = **kept;
        if (!layout.meta.showTime) continue;
        const QString text = bubbleTimeText(message.createdAt, now, zone, m_context);
        if (text == layout.timeText) continue;
        auto next = std::make_shared<BubbleRowLayout>(layout);
        next->timeText = text;
        m_layouts.insert(row.id, std::move(next));
        ChatMessageRow changed = row;
        changed.layoutStamp = ++m_lastStamp;
        replaceRow(i, std::move(changed));
    }
    flushUnkept(int(rows().size()));
}

void ChatMessageListModel::refreshContext() {
    const auto& me = m_container.read(sessionProvider).state().me;
    m_context.signedInUserId = me ? me->id : QString();
    m_context.switches.imdb = m_container.read(imdbPreviewsEnabledProvider).state();
    m_context.switches.youtube = m_container.read(youtubePreviewsEnabledProvider).state();
    m_context.switches.link = m_container.read(linkPreviewsEnabledProvider).state();
    m_context.switches.instagram = m_container.read(instagramPreviewsEnabledProvider).state();
    m_context.switches.tiktok = m_container.read(tiktokPreviewsEnabledProvider).state();
    m_context.compactThumbnails = m_container.read(compactChatMediaThumbnailsProvider).state();
    const auto& conversation = m_conversation->state();
    m_context.groupConversation = conversation && conversation->isGroup();
    UsersNotifier& users = m_container.read(usersProvider);
    m_context.userById = [&users](const QString& id) { return users.userById(id); };
    m_context.fallbackSenderName = m_texts.text(BubbleTextPairs::quotedFallback);
    m_context.localeName = m_texts.localeName();
    m_context.nowLabel = m_texts.text(BubbleTextPairs::now);
    // Users and texts are not compared; a change of either lays every row out again.
    m_context.now = QDateTime();
    m_context.timeZone = QTimeZone();
    ++m_contextGeneration;
    emit layoutInputsChanged();
}

void ChatMessageListModel::setChatWidth(double width) {
    if (width <= 0 || width == m_context.chatWidth) return;
    m_context.chatWidth = width;
    ++m_contextGeneration;
    rebuild();
    emit layoutInputsChanged();
}

void ChatMessageListModel::setScreenWidth(double width) {
    if (width <= 0 || width == m_context.screenWidth) return;
    m_context.screenWidth = width;
    ++m_contextGeneration;
    rebuild();
    emit layoutInputsChanged();
}

void ChatMessageListModel::setDevicePixelRatio(double ratio) {
    if (ratio <= 0 || ratio == m_context.devicePixelRatio) return;
    m_context.devicePixelRatio = ratio;
    ++m_contextGeneration;
    rebuild();
    emit layoutInputsChanged();
}

bool ChatMessageListModel::animationsEnabled() const {
    return m_container.read(chatBubbleAnimationsEnabledProvider).state();
}

void ChatMessageListModel::rebuild() {
    const QList<Message>& messages = m_chat->state().messages;
    // A change of the controller's state that left the messages as they were
    // (a page starting to load, the connection) changes no row: a list of
    // thousands is not walked for it.
    if (m_builtGeneration == m_contextGeneration && messages.size() == m_builtMessages.size() &&
        messages.constData() == m_builtMessages.constData()) {
        emit statusChanged();
        return;
    }
    const QList<Message> oldMessages = std::exchange(m_builtMessages, messages);
    m_applyingIndex.clear();
    const QList<ChatMessageRow>& old = rows();
    const bool sameContext = m_builtGeneration == m_contextGeneration;
    m_context.now = m_clock.now();
    m_context.timeZone = QTimeZone::systemTimeZone();
    if (sameContext && appendOlder(oldMessages, messages)) {
        emit statusChanged();
        return;
    }
    // The old rows are the old messages, one for one.
    Q_ASSERT(old.size() == oldMessages.size());
    QHash<QString, int> oldIndex;
    oldIndex.reserve(old.size());
    for (int i = 0; i < old.size(); ++i) oldIndex.insert(old[i].id, i);

    // Which messages are new or changed since the last build: their rows and
    // their neighbours' rows are laid out again, the rest keep their layout.
    const int n = int(messages.size());
    QList<int> previous(n, -1);
    QList<bool> changed(n, true);
    for (int i = 0; i < n; ++i) {
        const auto it = oldIndex.constFind(messages[i].id);
        if (it == oldIndex.constEnd()) continue;
        previous[i] = *it;
        changed[i] = !(oldMessages[*it] == messages[i]);
    }

    const QString& me = m_context.signedInUserId;
    QList<ChatMessageRow> next;
    next.reserve(n);
    bool newerFromOther = false;  // a non-deleted newer message from someone else
    for (int i = 0; i < n; ++i) {
        const Message& m = messages[i];
        const bool impliedRead = newerFromOther;
        if (!m.deleted && m.senderId != me) newerFromOther = true;

        ChatMessageRow row = unlaidRow(messages, i);
        row.impliedRead = impliedRead;
        const int p = previous[i];
        const bool reusable = sameContext && p >= 0 && !changed[i] &&
                              old[p].newerId == row.newerId && old[p].olderId == row.olderId &&
                              (i == 0 || !changed[i - 1]) && (i + 1 >= n || !changed[i + 1]) &&
                              old[p].impliedRead == impliedRead;
        if (p >= 0 && m.deleted) {
            if (old[p].beforeDelete) {
                row.beforeDelete = old[p].beforeDelete;
            } else if (!oldMessages[p].deleted) {
                const auto kept = m_layouts.constFind(m.id);
                BubbleRowLayout before = kept != m_layouts.constEnd()
                                             ? **kept
                                             : layOut(oldMessages, p, old[p].impliedRead);
                row.beforeDelete = std::make_shared<const DeletedChatMessageRow>(
                    DeletedChatMessageRow{old[p], oldMessages[p], std::move(before)});
            }
        }
        if (reusable) {
            row.layoutStamp = old[p].layoutStamp;
        } else {
            // A layout kept under this id belongs to another message's row
            // (a temporary id that came back) or to the row as it was.
            if (p < 0) m_layouts.remove(m.id);
            relayOut(row,
                     Laid{p >= 0 ? &old[p] : nullptr, sameContext ? &oldMessages : nullptr, p,
                          changed[i]},
                     messages, i);
        }
        next.append(std::move(row));
    }
    m_builtGeneration = m_contextGeneration;
    applyReplacing(oldMessages, [&] { applyRows(std::move(next)); });
    emit statusChanged();
}

void ChatMessageListModel::relayOut(ChatMessageRow& row, const Laid& before,
                                    const QList<Message>& messages, int i) {
    const auto kept = m_layouts.find(row.id);
    // Worked out now, so that a row whose layout came out the same is not
    // reported: a view would redraw it, and a change of one message would
    // touch its neighbours.
    bool sameLayout = false;
    if (kept != m_layouts.end()) {
        BubbleRowLayout layout = layOut(messages, i, row.impliedRead);
        sameLayout = before.row && layout == **kept;
        if (!sameLayout) *kept = std::make_shared<const BubbleRowLayout>(std::move(layout));
    } else if (before.row && !before.messageChanged && before.messages) {
        // Not kept (far from the screen): the row as it was is laid out too.
        // A new width or language lays every row out again and changes them
        // all anyway, so it never comes here. A changed message is reported
        // anyway, and laid out when next shown.
        sameLayout = layOut(messages, i, row.impliedRead) ==
                     layOut(*before.messages, before.index, before.row->impliedRead);
    }
    row.layoutStamp =
        sameLayout && !before.messageChanged ? before.row->layoutStamp : ++m_lastStamp;
}

void ChatMessageListModel::keepLayout(const QString& id,
                                      std::shared_ptr<const BubbleRowLayout> layout) const {
    m_layouts.insert(id, std::move(layout));
    m_layoutOrder.push_back(id);
    // The order can name ids whose layout went already (a new day, a row
    // gone): those are passed over.
    while (m_layouts.size() > kKeptLayouts && !m_layoutOrder.empty()) {
        m_layouts.remove(m_layoutOrder.front());
        m_layoutOrder.pop_front();
    }
    if (m_layoutOrder.size() > size_t(kKeptLayouts) * 4) {
        std::erase_if(m_layoutOrder,
                      [this](const QString& key) { return !m_layouts.contains(key); });
    }
}

std::shared_ptr<const BubbleRowLayout> ChatMessageListModel::layoutAt(int i) const {
    const ChatMessageRow& row = rows()[i];
    if (const auto kept = m_layouts.constFind(row.id); kept != m_layouts.constEnd()) return *kept;
    // Row i stands for message i of the last build, except while a build goes
    // in (a row may still be the one it replaces); then the row is laid out
    // from where its message is, and not kept.
    if (!m_replacedMessages && i < m_builtMessages.size() && m_builtMessages[i].id == row.id) {
        auto layout =
            std::make_shared<const BubbleRowLayout>(layOut(m_builtMessages, i, row.impliedRead));
        keepLayout(row.id, layout);
        return layout;
    }
    if (const int j = builtIndexOf(row.id); j >= 0)
        return std::make_shared<const BubbleRowLayout>(layOut(m_builtMessages, j, row.impliedRead));
    return std::make_shared<const BubbleRowLayout>(
        MessageBubbleLayout::compute(messageAt(i), nullptr, nullptr, row.impliedRead, m_context));
}

void ChatMessageListModel::applyReplacing(const QList<Message>& oldMessages,
                                          const std::function<void()>& apply) {
    m_replacedMessages = &oldMessages;
    apply();
    m_replacedMessages = nullptr;
    m_applyingIndex.clear();
}

int ChatMessageListModel::builtIndexOf(const QString& id) const {
    if (m_applyingIndex.isEmpty()) {
        m_applyingIndex.reserve(m_builtMessages.size());
        for (int j = 0; j < m_builtMessages.size(); ++j)
            m_applyingIndex.insert(m_builtMessages[j].id, j);
    }
    return m_applyingIndex.value(id, -1);
}

const Message& ChatMessageListModel::messageAt(int i) const {
    const QString& id = rows()[i].id;
    if (i < m_builtMessages.size() && m_builtMessages[i].id == id) return m_builtMessages[i];
    // While rows go in a row can be elsewhere in the new build, or only in
    // the old one (a row about to be removed, which a view may still read).
    if (const int j = builtIndexOf(id); j >= 0) return m_builtMessages[j];
    if (m_replacedMessages) {
        for (const Message& m : *m_replacedMessages)
            if (m.id == id) return m;
    }
    static const Message none;
    return none;
}

ChatMessageRow ChatMessageListModel::unlaidRow(const QList<Message>& messages, int i) const {
    const Message& m = messages[i];
    const QString& me = m_context.signedInUserId;
    ChatMessageRow row;
    row.id = m.id;
    row.mine = !me.isEmpty() && m.senderId == me;
    row.newerId = i > 0 ? messages[i - 1].id : QString();
    row.olderId = i + 1 < messages.size() ? messages[i + 1].id : QString();
    return row;
}

BubbleRowLayout ChatMessageListModel::layOut(const QList<Message>& messages, int i,
                                             bool impliedRead) const {
    const Message* newer = i > 0 ? &messages[i - 1] : nullptr;
    const Message* older = i + 1 < messages.size() ? &messages[i + 1] : nullptr;
    return MessageBubbleLayout::compute(messages[i], older, newer, impliedRead, m_context);
}

bool ChatMessageListModel::appendOlder(const QList<Message>& oldMessages,
                                       const QList<Message>& messages) {
    // A page of older history only adds rows at the oldest end. Rebuilding
    // every row for it copied the whole history once per page, which held
    // a scroll back through thousands of messages up for a frame at every
    // page; here only the old oldest row (it gains an older neighbour) and
    // the new rows are laid out.
    const QList<ChatMessageRow>& old = rows();
    const int kept = int(old.size());
    const int n = int(messages.size());
    if (kept == 0 || n <= kept) return false;
    for (int i = 0; i < kept; ++i)
        if (!(oldMessages[i] == messages[i])) return false;

    const QString& me = m_context.signedInUserId;
    bool newerFromOther = false;  // a non-deleted newer message from someone else
    for (int i = 0; i < kept - 1; ++i) {
        const Message& m = messages[i];
        if (!m.deleted && m.senderId != me) newerFromOther = true;
    }
    QList<ChatMessageRow> tail;
    tail.reserve(n - kept + 1);
    for (int i = kept - 1; i < n; ++i) {
        const Message& m = messages[i];
        const bool impliedRead = newerFromOther;
        if (!m.deleted && m.senderId != me) newerFromOther = true;
        ChatMessageRow row = unlaidRow(messages, i);
        row.impliedRead = impliedRead;
        if (i == kept - 1) {
            // It gains an older neighbour.
            row.beforeDelete = old[i].beforeDelete;
            relayOut(row, Laid{&old[i], &oldMessages, i, false}, messages, i);
        } else {
            m_layouts.remove(m.id);
            row.layoutStamp = ++m_lastStamp;
        }
        tail.append(std::move(row));
    }
    applyReplacing(oldMessages, [&] { applyTail(kept - 1, std::move(tail)); });
    return true;
}

std::optional<Message> ChatMessageListModel::messageById(const QString& id) const {
    for (int i = 0; i < rowCount(); ++i)
        if (rows()[i].id == id) return messageAt(i);
    return std::nullopt;
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool layoutRole = role == BubbleRole || role == MetaRole || role == ReplyRole ||
                            role == ReactionChipsRole || role == ContentRole;
    const auto layout = layoutRole ? layoutAt(index.row()) : nullptr;
    return roleValue(rows()[index.row()], messageAt(index.row()), role, layout.get());
}

QVariant ChatMessageListModel::roleValue(const ChatMessageRow& row, const Message& m, int role,
                                         const BubbleRowLayout* layout) const {
    switch (role) {
        case IdRole:
            return m.id;
        case SenderIdRole:
            return m.senderId;
        case TypeRole:
            return m.type;
        case Qt::DisplayRole:
        case TextRole:
            return m.text.value_or(QString());
        case MineRole:
            return row.mine;
        case PendingRole:
            return m.pending;
        case FailedRole:
            return m.failed;
        case DeletedRole:
            return m.deleted;
        case EditedRole:
            return m.editedAt.has_value();
        case CreatedAtRole:
            return m.createdAt;
        case DeliveredRole:
            return m.deliveredToOthers(m.senderId);
        case ReadRole:
            return m.readByOthers(m.senderId);
        case ReplyPreviewRole:
            return m.replyTo ? m.replyTo->preview : QString();
        case ReactionsRole: {
            QVariantList out;
            for (const Reaction& r : m.reactions) out.append(r.emoji);
            return out;
        }
        case BubbleRole:
            return MessageBubbleLayout::bubbleMap(*layout);
        case MetaRole: {
            QVariantMap meta = MessageBubbleLayout::metaMap(*layout);
            meta.insert(QStringLiteral("editedText"), m_texts.text(MetaRowTexts::edited));
            meta.insert(QStringLiteral("webSearchText"), m_texts.text(MetaRowTexts::searchingWeb));
            return meta;
        }
        case ReplyRole:
            return MessageBubbleLayout::replyMap(*layout);
        case ReactionChipsRole:
            return MessageBubbleLayout::reactionList(*layout);
        case ContentRole:
            return MessageBubbleLayout::contentMap(m, *layout);
        case ForwardedRole:
            return m.forwarded;
        case ImdbPreviewsRole:
            return imdbPreviewsJson(m.imdbPreviews);
        case YoutubePreviewsRole:
            return youtubePreviewsJson(m.youtubePreviews);
        case LinkPreviewsRole:
            return linkPreviewsJson(visibleStoredLinkPreviews(m, m_context.switches.instagram,
                                                              m_context.switches.link,
                                                              m_context.switches.tiktok));
        case ChatRole:
            return QVariant::fromValue(const_cast<ChatMessageListModel*>(this));
        case BeforeDeleteRole:
            return row.beforeDelete ? QVariant(rowMap(*row.beforeDelete)) : QVariant();
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const {
    return {{IdRole, "messageId"},
            {SenderIdRole, "senderId"},
            {TypeRole, "type"},
            {TextRole, "text"},
            {MineRole, "mine"},
            {PendingRole, "pending"},
            {FailedRole, "failed"},
            {DeletedRole, "deleted"},
            {EditedRole, "edited"},
            {CreatedAtRole, "createdAt"},
            {DeliveredRole, "delivered"},
            {ReadRole, "read"},
            {ReplyPreviewRole, "replyPreview"},
            {ReactionsRole, "reactions"},
            {BubbleRole, "bubble"},
            {MetaRole, "meta"},
            {ReplyRole, "reply"},
            {ReactionChipsRole, "reactionChips"},
            {ContentRole, "content"},
            {ForwardedRole, "forwarded"},
            {ImdbPreviewsRole, "imdbPreviews"},
            {YoutubePreviewsRole, "youtubePreviews"},
            {LinkPreviewsRole, "linkPreviews"},
            {ChatRole, "chat"},
            {BeforeDeleteRole, "beforeDelete"}};
}

void ChatMessageListModel::react(const QString& messageId, const QString& emoji) {
    fireAndForget(sendReaction(m_chat, this, messageId, emoji), QStringLiteral("bubble react"));
}

void ChatMessageListModel::retry(const QString& messageId) {
    const auto m = messageById(messageId);
    if (m && m->failed && m->senderId == m_context.signedInUserId)
        emit actionRequested(messageId, Action::Retry);
}

void ChatMessageListModel::stopLiveLocation(const QString& messageId) {
    const auto m = messageById(messageId);
    if (!m || !m->location) return;
    emit liveLocationStopRequested(m->location->sessionId.value_or(QString()));
}

LiveLocationRemaining* ChatMessageListModel::liveRemaining(const QString& messageId,
                                                           const QDateTime& expiresAt) {
    LiveLocationRemaining*& remaining = m_liveRemaining[messageId];
    if (!remaining) {
        remaining =
            new LiveLocationRemaining(m_clock, m_container.read(appLocalizationsProvider), this);
        // Handed to QML from a call: it stays this model's.
        QQmlEngine::setObjectOwnership(remaining, QQmlEngine::CppOwnership);
    }
    remaining->setExpiresAt(expiresAt.isValid() ? std::optional<QDateTime>(expiresAt)
                                                : std::nullopt);
    return remaining;
}

QVariantMap ChatMessageListModel::rowMap(const DeletedChatMessageRow& deleted) const {
    QVariantMap out;
    const QHash<int, QByteArray> names = roleNames();
    // The same values data() gives, for a row that is no longer in the list.
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it.key() == BeforeDeleteRole) continue;
        out.insert(QString::fromLatin1(it.value()),
                   roleValue(deleted.row, deleted.message, it.key(), &deleted.layout));
    }
    return out;
}

void ChatMessageListModel::openFile(const QString& messageId) {
    emit fileOpenRequested(messageId);
}

void ChatMessageListModel::tapQuote(const QString& messageId, const QString& quotedId,
                                    bool longPress) {
    emit quoteTapRequested(messageId, quotedId, longPress);
}

void ChatMessageListModel::openLocation(const QString& messageId) {
    emit locationOpenRequested(messageId);
}

GalleryMediaItems ChatMessageListModel::galleryItems() const {
    GalleryMediaItems out;
    const auto& sent = SentMediaLocalRegistry::instance();
    for (int i = rowCount() - 1; i >= 0; --i) {
        const Message& m = messageAt(i);
        if (m.deleted || !m.media) continue;
        if (m.type != QLatin1String("image") && m.type != QLatin1String("video")) continue;
        GalleryMediaItem item;
        item.messageId = m.id;
        item.type = m.type;
        item.media = *m.media;
        // A picture sent from this computer shows from its own file.
        if (m.type == QLatin1String("image")) item.localPath = sent.lookup(m.media->url, m.id);
        if (m.createdAt.isValid()) item.createdAt = m.createdAt;
        if (!m.senderId.isEmpty()) item.senderId = m.senderId;
        out.append(std::move(item));
    }
    return out;
}

int ChatMessageListModel::galleryIndexOf(const QString& messageId) const {
    const GalleryMediaItems items = galleryItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].messageId == messageId) return i;
    return -1;
}

void ChatMessageListModel::openGallery(const QString& messageId) {
    GalleryMediaItems items = galleryItems();
    int index = -1;
    for (int i = 0; i < items.size() && index < 0; ++i)
        if (items[i].messageId == messageId) index = i;
    if (index < 0) return;
    showChatMediaGallery(m_container.read(appNavigatorProvider), index, std::move(items),
                         conversationId());
}
