#pragma once
// The forward screen: the chats the messages can be forwarded to, and the
// forward itself, which sends a copy of each message, oldest first, through
// the target chat's controller.

#include "core/base/providers.h"
#include "models/message.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantList>

#include <memory>

class AppNavigator;

// The copy of a message that a forward sends: its type, its text (text
// messages only: a caption stays behind), its media, location, contact,
// sticker or animated emoji, marked forwarded. No reply, mentions or
// reactions.
QJsonObject forwardPayloadFor(const Message& message);

// One row per visible chat, in the chat list's order, for the screens that
// pick a chat to send something into: {conversationId, title, isGroup,
// groupName, avatarUrl, user}. A group without a name is "Group"; a direct
// chat shows its other member ("..." when unknown), or the user alone.
QVariantList chatPickerRows(ProviderContainer& container);

// Opens the forward screen for the messages; the page's argument
// "messages" holds them as a QList<Message>.
void openForwardScreen(AppNavigator& navigator, QList<Message> messages);

class ForwardScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    // {conversationId, title, isGroup, groupName, avatarUrl, user} per chat.
    Q_PROPERTY(QVariantList chats READ chats NOTIFY chatsChanged)
    Q_PROPERTY(bool forwarding READ forwarding NOTIFY forwardingChanged)

public:
    ForwardScreenModel(ProviderContainer& container, QList<Message> messages,
                       QObject* parent = nullptr);
    ~ForwardScreenModel() override;

    QString title() const;
    QVariantList chats() const;
    bool forwarding() const { return m_forwarding; }
    // The messages oldest first.
    const QList<Message>& ordered() const { return m_ordered; }

    Q_INVOKABLE void forwardTo(const QString& conversationId);

    void finishForward(bool ok, const QString& title);

signals:
    void chatsChanged();
    void forwardingChanged();
    void forwardFinished(bool ok);

private:
    ProviderContainer& m_container;
    QList<Message> m_ordered;
    bool m_forwarding = false;
    int m_routeId = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
