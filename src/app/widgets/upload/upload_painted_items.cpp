/*
 * Paints the upload rows' progress track, progress ring, video still and photo thumbnail. The
 * track and ring redraw from values set on them, and their setters skip unchanged values so that
 * no repaint is wasted. The two picture items load from a path: the photo is decoded at once
 * inside setPath, while the video frame comes later from an ffmpeg process. Both scale the picture
 * to cover the item and centre it, and paint no picture until one is loaded.
 */
#include "widgets/upload/upload_painted_items.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>
#include <numbers>

// Works out the filled part of the track. A progress of 0 or more fills from the left, at least 12
// wide but no wider than the track: at width 200, 0.03 gives 12 instead of 6, and 0.5 gives 100. A
// negative progress means the amount is unknown, and t then moves a band instead.
UploadTrackFill uploadTrackFill(double width, double progress, double t) {
    if (progress >= 0) {
        return {0, std::min(width, std::max(12.0, std::clamp(progress, 0.0, 1.0) * width))};
    }
    // The band swells and shrinks between 0.5 and 0.06 of the width as it moves right. At width
    // 200, t = 0.25 gives a band of 100 at left 31, and t = 0.75 one of 12 at left 93.
    const double band = (0.28 + 0.22 * std::sin(2 * std::numbers::pi * t)) * width;
    const double shown = std::max(12.0, band);
    const double left = std::max(0.0, std::min(0.62 * t * width, width - band));
    return {left, std::min(shown, width)};
}

UploadTrack::UploadTrack(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void UploadTrack::setProgress(double p) {
    if (m_progress == p) return;
    m_progress = p;
    emit changed();
    update();
}

void UploadTrack::setLoop(double t) {
    if (m_loop == t) return;
    m_loop = t;
    emit changed();
    update();
}

void UploadTrack::paint(QPainter* painter) {
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 20));
    painter->drawRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    const UploadTrackFill fill = uploadTrackFill(w, m_progress, m_loop);
    const QRectF capsule(fill.left, 0, fill.width, h);
    // Three palettes, one per third of the loop; the gradient slides with t.
    static const QColor palettes[3][3] = {
        {QColor("#7C4DFF"), QColor("#448AFF"), QColor("#18FFFF")},
        {QColor("#448AFF"), QColor("#18FFFF"), QColor("#69F0AE")},
        {QColor("#18FFFF"), QColor("#7C4DFF"), QColor("#FF4081")},
    };
    // A loop of 0.5 picks palette 1; a loop of exactly 1 gives 3, which the remainder brings back
    // to 0 and so keeps inside the table.
    const int palette = int(std::floor(3 * m_loop)) % 3;
    // Runs from minus half the fill at loop 0, through 0 at 0.5, to plus half at 1.
    const double shift = (2 * m_loop - 1) * fill.width / 2;
    QLinearGradient gradient(capsule.left() + shift, 0, capsule.right() + shift, 0);
    gradient.setColorAt(0, palettes[palette][0]);
    gradient.setColorAt(0.5, palettes[palette][1]);
    gradient.setColorAt(1, palettes[palette][2]);
    // The shifted gradient leaves up to half of the fill uncovered; reflecting it fills that part
    // with mirrored colours instead of a flat end colour.
    gradient.setSpread(QGradient::ReflectSpread);
    QPainterPath path;
    path.addRoundedRect(capsule, h / 2, h / 2);
    painter->fillPath(path, gradient);
    // The shimmer: a white band 0.35 of the fill wide, sweeping across it.
    painter->save();
    // The band starts and ends its sweep outside the fill, so it is clipped to the capsule. For a
    // fill 100 wide the band is 35 wide and its left edge goes from 35 before the fill to the
    // fill's right end.
    painter->setClipPath(path);
    const double band = 0.35 * fill.width;
    const double bandLeft = fill.left - band + m_loop * (fill.width + band);
    QLinearGradient shimmer(bandLeft, 0, bandLeft + band, 0);
    shimmer.setColorAt(0, QColor(255, 255, 255, 0));
    shimmer.setColorAt(0.5, QColor(255, 255, 255, 107));
    shimmer.setColorAt(1, QColor(255, 255, 255, 0));
    painter->fillRect(QRectF(bandLeft, 0, band, h), shimmer);
    painter->restore();
}

UploadRing::UploadRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void UploadRing::setProgress(double p) {
    if (m_progress == p) return;
    m_progress = p;
    emit changed();
    update();
}

void UploadRing::setRingStyle(int style) {
    if (m_style == style) return;
    m_style = style;
    emit changed();
    update();
}

void UploadRing::paint(QPainter* painter) {
    const bool cyan = m_style == 0;
    QColor track(cyan ? "#B2EBF2" : "#FFE894");
    track.setAlphaF(cyan ? 0.45 : 0.28);
    QColor arc(cyan ? "#26C6DA" : "#FFEB3B");
    arc.setAlphaF(0.95);
    const double side = std::min(width(), height());
    // The 3-wide pen is centred on the outline, so the radius gives up 1.5 to keep the stroke
    // inside: a side of 24 gives radius 10.5 and an outer edge at 12.
    const double radius = (side - 3) / 2;
    const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track, 3));
    painter->drawEllipse(circle);
    // A negative progress becomes 0, which leaves the track without an arc.
    const double p = std::clamp(m_progress, 0.0, 1.0);
    // A progress of 0.25 gives a span of -1440 sixteenths, a quarter turn.
    if (p > 0) {
        painter->setPen(QPen(arc, 3, Qt::SolidLine, Qt::RoundCap));
        // From 12 o'clock, clockwise (Qt counts counter-clockwise in 1/16°).
        painter->drawArc(circle, 90 * 16, -int(std::lround(p * 360 * 16)));
    }
}

UploadVideoStill::UploadVideoStill(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

UploadVideoStill::~UploadVideoStill() {
    if (m_process) {
        // Disconnected first, so that the end of the killed process cannot call back into an
        // object being destroyed. The wait for that end is limited to one second.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void UploadVideoStill::setPath(const QString& path) {
    if (m_path == path) return;
    m_path = path;
    emit pathChanged();
    // Asked once, a turn after the row is built (nothing when it is gone by then).
    if (!m_requested) {
        m_requested = true;
        // request reads m_path when it runs, so a path set again before then is the one used.
        QTimer::singleShot(0, this, &UploadVideoStill::request);
    }
}

// Has ffmpeg write one frame as a JPEG to its standard output, without blocking the interface. An
// empty path, a missing file, a failed run or unreadable output leaves the item unpainted.
void UploadVideoStill::request() {
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile()) return;
    auto* process = new QProcess(this);
    m_process = process;
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process](int code) {
        const QByteArray jpeg = process->readAllStandardOutput();
        process->deleteLater();
        if (code != 0 || jpeg.isEmpty()) return;
        QImage image = QImage::fromData(jpeg, "JPEG");
        if (image.isNull()) return;
        m_image = std::move(image);
        emit readyChanged();
        update();
    });
    // A process that fails to start never emits finished, so it has to be released here.
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) process->deleteLater();
    });
    // The "file:" prefix keeps a colon in the path from being read as a protocol. The scale caps
    // the width at 160 without enlarging smaller videos, and -2 derives an even height: 1920 by
    // 1080 becomes 160 by 90. The inner quotes keep the comma in min() from ending the filter.
    process->start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                    QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                    QStringLiteral("file:") + QFileInfo(m_path).absoluteFilePath(),
                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                    QStringLiteral("scale='min(160,iw)':-2"), QStringLiteral("-q:v"),
                    QStringLiteral("8"), QStringLiteral("-f"), QStringLiteral("image2pipe"),
                    QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("pipe:1")});
}

void UploadVideoStill::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF box = size();
    // Cropped to fill.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    // The overhang is split evenly through a negative offset: a 160 by 90 frame in a 52 by 52 box
    // is drawn about 92.4 wide from x = -20.2.
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, m_image);
    // The dark veil goes over the frame and under the mark, so the white triangle stands out on
    // bright pictures too.
    painter->fillRect(QRectF(QPointF(0, 0), box), QColor(0, 0, 0, 56));
    // The play mark.
    const double s = std::min(box.width(), box.height()) * 0.32;
    // In a 52 by 52 box s is 16.64, and the triangle reaches 5.8 left and 8.3 right of the centre.
    const QPointF c(box.width() / 2, box.height() / 2);
    QPainterPath play;
    play.moveTo(c.x() - s * 0.35, c.y() - s * 0.5);
    play.lineTo(c.x() + s * 0.5, c.y());
    play.lineTo(c.x() - s * 0.35, c.y() + s * 0.5);
    play.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(play, Qt::white);
}

namespace {

// The scaled picture covers the box and overhangs on one axis: 52 by 104 in a 52 by 52 box starts
// at y = -26.
void drawCropped(QPainter* painter, const QImage& image, const QSizeF& box) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF scaled = QSizeF(image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, image);
}

}  // namespace

UploadPhotoThumb::UploadPhotoThumb(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void UploadPhotoThumb::setPath(const QString& path) {
    if (m_path == path) return;
    m_path = path;
    emit pathChanged();
    // Taken before the old image is dropped, so that readyChanged is sent only when readiness
    // differs afterwards. Going from one readable photo to another is covered by update() alone.
    const bool wasReady = ready();
    m_image = QImage();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        // Applies the orientation stored in the photo, which would otherwise show turned camera
        // pictures on their side.
        reader.setAutoTransform(true);
        // An item not yet placed in a window has no pixel ratio to ask for and counts as 1.
        const double dpr = window() ? window()->devicePixelRatio() : 1.0;
        const int target = int(std::lround(52 * dpr));
        const QSize size = reader.size();
        // Scaling while reading avoids keeping the full picture: at a ratio of 2 the target is
        // 104, and 4000 by 3000 is read as 104 by 78. The lower limit of 1 keeps a very flat
        // picture from getting height 0. When the size is not known beforehand, the picture is
        // read unscaled.
        if (size.isValid() && size.width() > target)
            reader.setScaledSize(QSize(target, std::max(1, size.height() * target / size.width())));
        m_image = reader.read();
    }
    if (wasReady != ready()) emit readyChanged();
    update();
}

void UploadPhotoThumb::paint(QPainter* painter) {
    if (!m_image.isNull()) drawCropped(painter, m_image, size());
}
