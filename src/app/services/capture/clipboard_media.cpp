/*
 * Turns the clipboard's content into one picture or video file for a paste. Copied files are tried
 * first, and the first local one with a known ending is used where it lies. Failing that, picture
 * data is taken as PNG bytes and written to a temporary file on a worker thread. Errors in either
 * part are logged, not passed on, so the caller sees an item or nothing.
 */
#include "services/capture/clipboard_media.h"

#include "services/upload/upload_video_prepare.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcClipboardMedia, "quillo.capture.clipboard")

namespace {

constexpr std::array kClipboardVideoEndings{".mp4", ".mov", ".webm", ".mkv", ".avi", ".wmv"};
constexpr std::array kClipboardImageEndings{".jpg",  ".jpeg", ".png", ".gif",
                                            ".webp", ".bmp",  ".heic"};

// The endings are lower case and the comparison is exact, so the name must be lowered by the
// caller.
template <std::size_t N>
bool clipboardNameEndsWithAny(const QString& lowerName, const std::array<const char*, N>& endings) {
    for (const char* ending : endings)
        if (lowerName.endsWith(QLatin1String(ending))) return true;
    return false;
}

// The clipboard's picture as PNG bytes: the PNG it holds as it came, else its
// image encoded; empty when it holds none.
QByteArray clipboardPngBytes(const QClipboard& clipboard) {
    const QMimeData* mime = clipboard.mimeData();
    if (mime && mime->hasFormat(QStringLiteral("image/png"))) {
        QByteArray png = mime->data(QStringLiteral("image/png"));
        // An empty PNG entry does not end the search; the clipboard's general image is tried next.
        if (!png.isEmpty()) return png;
    }
    if (!mime || !mime->hasImage()) return {};
    const QImage image = clipboard.image();
    // The clipboard may announce an image that cannot be turned into one; that counts as no
    // picture, while a failed encoding throws.
    if (image.isNull()) return {};
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("the picture could not be encoded");
    return encoded;
}

}  // namespace

std::optional<ClipboardMediaItem> ClipboardMedia::fromPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    // This turns away folders as well as missing files, so a folder named "clip.mp4" is no video.
    if (!info.isFile()) return std::nullopt;
    // The name alone: a whole local path would reach every member of the chat.
    const QString name = info.fileName();
    const QString lower = name.toLower();
    if (clipboardNameEndsWithAny(lower, kClipboardVideoEndings))
        return ClipboardMediaItem{path, true, name};
    if (clipboardNameEndsWithAny(lower, kClipboardImageEndings))
        return ClipboardMediaItem{path, false, name};
    return std::nullopt;
}

QString ClipboardMedia::writeTemp(const QByteArray& bytes) {
    const QString path =
        uploadTempFilePath(QStringLiteral("clipboard_paste"), QStringLiteral("png"));
    // QSaveFile writes beside the target and moves the data into place on commit, so a failed or
    // short write leaves no partial PNG at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return path;
}

QCoro::Task<std::optional<ClipboardMediaItem>> ClipboardMedia::read() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) co_return std::nullopt;
    try {
        const QMimeData* mime = clipboard->mimeData();
        const QList<QUrl> urls = mime && mime->hasUrls() ? mime->urls() : QList<QUrl>{};
        for (const QUrl& url : urls) {
            // Web addresses are skipped without ending the search, so a usable file later in the
            // list is still found.
            if (!url.isLocalFile()) continue;
            if (auto item = fromPath(url.toLocalFile())) co_return item;
        }
    } catch (const std::exception& error) {
        qCDebug(lcClipboardMedia).noquote() << QStringLiteral("Clipboard files read failed: %1")
                                                   .arg(QString::fromUtf8(error.what()));
    }
    // A separate try block, so trouble with the copied files does not stop the picture data from
    // being tried.
    try {
        const QByteArray png = clipboardPngBytes(*clipboard);
        if (!png.isEmpty()) {
            // The clipboard has been read by now; the worker gets just the bytes. It hands its
            // error back as text, which is thrown again after the wait and logged by the handler
            // below.
            auto writing = QtConcurrent::run([png] {
                try {
                    return std::make_pair(writeTemp(png), QString());
                } catch (const std::exception& error) {
                    return std::make_pair(QString(), QString::fromUtf8(error.what()));
                }
            });
            const auto written = co_await std::move(writing);
            if (!written.second.isEmpty()) throw std::runtime_error(written.second.toStdString());
            // The item carries a fixed name for showing and sending in place of the temporary
            // file's own.
            ClipboardMediaItem item{written.first, false, QStringLiteral("pasted_image.png")};
            co_return item;
        }
    } catch (const std::exception& error) {
        qCDebug(lcClipboardMedia).noquote() << QStringLiteral("Clipboard image read failed: %1")
                                                   .arg(QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}
