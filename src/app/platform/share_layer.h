#pragma once
// What the client needs of the desktop's sharing: hand the user one or more
// files it wrote (a report, an export) so they can send or keep them. The
// desktop decides how: Windows selects the file in Explorer, a Linux desktop
// shows it in the file manager (org.freedesktop.FileManager1) or, without
// one, opens its folder. A text goes with the files or alone: Linux puts it
// on the clipboard. A recording layer stands in for tests.
//
// The call returns once the desktop has taken the request; what the user
// does afterwards is not reported back.

#include "core/base/providers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

class ShareLayerError : public std::runtime_error {
public:
    explicit ShareLayerError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct ShareRequest {
    // Absolute paths of existing files; may be empty when there is a text.
    QStringList filePaths;
    // One type for all of them ("application/pdf"); empty when unknown.
    QString mimeType;
    // A subject line for the places that take one (mail, messengers).
    QString subject;
    // An accompanying text; may be empty.
    QString text;

    bool operator==(const ShareRequest&) const = default;
};

class ShareLayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShareLayer() override = default;

    // Throws ShareLayerError when a file is missing or the desktop refuses
    // every way of showing it.
    virtual QCoro::Task<void> share(ShareRequest request) = 0;
};

// The files of a request that do not exist, for the layers' own checks.
QStringList missingShareFiles(const ShareRequest& request);

// The layer of this platform.
std::unique_ptr<ShareLayer> createPlatformShareLayer();

extern const Provider<ShareLayer> shareLayerProvider;
