#pragma once
// The entries of the home's left rail for QML: the media bank, the board and
// the notes, a divider, then one avatar per visible conversation (in the
// conversation list's order) with its unread count. Follows the lists by
// diff, once per event-loop turn: a new conversation inserts a row, an
// unread count or a presence dot changes one row, a removal removes one.
// The list's first load and its failure are the model's status.
#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

#include <optional>

struct ChatRailRow {
    enum class Kind { mediaBank, board, notes, divider, direct, group };
    QString id;  // the id the rail selects; "__divider__" for the divider
    Kind kind = Kind::divider;
    QString name;       // a group's name ("Group" when it has none)
    QString avatarUrl;  // a group's picture
    // A direct conversation's other member (the signed-in user for a
    // conversation with oneself); none when the user list lacks them.
    QString memberId;
    bool hasUser = false;
    QString userName;
    bool userIsBot = false;
    std::optional<QString> userAvatarUrl;
    bool userOnline = false;
    bool showOnline = false;
    qint64 unreadCount = 0;
    bool operator==(const ChatRailRow&) const = default;
};

class ChatAvatarRailModel : public KeyedListModel<ChatRailRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rail's owner")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
public:
    static constexpr const char* kMediaBankId = "__mediabank__";
    static constexpr const char* kBoardId = "__board__";
    static constexpr const char* kNotesId = "__notes__";
    static constexpr const char* kDividerId = "__divider__";

    // Loading: the first load, with nothing to show yet. Failed: the list
    // could not be loaded (also when an earlier one had been).
    enum Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        KindRole,  // "mediabank", "board", "notes", "divider", "direct", "group"
        NameRole,
        AvatarUrlRole,
        UserRole,  // {id, displayName, isBot, avatarUrl?, online} or null
        ShowOnlineRole,
        UnreadCountRole,
        BadgeTextRole,  // "" without unread messages, "99+" above 99
    };
    Q_ENUM(Role)

    explicit ChatAvatarRailModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Status status() const { return m_status; }
    QString retryText() const;

    // Loads the conversation list again; a failure leaves everything as it is.
    Q_INVOKABLE void retry();

signals:
    void statusChanged();
    void textsChanged();

protected:
    QString keyOf(const ChatRailRow& row) const override { return row.id; }
    QList<int> changedRoles(const ChatRailRow& a, const ChatRailRow& b) const override;

private:
    void scheduleRebuild();
    void rebuild();

    ProviderContainer& m_container;
    Status m_status = Loading;
    bool m_rebuildQueued = false;
};

// The text of an unread or open count: "" for none, the number up to 99,
// "99+" above.
QString railBadgeText(qint64 count);
