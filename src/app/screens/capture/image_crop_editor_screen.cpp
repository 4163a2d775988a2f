/*
 * Drives the crop page from opening a picture to handing back the cropped file. The model decodes
 * on a worker, turns drags into a normalised frame, and replaces its working file after each
 * successful turn or mirror. Worker results return to the model's thread through runOffThread, and
 * m_busy keeps turning, cropping, dragging and closing from overlapping. CropFramePainter draws
 * the frame from the picture's place and the normalised crop. openImageCropEditor pushes the
 * registered page and waits for the path that apply() passes to the navigator.
 */
#include "screens/capture/image_crop_editor_screen.h"

#include "core/capture/media_image_layout.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "services/upload/upload_video_prepare.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPainter>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const TextPair kCropRotate{"Rotate 90°", "Forgatás 90°"};
const TextPair kCropFlipH{"Flip horizontal", "Tükrözés vízszintesen"};
const TextPair kCropFlipV{"Flip vertical", "Tükrözés függőlegesen"};
const TextPair kCropHint{"Drag the corners to crop", "Húzd a sarkokat a vágáshoz"};
const TextPair kCropClose{"Close", "Bezárás"};
const TextPair kCropApply{"Apply", "Alkalmaz"};
const TextPair kCropEditorUnreadable{"This file is not a picture that can be opened.",
                                     "Ez a fájl nem megnyitható kép."};
// This text and the next are shown as toasts by the model, so texts() does not pass them to the
// view.
const TextPair kCropTransformFailed{"Couldn't turn the picture", "Nem sikerült elforgatni a képet"};
const TextPair kCropWriteFailed{"Couldn't crop the picture", "Nem sikerült kivágni a képet"};

// The picture on screen needs no more pixels than a large display shows.
constexpr int kCropDisplayMaxSide = 2560;

// Runs `work` on the worker pool and hands its value to `done` on the
// model's thread, unless the model is gone by then.
template <typename T, typename Work, typename Done>
void runOffThread(QObject* owner, Work work, Done done) {
    // The watcher is a child of the owner and the owner is also the connection's context, so
    // neither callback nor watcher outlives it. The work itself still runs to its end on the pool,
    // so it must capture values and never the owner.
    auto* watcher = new QFutureWatcher<T>(owner);
    // Connected before setFuture, so that even work that finishes at once is noticed.
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, done] {
        const T value = watcher->result();
        // Deletion is deferred because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        done(value);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
}  // namespace

ImageCropEditorScreenModel::ImageCropEditorScreenModel(ProviderContainer& container, QString path,
                                                       QObject* parent)
    : QObject(parent), m_container(container), m_workingPath(std::move(path)) {
    // The result arrives later through the event loop, so the page starts neither ready nor
    // unreadable.
    load();
}

QVariantMap ImageCropEditorScreenModel::texts() const {
    // The texts property is declared constant, so the view is not told of a language change while
    // the page is open.
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("rotate"), l10n.text(kCropRotate)},
            {QStringLiteral("flipHorizontal"), l10n.text(kCropFlipH)},
            {QStringLiteral("flipVertical"), l10n.text(kCropFlipV)},
            {QStringLiteral("hint"), l10n.text(kCropHint)},
            {QStringLiteral("close"), l10n.text(kCropClose)},
            {QStringLiteral("apply"), l10n.text(kCropApply)},
            {QStringLiteral("unreadable"), l10n.text(kCropEditorUnreadable)}};
}

void ImageCropEditorScreenModel::load() {
    // The worker gets its own copy of the path and does not touch the model.
    const QString path = m_workingPath;
    runOffThread<Loaded>(
        this,
        [path] {
            // The size is that of the full picture while the decoded image is limited to
            // kCropDisplayMaxSide. Layout needs only the proportions of the full size.
            return Loaded{uprightPictureSize(path), readUprightPicture(path, kCropDisplayMaxSide)};
        },
        [this](const Loaded& loaded) {
            if (loaded.size.isEmpty() || loaded.picture.isNull()) {
                // m_imageSize stays invalid here, which keeps ready() false and makes turning and
                // applying return at once.
                m_unreadable = true;
            } else {
                m_imageSize = loaded.size;
                m_picture = loaded.picture;
            }
            // Sent after the members are set and for both outcomes, because the unreadable flag is
            // also announced by pictureChanged.
            emit pictureChanged();
            emit layoutChanged();
            emit stateChanged();
        });
}

void ImageCropEditorScreenModel::setAreaSize(const QSizeF& size) {
    if (m_area == size) return;
    m_area = size;
    emit layoutChanged();
}

QRectF ImageCropEditorScreenModel::imageRect() const {
    if (!ready()) return {};
    // Computed afresh on each call, so a drag follows the current area even if it was resized in
    // between.
    return MediaImageLayout::fit(QSizeF(m_imageSize), m_area).imageRect;
}

QRectF ImageCropEditorScreenModel::cropRectValue() const {
    // Built from two corners: left 0.25 and right 0.75 give x 0.25 and width 0.5.
    return QRectF(QPointF(m_crop.left, m_crop.top), QPointF(m_crop.right, m_crop.bottom));
}

void ImageCropEditorScreenModel::setCrop(const crop_edit::CropRect& crop) {
    // A drag held against a limit gives the same frame again and sends no signal.
    if (m_crop == crop) return;
    m_crop = crop;
    emit cropChanged();
}

void ImageCropEditorScreenModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
    // canApply depends on m_busy but is announced by stateChanged, so both signals are needed.
    emit stateChanged();
}

void ImageCropEditorScreenModel::panStart(double x, double y) {
    const QRectF rect = imageRect();
    // A start away from the corners also clears an earlier handle, so the updates that follow do
    // nothing.
    m_handle = rect.isEmpty() || m_busy ? std::nullopt
                                        : crop_edit::pickHandle(QPointF(x, y), rect, m_crop);
}

void ImageCropEditorScreenModel::panUpdate(double dx, double dy) {
    if (!m_handle || m_busy) return;
    // The delta is added to the present frame, so it must be the movement since the last update,
    // not since the start of the drag.
    setCrop(crop_edit::dragged(m_crop, *m_handle, QPointF(dx, dy), imageRect()));
}

void ImageCropEditorScreenModel::panEnd() {
    m_handle.reset();
}

void ImageCropEditorScreenModel::rotate90() {
    runTransform(crop_edit::Transform::rotateLeft);
}
void ImageCropEditorScreenModel::flipHorizontal() {
    runTransform(crop_edit::Transform::mirrorHorizontal);
}
void ImageCropEditorScreenModel::flipVertical() {
    runTransform(crop_edit::Transform::mirrorVertical);
}

void ImageCropEditorScreenModel::showError(const QString& text) {
    m_container.read(appToastProvider).error(text);
}

void ImageCropEditorScreenModel::runTransform(crop_edit::Transform transform) {
    // A second turn has to wait, because it must start from the file the first one writes.
    if (m_busy || !ready()) return;
    setBusy(true);
    const QString path = m_workingPath;
    // Writing to a path of its own leaves the current working file usable if the turn fails.
    const QString output = uploadTempFilePath(QStringLiteral("xfm"), QStringLiteral("jpg"));
    struct Turned {
        crop_edit::EditOutcome outcome;
        QImage picture;
    };
    runOffThread<Turned>(
        this,
        [path, transform, output] {
            Turned turned{crop_edit::transformFile(path, transform, output), {}};
            // The preview is decoded from the written file, so the screen shows what the next edit
            // will start from.
            if (turned.outcome.error.isEmpty())
                turned.picture = readUprightPicture(output, kCropDisplayMaxSide);
            return turned;
        },
        [this](const Turned& turned) {
            setBusy(false);
            // A file that was written but cannot be read back counts as a failure too; its outcome
            // has no error text.
            if (!turned.outcome.error.isEmpty() || turned.picture.isNull()) {
                // The picture and the frame stay as they were.
                qWarning().noquote() << "Turning the picture failed:" << turned.outcome.error;
                showError(m_container.read(appLocalizationsProvider).text(kCropTransformFailed));
                return;
            }
            // Path, size and preview change together, and only after success, so they keep
            // describing the same file.
            m_workingPath = turned.outcome.path;
            m_imageSize = turned.outcome.size;
            m_picture = turned.picture;
            // The old fractions refer to the picture before the turn, so the drag is dropped and
            // the frame goes back to the whole picture.
            m_handle.reset();
            setCrop({});
            emit pictureChanged();
            emit layoutChanged();
        });
}

void ImageCropEditorScreenModel::apply() {
    if (!canApply()) return;
    setBusy(true);
    const QString path = m_workingPath;
    // The frame is copied when the user applies, so the worker does not read m_crop.
    const crop_edit::CropRect crop = m_crop;
    const QString output = uploadTempFilePath(QStringLiteral("crop"), QStringLiteral("jpg"));
    runOffThread<crop_edit::EditOutcome>(
        this, [path, crop, output] { return crop_edit::cropFile(path, crop, output); },
        [this](const crop_edit::EditOutcome& outcome) {
            setBusy(false);
            auto& navigator = m_container.read(appNavigatorProvider);
            if (!outcome.error.isEmpty()) {
                // Closing without a result keeps the caller's picture as it was.
                qWarning().noquote() << "Cropping the picture failed:" << outcome.error;
                showError(m_container.read(appLocalizationsProvider).text(kCropWriteFailed));
                // Popping without a value makes openImageCropEditor return nothing.
                navigator.pop();
                return;
            }
            navigator.pop(outcome.path);
        });
}

void ImageCropEditorScreenModel::close() {
    // The page stays open while a worker runs, so its result or error can still be shown or
    // returned.
    if (m_busy) return;
    m_container.read(appNavigatorProvider).pop();
}

CropFramePainter::CropFramePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CropFramePainter::setImageRect(const QRectF& rect) {
    if (m_image == rect) return;
    m_image = rect;
    emit changed();
    // Asks the scene for a repaint; paint() then runs with the new value.
    update();
}

void CropFramePainter::setCropRect(const QRectF& rect) {
    if (m_crop == rect) return;
    m_crop = rect;
    emit changed();
    update();
}

void CropFramePainter::paint(QPainter* painter) {
    const QRectF& r = m_image;
    if (r.isEmpty()) return;
    const QRectF c(r.left() + m_crop.left() * r.width(), r.top() + m_crop.top() * r.height(),
                   m_crop.width() * r.width(), m_crop.height() * r.height());
    const QColor dim(0, 0, 0, 140);  // 55 %
    // The left and right bands take the full height, and the top and bottom ones only the width
    // between them. The bands do not overlap, so the half-transparent colour is not laid twice at
    // the corners.
    painter->fillRect(QRectF(QPointF(r.left(), r.top()), QPointF(c.left(), r.bottom())), dim);
    painter->fillRect(QRectF(QPointF(c.right(), r.top()), QPointF(r.right(), r.bottom())), dim);
    painter->fillRect(QRectF(QPointF(c.left(), r.top()), QPointF(c.right(), c.top())), dim);
    painter->fillRect(QRectF(QPointF(c.left(), c.bottom()), QPointF(c.right(), r.bottom())), dim);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(c);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    // The discs have a radius of 7, well inside kHandleReach, so a corner can be grabbed from
    // outside its disc.
    for (const QPointF& corner : {c.topLeft(), c.topRight(), c.bottomLeft(), c.bottomRight()})
        painter->drawEllipse(corner, 7, 7);
}

// The path is taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::optional<QString>> openImageCropEditor(AppNavigator* navigator, QString path) {
    auto opening = navigator->pushAppPage(
        AppPage{QStringLiteral("ImageCropEditorScreen"), {{QStringLiteral("path"), path}}},
        std::nullopt, true);
    const QVariant result = co_await std::move(opening);
    const QString cropped = result.toString();
    // A page closed without a value gives an invalid QVariant, which converts to an empty string.
    if (cropped.isEmpty()) co_return std::nullopt;
    co_return cropped;
}

namespace {
// Registered during static initialisation. The page name and the path argument must match those
// used in openImageCropEditor. The model is created without a parent, so its lifetime is up to the
// caller of this factory.
const PageRegistration imageCropEditorPage{
    {QStringLiteral("ImageCropEditorScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/capture/ImageCropEditorScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new ImageCropEditorScreenModel(c,
                                               page.args.value(QStringLiteral("path")).toString());
     }}};
}  // namespace
