#pragma once
// Small items beside the paragraph: the still picture that stands in an emoji
// slot, and the conversation list's last-message line.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>

// An animated emoji's still PNG (validated once per run by EmojiStillCache),
// scaled to fit the square; a soft disc while it resolves or when the emoji
// has no usable still. The playing emoji takes its place in message text.
class MessageEmojiStill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The animation's asset ("assets/emoji/<pack>/<file>.json").
    Q_PROPERTY(QString asset READ asset WRITE setAsset NOTIFY assetChanged)
    Q_PROPERTY(bool hasStill READ hasStill NOTIFY stillChanged)

public:
    explicit MessageEmojiStill(QQuickItem* parent = nullptr);
    QString asset() const { return m_asset; }
    void setAsset(const QString& asset);
    bool hasStill() const { return !m_image.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void assetChanged();
    void stillChanged();

private:
    void resolve();

    QString m_asset;
    QImage m_image;
    int m_generation = 0;
};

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
