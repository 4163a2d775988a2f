#pragma once
// One conversation's messages for QML, newest first, following its chat
// controller by diff: a new message inserts one row, a receipt or reaction
// changes one row, so a list of thousands is never rebuilt.
#include "core/base/keyed_list_model.h"
#include "core/chat/chat_controller.h"
#include "models/message.h"

#include <QtQml/qqmlregistration.h>

struct ChatMessageRow {
    Message message;
    bool mine = false;
    bool operator==(const ChatMessageRow&) const = default;
};

class ChatMessageListModel : public KeyedListModel<ChatMessageRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY statusChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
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
    };
    Q_ENUM(Role)

    ChatMessageListModel(ProviderContainer& container, QString conversationId,
                         QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_chat->state().loading; }
    bool loadingMore() const { return m_chat->state().loadingMore; }
    bool hasMore() const { return m_chat->state().hasMore; }
    ChatController& controller() const { return *m_chat; }

signals:
    void statusChanged();

protected:
    QString keyOf(const ChatMessageRow& row) const override { return row.message.id; }

private:
    void rebuild();

    ProviderContainer& m_container;
    FamilyRef<ChatController> m_chat;
};
