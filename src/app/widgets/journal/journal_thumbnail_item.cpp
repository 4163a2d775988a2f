#include "widgets/journal/journal_thumbnail_item.h"

#include "widgets/journal/journal_image_reader.h"

#include <QFileInfo>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

JournalThumbnailItem::JournalThumbnailItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        m_image = m_watcher.result();
        setStatus(m_image.isNull() ? Status::Failed : Status::Ready);
        update();
    });
}

JournalThumbnailItem::~JournalThumbnailItem() {
    // The render keeps running to its end in the pool; nobody waits for it.
    m_watcher.disconnect(this);
}

void JournalThumbnailItem::setPath(const QString& path) {
    if (path == m_path) return;
    m_path = path;
    emit sourceChanged();
}

void JournalThumbnailItem::setPdf(bool pdf) {
    if (pdf == m_pdf) return;
    m_pdf = pdf;
    emit sourceChanged();
}

void JournalThumbnailItem::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void JournalThumbnailItem::load() {
    // A tile renders once, for the file it was made with.
    if (m_started) return;
    m_started = true;
    const QString path = m_path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        setStatus(Status::Failed);
        return;
    }
    setStatus(Status::Loading);
    const bool pdf = m_pdf;
    m_watcher.setFuture(QtConcurrent::run([path, pdf] {
        return pdf ? renderJournalPdfFirstPage(path, QSize(kPdfWidth, kPdfHeight))
                   : readJournalImage(path, kImageWidth);
    }));
}

void JournalThumbnailItem::setStatus(Status status) {
    if (status == m_status) return;
    m_status = status;
    emit statusChanged();
}

void JournalThumbnailItem::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    // Cover: the image scaled to fill the item, its middle kept.
    const QSizeF box(width(), height());
    const QSizeF source = m_image.size();
    const double scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
                      shown.width(), shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), box), m_image, from);
}
