#pragma once
// The group page: picture, name, members with their roles, and the changes
// an admin makes (rename, picture, add and remove members); every member may
// leave. Each change is one request and then a reload of the conversation
// list, from which the page redraws: it keeps no copy of the group.
#include "core/base/providers.h"
#include "core/chat/conversations_notifier.h"
#include "screens/contacts/info_dialog_host.h"
#include "widgets/upload/upload_view_models.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <memory>

class GroupInfoScreenModel : public InfoDialogHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(bool gone READ gone NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool canRemovePhoto READ canRemovePhoto NOTIFY changed)
    Q_PROPERTY(bool canAddMembers READ canAddMembers NOTIFY changed)
    Q_PROPERTY(bool avatarBusy READ avatarBusy NOTIFY changed)
    Q_PROPERTY(QString membersText READ membersText NOTIFY changed)
    // {userId, name, user, isBot, subtitle, removable} in name order.
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    // Fixed texts by key: "title", "gone", "removePhoto", "addMembers",
    // "removeTooltip", "leave".
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY changed)
    // The app's upload queue, for the uploads still running into this chat.
    Q_PROPERTY(UploadQueueViewModel* uploads READ uploads CONSTANT)

public:
    GroupInfoScreenModel(ProviderContainer& container, QString conversationId,
                         QObject* parent = nullptr);
    ~GroupInfoScreenModel() override;

    QString conversationId() const { return m_conversationId; }
    bool gone() const;
    QString displayName() const;
    QString avatarUrl() const;
    bool isAdmin() const;
    bool canRemovePhoto() const;
    bool canAddMembers() const;
    bool avatarBusy() const { return m_avatarBusy; }
    QString membersText() const;
    QVariantList members() const;
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }  // untyped for QML lookups
    UploadQueueViewModel* uploads() const;
    // Active users who are not members, in the user list's order.
    QStringList addCandidateIds() const;

    Q_INVOKABLE void rename();
    Q_INVOKABLE void addMembers();
    Q_INVOKABLE void removeMember(const QString& userId);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void changeAvatar();
    Q_INVOKABLE void removeAvatar();

    void setAvatarBusy(bool busy);

signals:
    void changed();
    // A request of this page ended (tests wait on it).
    void actionFinished(bool ok);

private:
    void runChange(QString what, std::function<QCoro::Task<void>()> request,
                   QString successToast = {}, bool thenHome = false);

    ProviderContainer& m_container;
    QString m_conversationId;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    bool m_avatarBusy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
