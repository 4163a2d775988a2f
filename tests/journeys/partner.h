#pragma once
// The other person in a journey: a second client signed in to the same dev
// server, with its own tokens and its own realtime socket, that writes,
// types and reacts as a member of the household would. It has no window: the
// journey watches what reaches the person at the real window.

#include "core/net/socket_service.h"
#include "dev_server.h"

#include <QJsonObject>
#include <QString>

class Partner {
public:
    // Signs in as `email` and connects the socket; `ok()` says whether both worked.
    Partner(DevServer& server, const QString& email);
    ~Partner();
    Partner(const Partner&) = delete;
    Partner& operator=(const Partner&) = delete;

    bool ok() const { return m_ok; }
    QString userId() const { return m_userId; }
    QString accessToken() const { return m_accessToken; }

    // Sends a text message over the socket as the client does; the message's id.
    QString say(const QString& conversationId, const QString& text);
    // Starts or stops the typing indicator in a conversation.
    void typing(const QString& conversationId, bool typing);
    // Reacts to a message with an emoji (or takes the reaction back).
    void react(const QString& conversationId, const QString& messageId, const QString& emoji);
    // Signs out every other device of this account ("sign out all others").
    int signOutOtherDevices();
    // The partner's own realtime connection, to send and hear any event.
    SocketService& socket() { return m_socket; }

private:
    DevServer& m_server;
    SocketService m_socket;
    QString m_userId;
    QString m_accessToken;
    bool m_ok = false;
};
