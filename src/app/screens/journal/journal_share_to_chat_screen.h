#pragma once
// Posting a journal item into a chat (JournalShareToChatScreen.qml): the
// user's chats; a tap closes the list, sends the item's text and then hands
// the attachment, if any, to the upload queue, which uploads and sends it.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include <optional>

// The message type of an attachment: "video", "document" for a PDF, else "image".
QString journalShareMessageType(const QString& mimeType);

class JournalShareToChatScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QVariantList chats READ chats NOTIFY chatsChanged)

public:
    struct Share {
        QString text;
        std::optional<QString> attachmentPath;
        std::optional<QString> attachmentFileName;
        std::optional<QString> attachmentMime;
    };

    JournalShareToChatScreenModel(ProviderContainer& container, Share share,
                                  QObject* parent = nullptr);

    QString title() const;
    QVariantList chats() const;

    Q_INVOKABLE void sendTo(const QString& conversationId, const QString& title);

signals:
    void textsChanged();
    void chatsChanged();

private:
    ProviderContainer& m_container;
    Share m_share;
};
