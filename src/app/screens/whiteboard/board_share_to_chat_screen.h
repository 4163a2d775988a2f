#pragma once
// Sending an exported board into a chat: the user's chats to pick from; a
// pick closes the picker at once and hands the upload and the send to the
// upload queue, which retries, shows progress and reports the outcome.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

class BoardShareToChatScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QVariantList chats READ chats NOTIFY chatsChanged)

public:
    BoardShareToChatScreenModel(ProviderContainer& container, QString pngPath,
                                QObject* parent = nullptr);

    QString title() const;
    QVariantList chats() const;
    QString pngPath() const { return m_pngPath; }

    Q_INVOKABLE void sendTo(const QString& conversationId, const QString& title);

signals:
    void textsChanged();
    void chatsChanged();

private:
    ProviderContainer& m_container;
    QString m_pngPath;
};
