#include "widgets/journal/journal_image_reader.h"

#include <QFile>
#include <QImageReader>
#include <QPdfDocument>

#include <libheif/heif.h>

#include <memory>

namespace {

// libheif's own limits keep hostile sizes out; this keeps what reaches Qt sane.
constexpr qint64 kMaxHeifPixels = 120'000'000;

QImage readHeif(const QString& path) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        &heif_context_free);
    if (!context) return {};
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), file.constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, &heif_image_handle_release);
    const qint64 pixels = qint64(heif_image_handle_get_width(handle.get())) *
                          heif_image_handle_get_height(handle.get());
    if (pixels <= 0 || pixels > kMaxHeifPixels) return {};
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    int stride = 0;
    const uint8_t* data =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0) return {};
    return QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
}

}  // namespace

bool looksLikeHeif(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp") return false;
    static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim",
                                          "heis", "mif1", "msf1", "avif"};
    return brands.contains(head.mid(8, 4));
}

QImage readJournalImage(const QString& path, int width) {
    QImage image;
    if (looksLikeHeif(path)) {
        image = readHeif(path);
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (width > 0 && size.isValid() && size.width() > width)
            reader.setScaledSize(QSize(width, std::max(1, size.height() * width / size.width())));
        image = reader.read();
    }
    if (image.isNull()) return {};
    if (width > 0 && image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

QImage renderJournalPdfFirstPage(const QString& path, QSize size) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
    QImage page = document.render(0, size);
    document.close();
    return page;
}
