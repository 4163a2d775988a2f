/*
 * Turns the visible conversations, the users' names and the local nicknames into the rows of the
 * chat list. Changes in these sources and in the session do not touch the rows directly: they
 * queue one rebuild for the next event-loop turn. The rebuild works out each title, reuses cached
 * rows for unchanged conversations and hands the full new list to applyRows. changedRoles then
 * tells which roles differ between two versions of a row.
 */
#include "screens/chat/conversation_list_model.h"

#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/formatting.h"

#include <QTimer>

ConversationListModel::ConversationListModel(ProviderContainer& container, QObject* parent)
    : KeyedListModel<ConversationRow>(parent)
    , m_container(container)
    , m_nicknames(container, this, [this] { scheduleRebuild(); }) {
    connect(&container.read(visibleChatsProvider), &NotifierBase::changed, this,
            [this] { scheduleRebuild(); });
    // Presence changes of people do not touch the chat list: only a change of
    // somebody's name does.
    connect(&container.read(usersProvider), &NotifierBase::changed, this, [this] {
        // Compares with the names the last rebuild used, so m_names must be updated there and
        // nowhere else.
        if (userNames() != m_names) scheduleRebuild();
    });
    // The signed-in user decides which member of a direct chat counts as the other one.
    connect(&container.read(sessionProvider), &NotifierBase::changed, this,
            [this] { scheduleRebuild(); });
    // Run directly, so that the rows are there as soon as the model is constructed.
    rebuild();
}

bool ConversationListModel::loading() const {
    return m_container.read(visibleChatsProvider).state().isLoading();
}

QString ConversationListModel::error() const {
    return m_container.read(visibleChatsProvider).state().error;
}

QHash<QString, QString> ConversationListModel::userNames() const {
    QHash<QString, QString> names;
    const UsersState& users = m_container.read(usersProvider).state();
    // Without a users list the map is empty, and direct chats fall back to the conversation's own
    // name unless there is a nickname.
    if (!users.value) return names;
    names.reserve(users.value->size());
    for (const AppUser& user : *users.value) names.insert(user.id, user.displayName);
    return names;
}

void ConversationListModel::scheduleRebuild() {
    // Several changes in one turn, such as new chats and new names together, lead to a single
    // rebuild.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving during it can queue another one.
        m_rebuildQueued = false;
        rebuild();
    });
}

void ConversationListModel::rebuild() {
    const ConversationsState& chats = m_container.read(visibleChatsProvider).state();
    const std::optional<AppUser> me = m_container.read(sessionProvider).state().me;
    // Time and zone are taken once, so that all rows formatted in this pass use the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();

    m_names = userNames();
    const QHash<QString, QString>& names = m_names;

    QList<ConversationRow> next;
    // Without a value the list becomes empty, while the cache is kept for when the conversations
    // return.
    if (chats.value) {
        next.reserve(chats.value->size());
        QHash<QString, Cached> cache;
        cache.reserve(chats.value->size());
        for (const Conversation& conv : *chats.value) {
            QString title = conv.name.value_or(QString());
            // A direct chat is named after the first member who is not the signed-in user. For
            // members [me, B] the title is B's nickname if it is not empty, else B's display name,
            // else the conversation's name. When nobody is signed in, the first member is taken.
            if (!conv.isGroup()) {
                for (const QString& member : conv.members) {
                    if (me && member == me->id) continue;
                    const std::optional<QString> nickname = m_nicknames.nickname(member);
                    title =
                        nickname && !nickname->isEmpty() ? *nickname : names.value(member, title);
                    break;
                }
            }
            auto hit = m_cache.constFind(conv.id);
            // The title is compared separately because a new nickname or display name changes it
            // while the conversation stays equal.
            if (hit != m_cache.constEnd() && hit->conversation == conv && hit->title == title) {
                next.append(hit->row);
                cache.insert(conv.id, *hit);
                continue;
            }
            ConversationRow row{
                .id = conv.id,
                .title = title,
                .isGroup = conv.isGroup(),
                .lastMessagePreview = conv.lastMessagePreview.value_or(QString()),
                .lastMessageTime = conv.lastMessageAt
                                       ? formatMessageTime(*conv.lastMessageAt, now, zone)
                                       : QString(),
                .unreadCount = conv.unreadCount,
                .e2eEnabled = conv.e2eEnabled,
                .memberCount = int(conv.members.size()),
            };
            next.append(row);
            cache.insert(conv.id, Cached{conv, title, row});
        }
        // Only conversations seen in this pass were copied over, so entries of those that left the
        // list are dropped here.
        m_cache = std::move(cache);
    }
    // Must come after the loop, which has by then asked for the nickname of each listed direct
    // partner.
    m_nicknames.releaseUnused();
    applyRows(std::move(next));
    // Emitted after the rows are applied and even if none changed, as loading or error may have
    // changed alone.
    emit statusChanged();
}

// The id is not compared because it is the row's key. A field added to ConversationRow needs its
// own line here, in data and in roleNames.
QList<int> ConversationListModel::changedRoles(const ConversationRow& a,
                                               const ConversationRow& b) const {
    QList<int> roles;
    if (a.title != b.title) roles << TitleRole;
    if (a.isGroup != b.isGroup) roles << IsGroupRole;
    if (a.lastMessagePreview != b.lastMessagePreview) roles << LastMessagePreviewRole;
    if (a.lastMessageTime != b.lastMessageTime) roles << LastMessageTimeRole;
    if (a.unreadCount != b.unreadCount) roles << UnreadCountRole;
    if (a.e2eEnabled != b.e2eEnabled) roles << E2eEnabledRole;
    if (a.memberCount != b.memberCount) roles << MemberCountRole;
    return roles;
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the current count because rows() must not be indexed past its
    // end.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ConversationRow& row = rows()[index.row()];
    switch (role) {
        case IdRole:
            return row.id;
        case Qt::DisplayRole:
        case TitleRole:
            return row.title;
        case IsGroupRole:
            return row.isGroup;
        case LastMessagePreviewRole:
            return row.lastMessagePreview;
        case LastMessageTimeRole:
            return row.lastMessageTime;
        case UnreadCountRole:
            return row.unreadCount;
        case E2eEnabledRole:
            return row.e2eEnabled;
        case MemberCountRole:
            return row.memberCount;
        default:
            return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const {
    return {{IdRole, "conversationId"},
            {TitleRole, "title"},
            {IsGroupRole, "isGroup"},
            {LastMessagePreviewRole, "lastMessagePreview"},
            {LastMessageTimeRole, "lastMessageTime"},
            {UnreadCountRole, "unreadCount"},
            {E2eEnabledRole, "e2eEnabled"},
            {MemberCountRole, "memberCount"}};
}
