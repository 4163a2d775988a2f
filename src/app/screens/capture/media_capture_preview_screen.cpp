/*
 * Shows a captured photo or video before it is sent, lets the user edit it and closes the page
 * with a result that describes the exported file. Photos go through the draw and crop editors,
 * whose outcome is kept as an image path plus strokes not yet burnt in. Videos go through a chain
 * that finds the length, loads thumbnails, opens a player and prepares a poster, after which
 * playback and trimming share the trim bounds and the playhead. Most of the work runs in
 * coroutines that can outlive the page, so they hold a QPointer to the model and test it after a
 * wait before touching members again. The busy flag blocks editing, leaving and a second send
 * while an export runs.
 */
#include "screens/capture/media_capture_preview_screen.h"

#include "core/base/async.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "platform/keep_awake.h"
#include "platform/video_player.h"
#include "screens/capture/image_crop_editor_screen.h"
#include "screens/capture/image_draw_editor_screen.h"
#include "services/capture/capture_image_normalize.h"
#include "services/capture/capture_video_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcCapturePreview, "quillo.capture.preview")

namespace {
namespace PreviewTexts {
const TextPair back{"Back", "Vissza"};
const TextPair addMessage{"Add Message", "Üzenet hozzáadása"};
const TextPair sendAs{"Send as", "Küldés"};
const TextPair send{"Send", "Küldés"};
const TextPair draw{"Draw", "Rajzolás"};
const TextPair crop{"Crop and rotate", "Vágás és forgatás"};
const TextPair done{"Done", "Kész"};
const TextPair play{"Play", "Lejátszás"};
const TextPair pause{"Pause", "Szünet"};
const TextPair couldNotPrepare{"Could not prepare media", "Nem sikerült előkészíteni a médiát"};
const TextPair unplayable{"This video cannot be played.", "Ez a videó nem játszható le."};
}  // namespace PreviewTexts

// Shared by mediaCapturePreviewPage(), which stores the input, and the page factory, which reads
// it back; the two must use the same key.
const QString kInputArg = QStringLiteral("input");

const PageRegistration previewPage{
    {QStringLiteral("MediaCapturePreviewScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/capture/MediaCapturePreviewScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new MediaCapturePreviewScreenModel(
             c, page.args.value(kInputArg).value<MediaCapturePreviewInput>());
     }}};

// Thumbnails of the strip and the poster over the player.
constexpr int kThumbnailCount = 10;
constexpr int kThumbnailWidth = 72;
constexpr int kPosterWidth = 720;
// The playhead follows playback in steps of at least this much.
constexpr qint64 kPlayheadStepMs = 48;
// Playback this close to the end of the kept span stops and rewinds.
constexpr qint64 kEndGuardMs = 80;
constexpr int kDrawnJpegQuality = 88;

// On success path is set and error is empty; on a failed write it is the other way round.
struct BurntPicture {
    QString path;
    QString error;
};

// Runs on the worker pool: the upright picture with the strokes burnt in,
// written as "drawn_<ms>.jpg"; the input path when it is not a picture.
BurntPicture burnIntoFile(QString path, QList<DrawingStroke> strokes, QString output) {
    QImageReader reader(path);
    // Has to be set before read(): the strokes are normalised to the upright picture and would
    // land in the wrong place on an unturned one.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // Not reported as an error. The caller recognises this case by the returned path differing
    // from the output path.
    if (picture.isNull()) return {path, {}};
    const QImage burnt = burnStrokes(picture, strokes);
    QImageWriter writer(output, "jpg");
    writer.setQuality(kDrawnJpegQuality);
    // JPEG has no alpha channel, so the picture is brought to an opaque format first.
    if (!writer.write(burnt.convertToFormat(QImage::Format_RGB32)))
        return {{}, writer.errorString()};
    return {output, {}};
}

}  // namespace

MediaCapturePreviewScreenModel::MediaCapturePreviewScreenModel(ProviderContainer& container,
                                                               MediaCapturePreviewInput input,
                                                               QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_input(std::move(input))
    , m_imagePath(m_input.path)
    , m_quality(defaultUploadVideoQuality()) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(kControlsHideMs);
    connect(&m_controlsTimer, &QTimer::timeout, this, [this] {
        // Both flags are tested again when the timer fires, so controls over a paused video are
        // not hidden.
        if (m_controlsVisible && m_playing) {
            m_controlsVisible = false;
            emit videoChanged();
        }
    });
    if (m_input.isVideo) {
        // Set for videos only, hence the null checks wherever it is used.
        m_keepAwake = &container.read(keepAwakeProvider);
        fireAndForget(initVideo(), QStringLiteral("capture preview video"));
    } else {
        fireAndForget(loadImageSize(), QStringLiteral("capture preview image size"));
    }
}

// The player is disconnected before its sink is taken away, so a change it reports during the
// teardown does not reach a half-destroyed model. The screen lock is released only if playback
// still holds it.
MediaCapturePreviewScreenModel::~MediaCapturePreviewScreenModel() {
    m_controlsTimer.stop();
    if (m_player) {
        m_player->disconnect(this);
        m_player->setVideoSink(nullptr);
    }
    if (m_playing && m_keepAwake) m_keepAwake->disable();
}

void MediaCapturePreviewScreenModel::setCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    emit captionChanged();
}

void MediaCapturePreviewScreenModel::setQuality(int quality) {
    // The range check keeps the cast below within the values 0 to 2. The quality is frozen during
    // an export because buildResult() reads it only afterwards.
    if (m_busy || quality < 0 || quality > 2 || quality == int(m_quality)) return;
    m_quality = UploadVideoQuality(quality);
    emit qualityChanged();
}

QVariantMap MediaCapturePreviewScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("back"), l10n.text(PreviewTexts::back)},
            {QStringLiteral("addMessage"), l10n.text(PreviewTexts::addMessage)},
            {QStringLiteral("sendAs"), l10n.text(PreviewTexts::sendAs)},
            {QStringLiteral("send"), l10n.text(PreviewTexts::send)},
            {QStringLiteral("draw"), l10n.text(PreviewTexts::draw)},
            {QStringLiteral("crop"), l10n.text(PreviewTexts::crop)},
            {QStringLiteral("done"), l10n.text(PreviewTexts::done)},
            {QStringLiteral("play"), l10n.text(PreviewTexts::play)},
            {QStringLiteral("pause"), l10n.text(PreviewTexts::pause)},
            {QStringLiteral("unplayable"), l10n.text(PreviewTexts::unplayable)}};
}

QVariantList MediaCapturePreviewScreenModel::thumbnails() const {
    QVariantList list;
    for (const QByteArray& bytes : m_thumbnails) list.append(bytes);
    return list;
}

QVariantList MediaCapturePreviewScreenModel::poster() const {
    // A list of no or one entry, so that "no poster" is simply an empty list.
    return m_poster.isEmpty() ? QVariantList{} : QVariantList{m_poster};
}

double MediaCapturePreviewScreenModel::videoAspect() const {
    // Falls back to 16:9 while there is no player or it reports no usable ratio, so the result is
    // always above zero.
    const double aspect = m_player ? m_player->aspectRatio() : 0;
    return aspect > 0 ? aspect : 16.0 / 9.0;
}

// --- keys and caption -------------------------------------------------------

bool MediaCapturePreviewScreenModel::enterKey(bool shift) {
    // True means the key was handled. While busy, Enter is swallowed even with Shift, so the
    // caption does not change under a running export; otherwise Shift+Enter is left to the caller.
    if (m_busy) return true;
    if (shift) return false;
    send();
    return true;
}

void MediaCapturePreviewScreenModel::beginCaptionEdit() {
    if (!m_editingCaption) {
        m_editingCaption = true;
        emit captionChanged();
    }
    // Requested even when editing is already on, so the field can regain a lost focus. The flag is
    // set first, so a captionFocusChanged(true) that comes back finds nothing to do.
    emit captionFocusRequested(true);
}

void MediaCapturePreviewScreenModel::finishCaptionEdit() {
    // If this makes the field report its lost focus at once, captionFocusChanged() clears the flag
    // and announces it, and the block below does not signal a second time.
    emit captionFocusRequested(false);
    if (m_editingCaption) {
        m_editingCaption = false;
        emit captionChanged();
    }
}

void MediaCapturePreviewScreenModel::captionFocusChanged(bool focused) {
    if (focused == m_editingCaption) return;
    m_editingCaption = focused;
    emit captionChanged();
}

void MediaCapturePreviewScreenModel::back() {
    if (m_busy) return;
    m_container.read(appNavigatorProvider).pop();
}

void MediaCapturePreviewScreenModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
}

void MediaCapturePreviewScreenModel::toastError(const QString& text) {
    m_container.read(appToastProvider).show(text);
}

// --- sending ----------------------------------------------------------------

void MediaCapturePreviewScreenModel::send() {
    if (m_busy) return;
    setBusy(true);
    fireAndForget(sendFlow(), QStringLiteral("capture preview send"));
}

VantroCameraResult MediaCapturePreviewScreenModel::buildResult(const QString& path) const {
    VantroCameraResult result;
    result.path = path;
    result.isVideo = m_input.isVideo;
    result.name = m_input.name;
    // A caption of spaces alone counts as none and stays unset in the result.
    const QString caption = m_caption.trimmed();
    if (!caption.isEmpty()) result.caption = caption;
    if (m_input.isVideo) {
        // The length of the kept span, not of the source: a trim from 120 to 5000 gives 4880.
        result.durationMs = int(m_trimEndMs - m_trimStartMs);
        result.uploadQuality = m_quality;
    }
    return result;
}

QCoro::Task<void> MediaCapturePreviewScreenModel::sendFlow() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    // Stays empty when an export throws, so both kinds of media share one failure path below.
    std::optional<QString> exported;
    try {
        if (m_input.isVideo) {
            // A video neither the player nor ffprobe could read has nothing
            // to send; its error is on screen already.
            if (m_videoFailed && m_durationMs <= 0)
                throw std::runtime_error("the video cannot be read");
            // A failed player alone does not stop the send: a length known from the input or the
            // probe is enough for the trim bounds.
            auto exporting =
                exportTrimmedVideo(m_input.path, m_trimStartMs, m_trimEndMs, m_durationMs);
            QString exportedPath = co_await std::move(exporting);
            exported = std::move(exportedPath);
        } else {
            auto exporting = exportImage(false);
            QString exportedPath = co_await std::move(exporting);
            exported = std::move(exportedPath);
        }
    } catch (const std::exception& e) {
        qCInfo(lcCapturePreview) << "not sent:" << e.what();
    }
    // The page may have gone during the export. Nothing of the model, not even the toast, may be
    // used then.
    if (!self) co_return;
    if (!exported) {
        // Back to idle with the edits kept, so the user can try again.
        setBusy(false);
        toastError(m_container.read(appLocalizationsProvider).text(PreviewTexts::couldNotPrepare));
        co_return;
    }
    const VantroCameraResult result = buildResult(*exported);
    setBusy(false);
    m_container.read(appNavigatorProvider).pop(QVariant::fromValue(result));
}

// Without strokes the photo is only normalised. With strokes they are burnt into a new file on the
// worker pool. flattenOnly leaves the preview's own state alone, which lets a cancelled crop
// return to strokes that can still be edited. Throws when the drawing cannot be written.
QCoro::Task<QString> MediaCapturePreviewScreenModel::exportImage(bool flattenOnly) {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    if (m_strokes.isEmpty()) {
        auto normalizing = normalizeCapturedPhoto(m_imagePath);
        const QString path = co_await std::move(normalizing);
        co_return path;
    }
    const QString output = uploadTempFilePath(QStringLiteral("drawn"), QStringLiteral("jpg"));
    // The path and the strokes are copied into the task, so later changes to the members, or the
    // end of the model, do not affect it.
    auto work = QtConcurrent::run(burnIntoFile, m_imagePath, m_strokes, output);
    const BurntPicture burnt = co_await std::move(work);
    if (!burnt.error.isEmpty())
        throw std::runtime_error("the drawing could not be written: " + burnt.error.toStdString());
    // The new file already contains the strokes, so they are cleared together with the change of
    // path; otherwise a second export would burn them in again. When the input was not a picture
    // the path is not the output, and the strokes stay.
    if (!flattenOnly && self && burnt.path == output) {
        m_imagePath = output;
        m_strokes.clear();
        emit imageChanged();
    }
    co_return burnt.path;
}

// --- the image side ---------------------------------------------------------

QCoro::Task<void> MediaCapturePreviewScreenModel::loadImageSize() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    const QString path = m_imagePath;
    auto reading = QtConcurrent::run([path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QSize size = reader.size();
        // size() reports the stored size, before any EXIF turn. The Rotate90 bit is also part of
        // the 270 degree and mirrored quarter turns, so this one test covers them all: a stored
        // 4000x3000 becomes 3000x4000.
        if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
        return size;
    });
    const QSize size = co_await std::move(reading);
    // A crop may have replaced the image while this one was being read; the size then belongs to
    // the old file and is dropped.
    if (!self || !size.isValid() || size.isEmpty() || path != m_imagePath) co_return;
    m_imageSize = size;
    emit imageChanged();
}

void MediaCapturePreviewScreenModel::setStrokes(QList<DrawingStroke> strokes) {
    m_strokes = std::move(strokes);
    emit imageChanged();
}

void MediaCapturePreviewScreenModel::openDrawEditor() {
    if (m_busy || m_input.isVideo) return;
    fireAndForget(drawFlow(), QStringLiteral("capture preview draw"));
}

QCoro::Task<void> MediaCapturePreviewScreenModel::drawFlow() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    // The editor receives the current strokes and returns the complete list, so its result
    // replaces the old list instead of being added to it.
    auto opening =
        openImageDrawEditor(&m_container.read(appNavigatorProvider), m_imagePath, m_strokes);
    const std::optional<QList<DrawingStroke>> drawn = co_await std::move(opening);
    // Nothing means the editor was closed and the drawing stays. An empty list is a real answer
    // and clears it.
    if (!self || !drawn) co_return;
    setStrokes(*drawn);
}

void MediaCapturePreviewScreenModel::openCropEditor() {
    if (m_busy || m_input.isVideo) return;
    fireAndForget(cropFlow(), QStringLiteral("capture preview crop"));
}

QCoro::Task<void> MediaCapturePreviewScreenModel::cropFlow() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    QString flattened;
    try {
        // The crop editor sees the drawing burnt in.
        auto flattening = exportImage(true);
        QString flattenedPath = co_await std::move(flattening);
        flattened = std::move(flattenedPath);
    } catch (const std::exception& e) {
        qCInfo(lcCapturePreview) << "no crop:" << e.what();
        if (self)
            toastError(
                m_container.read(appLocalizationsProvider).text(PreviewTexts::couldNotPrepare));
        co_return;
    }
    if (!self) co_return;
    auto opening = openImageCropEditor(&m_container.read(appNavigatorProvider), flattened);
    const std::optional<QString> cropped = co_await std::move(opening);
    // On cancel the path and the strokes are still those from before, since the flattened copy was
    // never made the current image.
    if (!self || !cropped) co_return;
    m_imagePath = *cropped;
    // The cropped file was made from the flattened picture, so the strokes are already in it. The
    // old size no longer fits either and stays invalid until the new file has been read.
    m_strokes.clear();
    m_imageSize = QSize();
    emit imageChanged();
    auto sizing = loadImageSize();
    co_await std::move(sizing);
}

// --- the video side ---------------------------------------------------------

qint64 MediaCapturePreviewScreenModel::defaultTrimStartMs(qint64 durationMs) const {
    // Skips the first 120 ms of a camera recording, provided more than a second remains: 1121 ms
    // starts at 120 and keeps 1001, while 1120 ms starts at 0.
    return m_input.fromCamera && durationMs > 1120 ? 120 : 0;
}

// Tries the cheapest source first: the length given with the input, then a probe of the file, then
// a player opened just for this. Returns 0 when none of them knows it, and initVideo() then asks
// the preview's own player.
QCoro::Task<qint64> MediaCapturePreviewScreenModel::resolveVideoDurationMs() {
    if (m_input.durationMs && *m_input.durationMs > 0) co_return *m_input.durationMs;
    QPointer<MediaCapturePreviewScreenModel> self(this);
    auto probing = probeVideoDurationMs(m_input.path);
    const std::optional<qint64> probed = co_await std::move(probing);
    if (probed && *probed > 0) co_return *probed;
    // The preview was left while the file was probed: nothing to open.
    if (!self) co_return 0;
    // Last resort: a player of its own reads the length.
    std::unique_ptr<VideoPlayer> player =
        m_container.read(videoPlayerFactoryProvider).open(m_input.path);
    auto initializing = player->initialize();
    const bool ok = co_await std::move(initializing);
    // The temporary player is released on return. No member is touched after the last wait, so no
    // further check of the model is needed.
    co_return ok ? player->durationMs() : 0;
}

QCoro::Task<void> MediaCapturePreviewScreenModel::videoSettled() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    // Looks again every 10 ms until initVideo() has ended, in success or failure, or the model is
    // gone. self is tested first because the flag cannot be read from a destroyed model.
    while (self && !m_videoSettled) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(10);
        co_await tick;
    }
}

// Runs once per video. The order matters: the length sets the trim bounds, which the thumbnails,
// the first seek and the poster all depend on. m_videoSettled is set on the failure path as well,
// as videoSettled() would otherwise wait for as long as the page lives.
QCoro::Task<void> MediaCapturePreviewScreenModel::initVideo() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    auto resolving = resolveVideoDurationMs();
    const qint64 d = co_await std::move(resolving);
    if (!self) co_return;
    m_durationMs = d;
    m_trimEndMs = d < 1 ? 0 : d;
    m_trimStartMs = m_playheadMs = defaultTrimStartMs(d);
    emit videoChanged();
    if (m_durationMs > 0) {
        m_thumbnailsLoading = true;
        emit thumbnailsChanged();
        auto loading = loadThumbnails();
        co_await std::move(loading);
        if (!self) co_return;
    }
    // Held locally until it is initialised, so m_player is never a player that failed to open; on
    // failure it is destroyed with this coroutine.
    std::unique_ptr<VideoPlayer> player =
        m_container.read(videoPlayerFactoryProvider).open(m_input.path);
    auto initializing = player->initialize();
    const bool ok = co_await std::move(initializing);
    if (!self) co_return;
    if (!ok) {
        m_videoFailed = true;
        m_videoSettled = true;
        emit videoChanged();
        co_return;
    }
    // Neither the input nor the probe gave a length, so the trim bounds are set now from the
    // opened player.
    if (m_durationMs < 1) {
        m_durationMs = m_trimEndMs = player->durationMs();
        m_trimStartMs = m_playheadMs = defaultTrimStartMs(m_durationMs);
    }
    // The move below hands over ownership without moving the player itself, so the raw pointer
    // stays valid.
    VideoPlayer* raw = player.get();
    connect(raw, &VideoPlayer::changed, this, &MediaCapturePreviewScreenModel::onVideoTick);
    m_player = std::move(player);
    // The view may have attached its sink before there was a player; attachVideoSink() kept it for
    // this moment.
    if (m_sink) m_player->setVideoSink(qobject_cast<QVideoSink*>(m_sink.data()));
    QByteArray poster;
    // Only a start after zero needs the seek and a poster, which covers the player until it shows
    // the frame at the trim start.
    if (m_trimStartMs > 0) {
        auto seeking = m_player->seekTo(m_trimStartMs);
        co_await std::move(seeking);
        if (!self) co_return;
        try {
            auto grabbing = videoThumbnailAtMs(m_input.path, m_trimStartMs, true, kPosterWidth);
            const std::optional<QByteArray> grabbed = co_await std::move(grabbing);
            poster = grabbed.value_or(QByteArray());
        } catch (const std::exception& e) {
            qCInfo(lcCapturePreview) << "no poster:" << e.what();
        }
        if (!self) co_return;
    }
    // Set together with the poster and announced by one signal, so the player does not appear
    // uncovered first.
    m_videoReady = true;
    m_poster = poster;
    m_posterVisible = !poster.isEmpty() && m_trimStartMs > 0;
    emit videoChanged();
    // Also true for an empty list, so this covers both a length that was unknown at the first
    // attempt and an attempt in which no frame could be read.
    const bool allEmpty = std::all_of(m_thumbnails.cbegin(), m_thumbnails.cend(),
                                      [](const QByteArray& b) { return b.isEmpty(); });
    if (m_durationMs > 0 && allEmpty) {
        auto loading = loadThumbnails();
        co_await std::move(loading);
        if (!self) co_return;
    }
    m_videoSettled = true;
    scheduleControlsHide();
}

QCoro::Task<void> MediaCapturePreviewScreenModel::loadThumbnails() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    if (m_durationMs <= 0) {
        m_thumbnailsLoading = false;
        emit thumbnailsChanged();
        co_return;
    }
    // Starts with ten empty entries, so the strip has its full length at once and fills up frame
    // by frame.
    m_thumbnails = QList<QByteArray>(kThumbnailCount);
    emit thumbnailsChanged();
    // The span is copied once, so the frames stay evenly spread even if the user moves the trim
    // handles during loading. An empty or reversed span extends to the end of the video.
    const qint64 a = m_trimStartMs;
    const qint64 b = m_trimStartMs >= m_trimEndMs ? m_durationMs : m_trimEndMs;
    const QString path = m_input.path;
    const bool fromCamera = m_input.fromCamera;
    for (int i = 0; i < kThumbnailCount; ++i) {
        // Spreads the frames from the start to one millisecond before the end. For 0 to 10000 the
        // second is at 1111 and the last at 9999. A span of at most 1 ms uses its start for every
        // frame.
        const qint64 t =
            b - a <= 1 ? a
                       : a + std::llround(double(b - a - 1) * double(i) / (kThumbnailCount - 1));
        QByteArray bytes;
        try {
            auto grabbing = videoThumbnailAtMs(path, t, fromCamera && t <= 200, kThumbnailWidth);
            const std::optional<QByteArray> grabbed = co_await std::move(grabbing);
            bytes = grabbed.value_or(QByteArray());
        } catch (const std::exception& e) {
            // One unreadable frame leaves its entry empty and the loop goes on.
            qCInfo(lcCapturePreview) << "no thumbnail:" << e.what();
        }
        if (!self) co_return;
        m_thumbnails[i] = bytes;
        emit thumbnailsChanged();
    }
    m_thumbnailsLoading = false;
    emit thumbnailsChanged();
}

void MediaCapturePreviewScreenModel::attachVideoSink(QObject* sink) {
    // Remembered even without a player, since the view and the player can be ready in either
    // order.
    m_sink = sink;
    if (m_player) m_player->setVideoSink(qobject_cast<QVideoSink*>(sink));
}

void MediaCapturePreviewScreenModel::onVideoTick() {
    if (!m_player || !m_player->isInitialized()) return;
    const qint64 p = m_player->positionMs();
    // The player now stands still at the trim start, so the poster is no longer needed to cover
    // another frame.
    if (m_posterVisible && std::abs(p - m_trimStartMs) <= kPlayheadStepMs && !m_player->isPlaying())
        dismissPoster();
    // Limits how often the view is updated: from 1000 a position of 1040 is ignored and 1048 is
    // taken.
    if (std::abs(p - m_playheadMs) >= kPlayheadStepMs) {
        m_playheadMs = p;
        emit videoChanged();
    }
    // Stops slightly early, as positions arrive in steps and could jump past the end: with the end
    // at 5000 playback stops from 4920 on.
    if (m_playing && p >= m_trimEndMs - kEndGuardMs) {
        // The state changes before the player is told: a player that reports
        // the pause at once calls this again, which must find it stopped.
        m_playing = false;
        m_playheadMs = m_trimStartMs;
        m_controlsVisible = true;
        m_controlsTimer.stop();
        if (m_keepAwake) m_keepAwake->disable();
        fireAndForget(m_player->seekTo(m_trimStartMs), QStringLiteral("rewind the preview"));
        m_player->pause();
        emit videoChanged();
    }
}

void MediaCapturePreviewScreenModel::playPause() {
    if (m_busy || !m_player) return;
    fireAndForget(togglePlayback(), QStringLiteral("capture preview playback"));
}

QCoro::Task<void> MediaCapturePreviewScreenModel::togglePlayback() {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    if (!m_player) co_return;
    if (m_playing) {
        m_playing = false;
        if (m_keepAwake) m_keepAwake->disable();
        m_player->pause();
        emit videoChanged();
    } else {
        dismissPoster();
        // The upper bound is never below the lower one, which std::clamp requires, even if the
        // trim end lies before the start.
        qint64 from = std::clamp(m_playheadMs, m_trimStartMs, std::max(m_trimStartMs, m_trimEndMs));
        // Starting this close to the end would be stopped by the next tick, so playback begins
        // again from the trim start.
        if (from >= m_trimEndMs - kEndGuardMs) from = m_trimStartMs;
        auto seeking = m_player->seekTo(from);
        co_await std::move(seeking);
        // The flag is set only after the seek, so ticks that arrive during it cannot trigger the
        // stop at the end.
        if (!self || !m_player) co_return;
        m_playing = true;
        m_playheadMs = from;
        if (m_keepAwake) m_keepAwake->enable();
        m_player->play();
        emit videoChanged();
    }
    // After a start the controls hide by themselves; after a pause they stay.
    showControls(m_playing);
}

void MediaCapturePreviewScreenModel::showControls(bool autoHide) {
    m_controlsTimer.stop();
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        emit videoChanged();
    }
    if (autoHide) scheduleControlsHide();
}

void MediaCapturePreviewScreenModel::scheduleControlsHide() {
    m_controlsTimer.stop();
    // Does nothing unless the video plays. Stopping the timer first makes each call begin a full
    // new interval.
    if (m_controlsVisible && m_playing) m_controlsTimer.start();
}

void MediaCapturePreviewScreenModel::hideControls() {
    m_controlsTimer.stop();
    if (m_controlsVisible) {
        m_controlsVisible = false;
        emit videoChanged();
    }
}

void MediaCapturePreviewScreenModel::surfaceTap() {
    if (m_controlsVisible)
        hideControls();
    else
        showControls(m_playing);
}

void MediaCapturePreviewScreenModel::dismissPoster() {
    if (!m_posterVisible) return;
    m_posterVisible = false;
    emit videoChanged();
}

void MediaCapturePreviewScreenModel::pauseForTrim() {
    // Leaves early when already paused, which keeps the release of the screen lock paired with its
    // one enable() in togglePlayback().
    if (!m_playing) return;
    m_playing = false;
    if (m_keepAwake) m_keepAwake->disable();
    if (m_player) m_player->pause();
    emit videoChanged();
    showControls(false);
}

void MediaCapturePreviewScreenModel::trimRangeChanged(int start, int end) {
    if (m_busy) return;
    m_trimStartMs = start;
    m_trimEndMs = end;
    // Moves the playhead along when a handle passes it: at 500 with a new start of 1000 it becomes
    // 1000.
    m_playheadMs = std::clamp<qint64>(m_playheadMs, start, std::max(start, end));
    emit videoChanged();
    pauseForTrim();
}

void MediaCapturePreviewScreenModel::trimSeek(int ms) {
    if (m_busy) return;
    const qint64 m = std::clamp<qint64>(ms, m_trimStartMs, std::max(m_trimStartMs, m_trimEndMs));
    m_playheadMs = m;
    emit videoChanged();
    // A single jump, so it goes straight to the player, unlike the stream of positions in
    // trimHandleScrub().
    if (m_player) fireAndForget(m_player->seekTo(m), QStringLiteral("capture preview seek"));
    pauseForTrim();
}

void MediaCapturePreviewScreenModel::trimHandleScrub(int ms) {
    if (m_busy) return;
    const qint64 m = std::clamp<qint64>(ms, m_trimStartMs, std::max(m_trimStartMs, m_trimEndMs));
    m_playheadMs = m;
    emit videoChanged();
    fireAndForget(seekThrottled(m), QStringLiteral("capture preview scrub"));
}

// Keeps at most one of its seeks running and remembers only the newest request meanwhile. If 200
// and 300 arrive while 100 is being sought, 200 is overwritten and the next seek goes to 300, so
// the player always ends at the last position asked for.
QCoro::Task<void> MediaCapturePreviewScreenModel::seekThrottled(qint64 ms) {
    QPointer<MediaCapturePreviewScreenModel> self(this);
    if (!m_player || !m_player->isInitialized()) co_return;
    if (m_seekInFlight) {
        m_pendingSeek = ms;
        co_return;
    }
    m_seekInFlight = true;
    m_pendingSeek.reset();
    auto seeking = m_player->seekTo(ms);
    co_await std::move(seeking);
    if (!self) co_return;
    // Must be cleared before the call below, which would otherwise just queue its own request and
    // stop.
    m_seekInFlight = false;
    if (m_pendingSeek) {
        const qint64 next = *m_pendingSeek;
        m_pendingSeek.reset();
        auto again = seekThrottled(next);
        co_await std::move(again);
    }
}

// --- opening ------------------------------------------------------------------

AppPage mediaCapturePreviewPage(MediaCapturePreviewInput input) {
    return AppPage{QStringLiteral("MediaCapturePreviewScreen"),
                   {{kInputArg, QVariant::fromValue(std::move(input))}}};
}

QCoro::Task<std::optional<VantroCameraResult>> openMediaCapturePreview(
    AppNavigator* navigator, MediaCapturePreviewInput input) {
    if (!navigator) co_return std::nullopt;
    auto opening =
        navigator->pushAppPage(mediaCapturePreviewPage(std::move(input)), std::nullopt, true);
    const QVariant result = co_await std::move(opening);
    // Going back pops no value, so the type does not match and the caller gets nothing.
    if (result.metaType() != QMetaType::fromType<VantroCameraResult>()) co_return std::nullopt;
    const VantroCameraResult sent = result.value<VantroCameraResult>();
    co_return sent;
}
