/*
 * Shares files by asking the desktop's file manager over D-Bus to show them, and puts shared text
 * on the clipboard. If there is no bus or the call fails, the folder of the first file is opened
 * instead, and only when that fails too does the caller get an error that carries the bus's
 * reason.
 */
#if !defined(_WIN32)

#include "platform/linux/file_manager_share_layer.h"

#include "platform/linux/secret_service_client.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <QCoro/QCoroSignal>

Q_LOGGING_CATEGORY(lcFileManagerShare, "quillo.platform.share")

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kFileManagerInterface = QStringLiteral("org.freedesktop.FileManager1");
// A file manager that is not running is started by the bus first.
constexpr int kShowItemsTimeoutMs = 10000;

}  // namespace

FileManagerShareLayer::FileManagerShareLayer(QDBusConnection bus, FolderOpener openFolder,
                                             QObject* parent)
    : ShareLayer(parent), m_bus(std::move(bus)), m_openFolder(std::move(openFolder)) {
    // An empty opener means the desktop's own; passing another replaces the fallback step of
    // share().
    if (!m_openFolder)
        m_openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// The request is taken by value, so it lives in the coroutine and is still there after the wait
// for the bus.
QCoro::Task<void> FileManagerShareLayer::share(ShareRequest request) {
    if (request.filePaths.isEmpty() && request.text.isEmpty())
        throw ShareLayerError(QStringLiteral("Nothing to share"));
    // No Linux desktop takes a text to share: it goes on the clipboard, from
    // where the user pastes it into the mail or messenger of their choice.
    if (!request.text.isEmpty()) QGuiApplication::clipboard()->setText(request.text);
    if (request.filePaths.isEmpty()) co_return;
    // One missing file stops the sharing of all files, but a text in the request is on the
    // clipboard by then.
    const QStringList missing = missingShareFiles(request);
    if (!missing.isEmpty())
        throw ShareLayerError(QStringLiteral("No such file: ") +
                              missing.join(QStringLiteral(", ")));
    QStringList uris;
    for (const QString& path : request.filePaths)
        uris
            << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QString busError = QStringLiteral("no session bus");
    if (m_bus.isConnected()) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                           kFileManagerInterface, QStringLiteral("ShowItems"));
        call.setArguments({uris, QString()});
        QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, kShowItemsTimeoutMs));
        // A call that has already ended needs no wait.
        if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        if (!watcher.isError()) co_return;
        busError = watcher.error().name() + QStringLiteral(": ") + watcher.error().message();
    }
    qCInfo(lcFileManagerShare) << "No file manager showed the file (" << busError
                               << "); opening its folder";
    // Only one folder is opened: for /a/x and /b/y it is /a.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(request.filePaths.first()).absolutePath());
    if (!m_openFolder(folder))
        throw ShareLayerError(QStringLiteral("The desktop could not show the file (%1) nor open "
                                             "its folder")
                                  .arg(busError));
}

// Without a connected bus, share() goes straight to opening the folder.
std::unique_ptr<ShareLayer> createPlatformShareLayer() {
    return std::make_unique<FileManagerShareLayer>(SecretServiceClient::sessionBusIfRunning());
}

#endif
