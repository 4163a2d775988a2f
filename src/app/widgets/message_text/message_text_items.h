#pragma once
// The conversation list's last-message line beside the paragraph.

#include <QtQml/qqmlregistration.h>
#include <QObject>

// What the conversation list shows under a conversation's name.
class ConversationPreviewSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString previewText MEMBER m_previewText NOTIFY inputsChanged)
    Q_PROPERTY(QString lastMessageType MEMBER m_type NOTIFY inputsChanged)
    Q_PROPERTY(QString lastMessageEmojiId MEMBER m_emojiId NOTIFY inputsChanged)
    // Wins when not empty ("typing...").
    Q_PROPERTY(QString overrideText MEMBER m_override NOTIFY inputsChanged)
    Q_PROPERTY(QString emptyText MEMBER m_empty NOTIFY inputsChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY inputsChanged)

public:
    using QObject::QObject;
    QString shownText() const;

signals:
    void inputsChanged();

private:
    QString m_previewText;
    QString m_type;
    QString m_emojiId;
    QString m_override;
    QString m_empty;
};
