#pragma once
// The chat list for QML: the conversations not hidden from the chat list, in
// the server's order, with their title (a group's name, or the other
// member's nickname on this device or name in a direct chat), last-message summary and unread
// count. Follows the lists by diff, once per event-loop turn: a refetch that changes one
// conversation changes one row.
#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"
#include "core/chat/contact_prefs.h"
#include "models/conversation.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>

#include <optional>

struct ConversationRow {
    QString id;
    QString title;
    bool isGroup = false;
    QString lastMessagePreview;
    QString lastMessageTime;
    qint64 unreadCount = 0;
    bool e2eEnabled = false;
    int memberCount = 0;
    bool operator==(const ConversationRow&) const = default;
};

class ConversationListModel : public KeyedListModel<ConversationRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        IsGroupRole,
        LastMessagePreviewRole,
        LastMessageTimeRole,
        UnreadCountRole,
        E2eEnabledRole,
        MemberCountRole,
    };
    Q_ENUM(Role)

    explicit ConversationListModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const;
    QString error() const;

signals:
    void statusChanged();

protected:
    QString keyOf(const ConversationRow& row) const override { return row.id; }
    QList<int> changedRoles(const ConversationRow& a, const ConversationRow& b) const override;

private:
    void scheduleRebuild();
    void rebuild();
    // Every user's display name by id, for the titles of direct chats.
    QHash<QString, QString> userNames() const;

    // The last row made for each conversation: its time text is costly to
    // format, and most refetches change one conversation or none.
    struct Cached {
        Conversation conversation;
        QString title;
        ConversationRow row;
    };

    ProviderContainer& m_container;
    QHash<QString, Cached> m_cache;
    QHash<QString, QString> m_names;
    // The nicknames of the partners of the listed direct chats.
    ContactNicknameHolds m_nicknames;
    bool m_rebuildQueued = false;
};
