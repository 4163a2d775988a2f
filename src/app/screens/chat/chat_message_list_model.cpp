#include "screens/chat/chat_message_list_model.h"

#include "core/session/session.h"

#include <QVariantList>

ChatMessageListModel::ChatMessageListModel(ProviderContainer& container, QString conversationId,
                                           QObject* parent)
    : KeyedListModel<ChatMessageRow>(parent)
    , m_container(container)
    , m_chat(container.acquire(chatProvider, conversationId)) {
    m_chat->listen(this, [this](const ChatState&, const ChatState&) { rebuild(); });
    rebuild();
}

void ChatMessageListModel::rebuild() {
    const auto& me = m_container.read(sessionProvider).state().me;
    const QString myId = me ? me->id : QString();
    QList<ChatMessageRow> rows;
    rows.reserve(m_chat->state().messages.size());
    for (const Message& m : m_chat->state().messages) rows.append({m, m.senderId == myId});
    applyRows(std::move(rows));
    emit statusChanged();
}

QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ChatMessageRow& row = rows()[index.row()];
    const Message& m = row.message;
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
            {ReactionsRole, "reactions"}};
}
