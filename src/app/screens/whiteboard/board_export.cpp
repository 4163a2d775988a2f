/*
 * Paints the board into a PNG in the temporary folder and, as a separate step, copies such a file
 * to a place the user picks. The export first gathers a picture for each image layer, then paints
 * and writes in one go. Errors travel as BoardExportError through the awaited task, while a
 * cancelled save is an empty result.
 */
#include "screens/whiteboard/board_export.h"

#include "core/media/media_cache.h"
#include "services/media/media_dialogs.h"
#include "services/upload/upload_video_prepare.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace {

// The layer's picture, or a null image when it cannot be had.
QCoro::Task<QImage> layerImage(ApiClient* api, QString reference) {
    try {
        auto fetching = MediaCache::instance().getFile(api, reference);
        const QString path = co_await std::move(fetching);
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken sideways is painted
        // upright.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        co_return image;
    } catch (const std::exception&) {
        co_return QImage();
    }
}

}  // namespace

// The input is taken by value: the coroutine pauses while layers load, and the board may change or
// the page may close meanwhile.
QCoro::Task<QString> exportBoardToPng(ApiClient* api, BoardExportInput input) {
    if (input.frame.width() < 1 || input.frame.height() < 1)
        throw BoardExportError("There is no board to export");
    QList<BoardPainter::Layer> layers;
    for (const BoardImageLayer& layer : input.state.images) {
        auto loading = layerImage(api, layer.mediaUrl);
        QImage image = co_await std::move(loading);
        // A null image is appended too, which keeps the layers in their stacking order and lets
        // one missing picture pass without failing the export.
        layers.append({layer, std::move(image)});
    }
    const QImage picture = BoardPainter::paintFrame(input.frame, layers, input.state.strokes,
                                                    input.state.liveStrokes, input.current);
    const QString path = uploadTempFilePath(QStringLiteral("board_export"), QStringLiteral("png"));
    QImageWriter writer(path, "png");
    if (!writer.write(picture))
        throw BoardExportError(
            QStringLiteral("Writing %1 failed: %2").arg(path, writer.errorString()).toStdString());
    co_return path;
}

QString boardSavePath(const QString& chosen) {
    // The test is case-sensitive, so "a.PNG" becomes "a.PNG.png".
    return chosen.endsWith(QLatin1String(".png")) ? chosen : chosen + QStringLiteral(".png");
}

QCoro::Task<std::optional<QString>> saveBoardPngToDevice(MediaDialogs& dialogs, QString file,
                                                         QString title, qint64 nowMs) {
    auto asking = dialogs.saveFile(title, QStringLiteral("board_%1.png").arg(nowMs));
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen || chosen->isEmpty()) co_return std::nullopt;
    const QString target = boardSavePath(*chosen);
    // QFile::copy() refuses to overwrite, so an existing target has to go first.
    if (QFile::exists(target) && !QFile::remove(target))
        throw BoardExportError("The old file could not be replaced");
    if (!QFile::copy(file, target)) throw BoardExportError("Copying the picture failed");
    co_return target;
}
