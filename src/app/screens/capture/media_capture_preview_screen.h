#pragma once
// The preview between taking or picking a photo or video and sending it
// (MediaCapturePreviewScreen.qml). An image can be drawn on and cropped (the
// draw and crop editors are pushed from the tool row); a video plays, is
// trimmed on the strip and gets a send quality; both take a caption. Send
// prepares the final file (strokes burnt in, turned upright, cut to the kept
// span) and pops the page with a VantroCameraResult; back pops it with none.
//
//   auto opening = openMediaCapturePreview(&navigator, {path, false, "photo.jpg"});
//   if (auto result = co_await std::move(opening)) ...   // the user sent

#include "core/base/providers.h"
#include "core/capture/drawing_stroke.h"
#include "core/capture/vantro_camera_result.h"
#include "core/shell/app_routes.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppNavigator;
class KeepAwake;
class VideoPlayer;
class VideoPlayerFactory;

struct MediaCapturePreviewInput {
    QString path;
    bool isVideo = false;
    // Handed back in the result unchanged.
    QString name;
    // The known length of a video; measured when absent or not positive.
    std::optional<qint64> durationMs;
    // Recorded by the in-app camera: its first 120 ms are cut by default.
    bool fromCamera = false;
    bool fromDeviceGallery = false;
};

class MediaCapturePreviewScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(bool isVideo READ isVideo CONSTANT)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)
    Q_PROPERTY(QVariant strokes READ strokesValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasStrokes READ hasStrokes NOTIFY imageChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(bool editingCaption READ editingCaption NOTIFY captionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // 0 SD, 1 HD, 2 2K.
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY qualityChanged)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY textsChanged)
    // The video side.
    Q_PROPERTY(bool videoReady READ videoReady NOTIFY videoChanged)
    Q_PROPERTY(bool videoFailed READ videoFailed NOTIFY videoChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY videoChanged)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY videoChanged)
    Q_PROPERTY(int trimStartMs READ trimStartMs NOTIFY videoChanged)
    Q_PROPERTY(int trimEndMs READ trimEndMs NOTIFY videoChanged)
    Q_PROPERTY(int playheadMs READ playheadMs NOTIFY videoChanged)
    Q_PROPERTY(QVariantList thumbnails READ thumbnails NOTIFY thumbnailsChanged)
    Q_PROPERTY(bool thumbnailsLoading READ thumbnailsLoading NOTIFY thumbnailsChanged)
    Q_PROPERTY(QVariantList poster READ poster NOTIFY videoChanged)
    Q_PROPERTY(bool posterVisible READ posterVisible NOTIFY videoChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY videoChanged)
    Q_PROPERTY(double videoAspect READ videoAspect NOTIFY videoChanged)

public:
    MediaCapturePreviewScreenModel(ProviderContainer& container, MediaCapturePreviewInput input,
                                   QObject* parent = nullptr);
    ~MediaCapturePreviewScreenModel() override;

    bool isVideo() const { return m_input.isVideo; }
    QString imagePath() const { return m_imagePath; }
    QUrl imageSource() const { return QUrl::fromLocalFile(m_imagePath); }
    QSize imageSize() const { return m_imageSize; }
    const QList<DrawingStroke>& strokes() const { return m_strokes; }
    // What the draw editor hands back.
    void setStrokes(QList<DrawingStroke> strokes);
    QVariant strokesValue() const { return strokesToVariant(m_strokes); }
    bool hasStrokes() const { return !m_strokes.isEmpty(); }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool editingCaption() const { return m_editingCaption; }
    bool busy() const { return m_busy; }
    int quality() const { return int(m_quality); }
    void setQuality(int quality);
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }

    bool videoReady() const { return m_videoReady; }
    bool videoFailed() const { return m_videoFailed; }
    bool playing() const { return m_playing; }
    int durationMs() const { return int(m_durationMs); }
    int trimStartMs() const { return int(m_trimStartMs); }
    int trimEndMs() const { return int(m_trimEndMs); }
    int playheadMs() const { return int(m_playheadMs); }
    QVariantList thumbnails() const;
    bool thumbnailsLoading() const { return m_thumbnailsLoading; }
    QVariantList poster() const;
    bool posterVisible() const { return m_posterVisible; }
    bool controlsVisible() const { return m_controlsVisible; }
    double videoAspect() const;
    VideoPlayer* player() const { return m_player.get(); }

    // Keys: true when the key was taken (Enter sends; Shift+Enter is left to
    // the caption, which breaks the line; while busy Enter does nothing).
    Q_INVOKABLE bool enterKey(bool shift);
    Q_INVOKABLE void beginCaptionEdit();
    Q_INVOKABLE void finishCaptionEdit();
    // The caption field's focus as the view sees it.
    Q_INVOKABLE void captionFocusChanged(bool focused);
    Q_INVOKABLE void back();
    Q_INVOKABLE void send();
    Q_INVOKABLE void openDrawEditor();
    Q_INVOKABLE void openCropEditor();
    // The video side.
    Q_INVOKABLE void attachVideoSink(QObject* sink);
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void surfaceTap();
    Q_INVOKABLE void trimRangeChanged(int start, int end);
    Q_INVOKABLE void trimSeek(int ms);
    Q_INVOKABLE void trimHandleScrub(int ms);

    // The picture as sent: the strokes burnt in and the EXIF turn applied, in
    // a new "drawn_<ms>.jpg"; without strokes the photo normalisation's file.
    // Unless flattening for the crop editor, the shown picture becomes the
    // new file and the strokes go, so a second export does not draw twice.
    QCoro::Task<QString> exportImage(bool flattenOnly = false);
    // The result as Send makes it, for the exported file.
    VantroCameraResult buildResult(const QString& path) const;
    // Hides the play control this long after it showed during playback.
    static constexpr int kControlsHideMs = 2500;
    QTimer& controlsTimer() { return m_controlsTimer; }
    // Completes when the video side has opened (or given up): tests.
    QCoro::Task<void> videoSettled();

signals:
    void imageChanged();
    void captionChanged();
    void busyChanged();
    void qualityChanged();
    void textsChanged();
    void videoChanged();
    void thumbnailsChanged();
    // Asks the view to put the focus into the caption field, or back on the page.
    void captionFocusRequested(bool focus);

private:
    QCoro::Task<void> sendFlow();
    QCoro::Task<void> drawFlow();
    QCoro::Task<void> cropFlow();
    QCoro::Task<void> loadImageSize();
    QCoro::Task<void> initVideo();
    QCoro::Task<qint64> resolveVideoDurationMs();
    QCoro::Task<void> loadThumbnails();
    QCoro::Task<void> seekThrottled(qint64 ms);
    QCoro::Task<void> togglePlayback();
    qint64 defaultTrimStartMs(qint64 durationMs) const;
    void onVideoTick();
    void setBusy(bool busy);
    void showControls(bool autoHide);
    void hideControls();
    void scheduleControlsHide();
    void dismissPoster();
    void pauseForTrim();
    void toastError(const QString& text);

    ProviderContainer& m_container;
    MediaCapturePreviewInput m_input;
    QString m_imagePath;
    QSize m_imageSize;
    QList<DrawingStroke> m_strokes;
    QString m_caption;
    bool m_editingCaption = false;
    bool m_busy = false;
    UploadVideoQuality m_quality;

    std::unique_ptr<VideoPlayer> m_player;
    KeepAwake* m_keepAwake = nullptr;
    QPointer<QObject> m_sink;
    bool m_videoReady = false;
    bool m_videoFailed = false;
    bool m_videoSettled = false;
    bool m_playing = false;
    qint64 m_durationMs = 0;
    qint64 m_trimStartMs = 0;
    qint64 m_trimEndMs = 0;
    qint64 m_playheadMs = 0;
    QList<QByteArray> m_thumbnails;
    bool m_thumbnailsLoading = false;
    QByteArray m_poster;
    bool m_posterVisible = false;
    bool m_controlsVisible = true;
    QTimer m_controlsTimer;
    bool m_seekInFlight = false;
    std::optional<qint64> m_pendingSeek;
};

Q_DECLARE_METATYPE(MediaCapturePreviewInput)

// The page the preview is pushed as.
AppPage mediaCapturePreviewPage(MediaCapturePreviewInput input);

// Pushes the preview as a full-screen dialog and completes with what the user
// sent, or nothing when the preview was left by back.
QCoro::Task<std::optional<VantroCameraResult>> openMediaCapturePreview(
    AppNavigator* navigator, MediaCapturePreviewInput input);
