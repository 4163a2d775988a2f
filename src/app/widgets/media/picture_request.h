#pragma once
// The decode behind the painted picture items (avatars, media cells): an
// "image://" source goes through the engine's asynchronous provider, anything
// else is read as a local file on a worker thread, both at the requested
// size. The items keep a ticket per load and drop stale answers themselves.

#include <QImage>
#include <QPointer>
#include <QQuickImageResponse>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// Starts the decode; `done` runs on `owner`'s thread with the picture (null on
// failure), at once when the source names no provider. Returns the provider's
// response for an "image://" source, which the caller keeps to drop it.
QQuickImageResponse* requestPicture(QObject* owner, const QString& source, QSize requested,
                                    std::function<void(QImage)> done);

// Cancels a response from requestPicture, so its answer never reaches `owner`.
void dropPictureResponse(QObject* owner, QPointer<QQuickImageResponse>& response);
