#pragma once
// The wallpaper picker sheet's model (ChatWallpaperPickerSheet.qml): for a
// conversation, "Default" (follow the account default) and the presets,
// written to the server; without one, the account default on this device.
// A tile is chosen once at a time; the sheet closes after the write, and a
// failed write leaves it open with an error toast.
//
// ChatWallpaperModel is what the chat screen paints behind its messages.
#include "core/base/providers.h"
#include "core/chat/chat_wallpaper.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class ChatWallpaperPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the wallpaper picker's host")
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // Empty for the account default.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    // [{key, label, top, bottom, gradient, icon, selected}] in picker order;
    // "key" is "default" for the Default tile, else the preset id.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    ChatWallpaperPickerModel(ProviderContainer& container, QString conversationId,
                             QObject* parent = nullptr);

    QString conversationId() const { return m_conversationId; }
    QString title() const;
    QString subtitle() const;
    QVariantList tiles() const;
    bool busy() const { return m_busy; }
    // Whether the sheet shows the account default for this conversation.
    bool followsDefault() const;

    // The tile's key: "default" or a preset id.
    Q_INVOKABLE void choose(const QString& key);

signals:
    void textsChanged();
    void tilesChanged();
    void busyChanged();
    void closeRequested();

private:
    void setBusy(bool busy);

    ProviderContainer& m_container;
    QString m_conversationId;
    FamilyRef<ConversationMeStateNotifier> m_meState;
    bool m_busy = false;
};

class ChatWallpaperModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat screen model")
    Q_PROPERTY(QString wallpaperId READ wallpaperId NOTIFY changed)
    // False for the plain preset: nothing is painted then.
    Q_PROPERTY(bool gradient READ gradient NOTIFY changed)
    Q_PROPERTY(QColor top READ top NOTIFY changed)
    Q_PROPERTY(QColor bottom READ bottom NOTIFY changed)

public:
    ChatWallpaperModel(ProviderContainer& container, const QString& conversationId,
                       QObject* parent = nullptr);

    QString wallpaperId() const { return m_id->state(); }
    bool gradient() const { return preset().hasGradient(); }
    QColor top() const;
    QColor bottom() const;

signals:
    void changed();

private:
    const WallpaperPreset& preset() const { return wallpaperPresetById(m_id->state()); }

    FamilyRef<ChatWallpaperIdNotifier> m_id;
};
