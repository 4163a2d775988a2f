#pragma once
// The page about the other person of a direct chat (or the assistant): the
// picture and nickname chosen on this device, presence, battery and
// clients, encryption, hiding one's own presence from them, the chat's
// photos and videos with the space they take here, the wallpaper, and
// emptying or deleting the chat on this device.
#include "core/base/providers.h"
#include "core/chat/contact_media.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/privacy_settings.h"
#include "core/people/users_notifier.h"
#include "models/conversation.h"
#include "screens/contacts/info_dialog_host.h"
#include "widgets/upload/upload_view_models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QVariantList>

#include <memory>
#include <optional>

class ContactInfoScreenModel : public InfoDialogHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(bool isBot READ isBot NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)  // for UserAvatar; empty when unknown
    Q_PROPERTY(QString localAvatar READ localAvatar NOTIFY changed)  // file URL or ""
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString presenceText READ presenceText NOTIFY changed)
    Q_PROPERTY(bool presenceOnline READ presenceOnline NOTIFY changed)
    Q_PROPERTY(bool batteryVisible READ batteryVisible NOTIFY changed)
    Q_PROPERTY(QString batteryText READ batteryText NOTIFY changed)
    Q_PROPERTY(QColor batteryColor READ batteryColor NOTIFY changed)
    Q_PROPERTY(bool batteryAlert READ batteryAlert NOTIFY changed)
    Q_PROPERTY(bool batteryCharging READ batteryCharging NOTIFY changed)
    Q_PROPERTY(bool clientsHeaderVisible READ clientsHeaderVisible NOTIFY changed)
    Q_PROPERTY(QString clientsText READ clientsText NOTIFY changed)
    Q_PROPERTY(bool morningRoutine READ morningRoutine NOTIFY changed)
    Q_PROPERTY(bool hiddenFromChats READ hiddenFromChats NOTIFY changed)
    Q_PROPERTY(bool meStateLoading READ meStateLoading NOTIFY changed)
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY changed)
    Q_PROPERTY(bool hideSeen READ hideSeen NOTIFY changed)
    Q_PROPERTY(bool hideSeenLoading READ hideSeenLoading NOTIFY changed)
    // "loading", "empty" or "data".
    Q_PROPERTY(QString mediaState READ mediaState NOTIFY changed)
    // {messageId, type, url, thumbUrl} of the first four items.
    Q_PROPERTY(QVariantList mediaTiles READ mediaTiles NOTIFY changed)
    Q_PROPERTY(int mediaRest READ mediaRest NOTIFY changed)
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY changed)
    Q_PROPERTY(bool deletingMedia READ deletingMedia NOTIFY changed)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY changed)
    // The app's upload queue, for the uploads still running into this chat.
    Q_PROPERTY(UploadQueueViewModel* uploads READ uploads CONSTANT)

public:
    ContactInfoScreenModel(ProviderContainer& container, QString userId, QString conversationId,
                           QObject* parent = nullptr);
    ~ContactInfoScreenModel() override;

    QString userId() const { return m_userId; }
    QString conversationId() const { return m_conversationId; }
    bool isBot() const;
    QString displayName() const;
    QVariantMap user() const;
    QString localAvatar() const;
    bool busy() const { return m_busy; }
    QString presenceText() const;
    bool presenceOnline() const;
    bool batteryVisible() const;
    QString batteryText() const;
    QColor batteryColor() const;
    bool batteryAlert() const;
    bool batteryCharging() const;
    bool clientsHeaderVisible() const;
    QString clientsText() const;
    bool morningRoutine() const;
    bool hiddenFromChats() const;
    bool meStateLoading() const { return !m_meState.has_value() && !m_meStateFailed; }
    bool encrypted() const;
    bool hideSeen() const;
    bool hideSeenLoading() const;
    QString mediaState() const;
    QVariantList mediaTiles() const;
    int mediaRest() const;
    QString cacheText() const;
    bool deletingMedia() const { return m_deletingMedia; }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }  // untyped for QML lookups
    UploadQueueViewModel* uploads() const;

    Q_INVOKABLE void editNickname();
    Q_INVOKABLE void changeAvatar();
    Q_INVOKABLE void openAvatar();
    Q_INVOKABLE void setHiddenFromChats(bool hidden);
    Q_INVOKABLE void setMorningRoutine(bool enabled);
    Q_INVOKABLE void setEncryption(bool enabled);
    Q_INVOKABLE void setHideSeen(bool hidden);
    Q_INVOKABLE void emptyChat();
    Q_INVOKABLE void deleteConversation();
    Q_INVOKABLE void openMediaGallery();
    Q_INVOKABLE void openWallpaper();
    Q_INVOKABLE void deleteAllMedia();

    // Used by this page's own flows.
    void setBusy(bool busy);
    void setDeletingMedia(bool deleting);
    void takeMeState(std::optional<ConversationMeState> state);
    void reloadMeState();
    void measureCache();
    void closePages(int count);

signals:
    void changed();
    // A flow of this page ended ("nickname", "avatar", "hide", "empty",
    // "delete", "encryption", "hideSeen", "deleteMedia"); tests wait on it.
    void actionFinished(const QString& action, bool ok);

private:
    std::optional<AppUser> partner() const;

    ProviderContainer& m_container;
    QString m_userId;
    QString m_conversationId;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    FamilyRef<ShowPresenceNotifier> m_showPresence;
    FamilyRef<ContactNicknameNotifier> m_nickname;
    FamilyRef<ContactActiveClientsNotifier> m_clients;
    FamilyRef<ContactMediaPreviewNotifier> m_media;
    std::optional<ConversationMeState> m_meState;
    bool m_meStateFailed = false;
    std::optional<qint64> m_cachedBytes;
    bool m_measured = false;
    bool m_busy = false;
    bool m_deletingMedia = false;
    int m_chatRouteId = 0;  // the chat page beneath this one, if any
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
