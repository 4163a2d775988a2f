#pragma once
// The people list for QML: every user of the household with the presence
// label the signed-in user may see and the local nickname when one is set.
// Follows the user list and the language by diff, once per event-loop turn.
#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"
#include "core/chat/contact_prefs.h"
#include "models/app_user.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>

#include <optional>

struct PersonRow {
    QString id;
    QString name;
    std::optional<QString> avatarUrl;
    bool online = false;
    QString presenceLabel;
    bool isBot = false;
    bool isAdmin = false;
    bool operator==(const PersonRow&) const = default;
};

class PeopleListModel : public KeyedListModel<PersonRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarUrlRole,
        OnlineRole,
        PresenceLabelRole,
        IsBotRole,
        IsAdminRole,
    };
    Q_ENUM(Role)

    explicit PeopleListModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const;
    QString error() const;

signals:
    void statusChanged();

protected:
    QString keyOf(const PersonRow& row) const override { return row.id; }
    QList<int> changedRoles(const PersonRow& a, const PersonRow& b) const override;

private:
    void scheduleRebuild();
    void rebuild();

    // The last row made for each user: presence labels are costly to format
    // and a presence event changes one user.
    struct Cached {
        AppUser user;
        PersonRow row;
    };

    ProviderContainer& m_container;
    QHash<QString, Cached> m_cache;
    ContactNicknameHolds m_nicknames;
    bool m_rebuildQueued = false;
};
