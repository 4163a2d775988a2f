#include "widgets/home/chat_avatar_rail_model.h"

#include "core/base/async.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"

#include <QHash>
#include <QTimer>

namespace {
const TextPair kRailGroup{"Group", "Csoport"};
const TextPair kRailRetry{"Retry", "Újra"};

ChatRailRow railRow(const QString& id, ChatRailRow::Kind kind) {
    ChatRailRow row;
    row.id = id;
    row.kind = kind;
    return row;
}

QString kindName(ChatRailRow::Kind kind) {
    switch (kind) {
        case ChatRailRow::Kind::mediaBank:
            return QStringLiteral("mediabank");
        case ChatRailRow::Kind::board:
            return QStringLiteral("board");
        case ChatRailRow::Kind::notes:
            return QStringLiteral("notes");
        case ChatRailRow::Kind::divider:
            return QStringLiteral("divider");
        case ChatRailRow::Kind::direct:
            return QStringLiteral("direct");
        case ChatRailRow::Kind::group:
            return QStringLiteral("group");
    }
    return {};
}
}  // namespace

QString railBadgeText(qint64 count) {
    if (count < 1) return {};
    if (count > 99) return QStringLiteral("99+");
    return QString::number(count);
}

ChatAvatarRailModel::ChatAvatarRailModel(ProviderContainer& container, QObject* parent)
    : KeyedListModel<ChatRailRow>(parent), m_container(container) {
    for (NotifierBase* source : std::initializer_list<NotifierBase*>{
             &container.read(visibleChatsProvider), &container.read(usersProvider),
             &container.read(sessionProvider), &container.read(connectionsProvider)}) {
        connect(source, &NotifierBase::changed, this, [this] { scheduleRebuild(); });
    }
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        scheduleRebuild();  // nameless groups are named in the language
    });
    rebuild();
}

QString ChatAvatarRailModel::retryText() const {
    return m_container.read(appLocalizationsProvider).text(kRailRetry);
}

void ChatAvatarRailModel::retry() {
    fireAndForget(m_container.read(conversationsProvider).refreshList(),
                  QStringLiteral("rail retry"));
}

void ChatAvatarRailModel::scheduleRebuild() {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void ChatAvatarRailModel::rebuild() {
    const ConversationsState& chats = m_container.read(visibleChatsProvider).state();
    Status status = Ready;
    if (chats.hasError())
        status = Failed;
    else if (!chats.value)
        status = Loading;

    QList<ChatRailRow> next;
    if (status == Ready) {
        const std::optional<AppUser> me = m_container.read(sessionProvider).state().me;
        const QString myId = me ? me->id : QString();
        const UsersState& usersState = m_container.read(usersProvider).state();
        const ConnectionsNotifier& connections = m_container.read(connectionsProvider);
        QHash<QString, const AppUser*> users;
        if (usersState.value) {
            users.reserve(usersState.value->size());
            for (const AppUser& user : *usersState.value) {
                if (!users.contains(user.id)) users.insert(user.id, &user);
            }
        }
        const QString groupName = m_container.read(appLocalizationsProvider).text(kRailGroup);

        next.reserve(chats.value->size() + 4);
        next.append(railRow(QString::fromLatin1(kMediaBankId), ChatRailRow::Kind::mediaBank));
        next.append(railRow(QString::fromLatin1(kBoardId), ChatRailRow::Kind::board));
        next.append(railRow(QString::fromLatin1(kNotesId), ChatRailRow::Kind::notes));
        next.append(railRow(QString::fromLatin1(kDividerId), ChatRailRow::Kind::divider));
        for (const Conversation& conv : *chats.value) {
            ChatRailRow row = railRow(conv.id, ChatRailRow::Kind::direct);
            row.unreadCount = std::max<qint64>(conv.unreadCount, 0);
            if (conv.isGroup()) {
                row.kind = ChatRailRow::Kind::group;
                const QString name = conv.name.value_or(QString());
                row.name = name.isEmpty() ? groupName : name;
                row.avatarUrl = conv.avatarUrl.value_or(QString());
                next.append(std::move(row));
                continue;
            }
            row.kind = ChatRailRow::Kind::direct;
            row.memberId = myId;
            for (const QString& member : conv.members) {
                if (member != myId) {
                    row.memberId = member;
                    break;
                }
            }
            if (const AppUser* user = users.value(row.memberId)) {
                row.hasUser = true;
                row.userName = user->displayName;
                row.userIsBot = user->isBot;
                row.userAvatarUrl = user->avatarUrl;
                row.userOnline = user->online;
                row.showOnline =
                    me && canSeeUserPresence(connections.isConnectedWith(user->id), *me, *user);
            }
            next.append(std::move(row));
        }
    }
    applyRows(std::move(next));
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

QList<int> ChatAvatarRailModel::changedRoles(const ChatRailRow& a, const ChatRailRow& b) const {
    QList<int> roles;
    if (a.kind != b.kind) roles << KindRole;
    if (a.name != b.name) roles << NameRole;
    if (a.avatarUrl != b.avatarUrl) roles << AvatarUrlRole;
    if (a.memberId != b.memberId || a.hasUser != b.hasUser || a.userName != b.userName ||
        a.userIsBot != b.userIsBot || a.userAvatarUrl != b.userAvatarUrl ||
        a.userOnline != b.userOnline)
        roles << UserRole;
    if (a.showOnline != b.showOnline) roles << ShowOnlineRole;
    if (a.unreadCount != b.unreadCount) roles << UnreadCountRole << BadgeTextRole;
    return roles;
}

QVariant ChatAvatarRailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ChatRailRow& row = rows()[index.row()];
    switch (role) {
        case EntryIdRole:
            return row.kind == ChatRailRow::Kind::divider ? QVariant() : QVariant(row.id);
        case KindRole:
            return kindName(row.kind);
        case Qt::DisplayRole:
        case NameRole:
            return row.kind == ChatRailRow::Kind::direct ? row.userName : row.name;
        case AvatarUrlRole:
            return row.avatarUrl;
        case UserRole: {
            if (!row.hasUser) return QVariant::fromValue(nullptr);
            QVariantMap user{{QStringLiteral("id"), row.memberId},
                             {QStringLiteral("displayName"), row.userName},
                             {QStringLiteral("isBot"), row.userIsBot},
                             {QStringLiteral("online"), row.userOnline}};
            if (row.userAvatarUrl) user.insert(QStringLiteral("avatarUrl"), *row.userAvatarUrl);
            return user;
        }
        case ShowOnlineRole:
            return row.showOnline;
        case UnreadCountRole:
            return row.unreadCount;
        case BadgeTextRole:
            return railBadgeText(row.unreadCount);
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatAvatarRailModel::roleNames() const {
    return {{EntryIdRole, "entryId"},
            {KindRole, "kind"},
            {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"},
            {UserRole, "user"},
            {ShowOnlineRole, "showOnline"},
            {UnreadCountRole, "unreadCount"},
            {BadgeTextRole, "badgeText"}};
}
