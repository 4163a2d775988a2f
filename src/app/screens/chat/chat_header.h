#pragma once
// What the chat screen's header shows (ChatHeader.qml): the title, picture
// and subtitle of the conversation (typing, the partner's presence or the
// number of members), the lock of an encrypted chat, the paw or the shared
// media button, and where a tap on the title leads. It follows the
// conversation, the user list, the typing set, the presence permission and
// the language.
#include "core/base/providers.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/typing_notifier.h"
#include "core/people/users_notifier.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class AppTimer;
class ChatKittenPanelModel;

class ChatHeaderModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("screens/chat/chat_kitten_panel.h")
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat screen model")
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool typing READ typing NOTIFY changed)
    // For UserAvatar: {id, displayName, isBot, avatarUrl, online}.
    Q_PROPERTY(QVariantMap partner READ partner NOTIFY changed)
    Q_PROPERTY(bool showOnline READ showOnline NOTIFY changed)
    Q_PROPERTY(QString groupAvatarUrl READ groupAvatarUrl NOTIFY changed)
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY changed)
    Q_PROPERTY(bool hasBotMember READ hasBotMember NOTIFY changed)
    Q_PROPERTY(bool showKittenPaw READ showKittenPaw NOTIFY changed)
    Q_PROPERTY(bool kittenPawActive READ kittenPawActive NOTIFY kittenPawActiveChanged)
    Q_PROPERTY(ChatKittenPanelModel* kittenPanel READ kittenPanel CONSTANT)
    Q_PROPERTY(QString encryptedText READ encryptedText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QString mediaText READ mediaText NOTIFY changed)
    Q_PROPERTY(QString pawText READ pawText NOTIFY changed)
    Q_PROPERTY(QString backText READ backText NOTIFY changed)

public:
    static constexpr int kKittenPawMs = 6000;

    ChatHeaderModel(ProviderContainer& container, QString conversationId,
                    QObject* parent = nullptr);
    ~ChatHeaderModel() override;

    bool isGroup() const;
    QString title() const;
    QString subtitle() const;
    bool typing() const;
    QVariantMap partner() const;
    bool showOnline() const;
    QString groupAvatarUrl() const;
    bool encrypted() const;
    bool hasBotMember() const;
    bool showKittenPaw() const;
    bool kittenPawActive() const { return m_kittenPawActive; }
    ChatKittenPanelModel* kittenPanel() const { return m_kittenPanel; }
    QString encryptedText() const;
    QString searchText() const;
    QString mediaText() const;
    QString pawText() const;
    QString backText() const;

    // The other member of a direct chat: the first member who is not the
    // signed-in user, else the user (a chat with oneself).
    QString partnerId() const;
    // The assistant's direct chat: the partner is a loaded bot.
    bool isBotDirectChat() const;

    // The title area: the group's or the partner's info page.
    Q_INVOKABLE void openInfo();
    // The shared-media grid of this conversation; a reply picked there comes
    // back as sharedMediaPicked.
    Q_INVOKABLE void openMediaGrid();
    // The paw: the kitten panel shows for 6 s from the last press.
    Q_INVOKABLE void kittenPaw();

signals:
    void changed();
    void kittenPawActiveChanged();
    // The grid closed with a reply to this message.
    void sharedMediaPicked(const QString& messageId);

private:
    std::optional<Conversation> conversation() const;
    std::optional<AppUser> user(const QString& id) const;
    QString myId() const;
    void watchPartner();

    ProviderContainer& m_container;
    QString m_conversationId;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    FamilyRef<TypingForConversationNotifier> m_typing;
    FamilyRef<ShowPresenceNotifier> m_showPresence;
    FamilyRef<ContactNicknameNotifier> m_nickname;
    QString m_watchedPartner;
    bool m_kittenPawActive = false;
    std::unique_ptr<AppTimer> m_kittenPawTimer;
    ChatKittenPanelModel* m_kittenPanel = nullptr;
};
