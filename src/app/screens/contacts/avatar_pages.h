#pragma once
// Small pages for a person's picture: a crop page that cuts the picked image
// to its centred square, and a full-size viewer. Both are pushed as pages.
#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

class AppNavigator;

class AvatarCropScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString source READ source CONSTANT)  // file URL of the picked image
    Q_PROPERTY(QVariant texts READ textsValue CONSTANT)
public:
    AvatarCropScreenModel(ProviderContainer& container, QString path, QObject* parent = nullptr);
    QString source() const;
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }  // untyped for QML lookups
    // Writes the centred square (at most 1024 px) as a JPEG next to the
    // app's cache and closes the page with its path; an unreadable image
    // closes it with nothing.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

private:
    ProviderContainer& m_container;
    QString m_path;
};

class AvatarViewerScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    // A file URL for a picture on this device; else the server's avatarUrl.
    Q_PROPERTY(QString localSource READ localSource CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl CONSTANT)
public:
    AvatarViewerScreenModel(QString localSource, QString avatarUrl, QObject* parent = nullptr)
        : QObject(parent)
        , m_localSource(std::move(localSource))
        , m_avatarUrl(std::move(avatarUrl)) {}
    QString localSource() const { return m_localSource; }
    QString avatarUrl() const { return m_avatarUrl; }

private:
    QString m_localSource;
    QString m_avatarUrl;
};

// Pushes the crop page; the cropped file's path, or nothing when the user
// left without cropping.
QCoro::Task<std::optional<QString>> openAvatarCrop(AppNavigator* navigator, QString path);

// The local file when it exists, else the server picture at a non-empty URL;
// nothing when neither is there. Returns whether a page was opened.
bool openAvatarViewer(ProviderContainer& container, const QString& avatarUrl,
                      const QString& localPath);
