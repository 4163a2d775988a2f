#pragma once
// One video of the gallery (GalleryVideoPage.qml). Only the current page
// loads: a local copy when one exists, else the media cache with the
// download's percentage. The player gets a readable copy named like the
// video; when it cannot open that, it streams the signed address. The video
// rests at its start with the controls shown when it ends; the controls fade
// out while it plays; the screen is kept awake only while the current page
// plays. A page that stops being current pauses.

#include "core/base/providers.h"
#include "models/gallery_media_item.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QVariantMap>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <memory>

class MediaFileStream;
class VideoPlayer;

// The contain fit of a page: the largest size of `aspectRatio` (width ÷
// height) inside the box; the box itself when any value is not positive.
QSizeF fitMediaContainSize(double maxWidth, double maxHeight, double aspectRatio);

// The extension a video's copy gets (with its dot): the name's own, else by
// the MIME type, else the address's, else ".mp4".
QString videoMediaExtension(const MediaInfo& media);
// The file name of the player's copy: the media's name (or "video" and the
// extension) with forbidden characters turned into "_", and the extension
// added when the name has no dot at all.
QString videoCopyName(const MediaInfo& media);

// "MM:SS" below an hour, "H:MM:SS" from an hour on; a negative time is
// "00:00".
QString formatVideoTime(qint64 ms);

class GalleryVideoPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the gallery's screen model")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // "Loading..." or "Downloading 42%".
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY progressChanged)
    // 0..1, or -1 while the size is unknown.
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(QString posterReference READ posterReference CONSTANT)
    Q_PROPERTY(double posterAspect READ posterAspect CONSTANT)
    Q_PROPERTY(double videoAspect READ videoAspect NOTIFY playerChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playerChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    // The bar shows only for a video of at least 1 ms.
    Q_PROPERTY(bool hasBar READ hasBar NOTIFY playerChanged)
    Q_PROPERTY(double progress READ progress NOTIFY playerChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY playerChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY playerChanged)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY textsChanged)
public:
    enum class State { Loading, Ready, Error };
    Q_ENUM(State)

    GalleryVideoPageModel(ProviderContainer& container, GalleryMediaItem item,
                          QObject* parent = nullptr);
    ~GalleryVideoPageModel() override;

    State state() const;
    bool active() const { return m_active; }
    void setActive(bool active);
    QString loadingText() const;
    double fraction() const { return m_fraction; }
    QString posterReference() const;
    double posterAspect() const;
    double videoAspect() const;
    bool playing() const;
    bool muted() const { return m_muted; }
    bool controlsVisible() const { return m_controlsVisible; }
    bool hasBar() const { return durationMs() >= 1; }
    double progress() const;
    QString elapsedText() const;
    QString remainingText() const;
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }
    VideoPlayer* player() const { return m_player.get(); }
    bool holdsWakelock() const { return m_wakelockHeld; }

    Q_INVOKABLE void attachVideoSink(QObject* sink);
    Q_INVOKABLE void tapSurface();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void toggleMute();
    // The track pressed or dragged at `dx` of its `width`; released.
    Q_INVOKABLE void scrubStart(double dx, double width);
    Q_INVOKABLE void scrubMove(double dx, double width);
    Q_INVOKABLE void scrubEnd();
    Q_INVOKABLE void openInDefaultPlayer();

    // How long the controls stay while the video plays.
    static constexpr int kHideAfterMs = 2500;
    // Within this of the end, the video stops at its start.
    static constexpr int kEndSlackMs = 250;

signals:
    void stateChanged();
    void activeChanged();
    void progressChanged();
    void playerChanged();
    void mutedChanged();
    void controlsVisibleChanged();
    void textsChanged();
    void scrubbingChanged(bool scrubbing);

private:
    QCoro::Task<void> load();
    QCoro::Task<QString> download();
    QCoro::Task<void> startPlayback(QString file);
    void fail();
    qint64 durationMs() const;
    qint64 positionMs() const;
    void onTick();
    void syncWakelock();
    void applyControlsVisible(bool visible, bool autoHide);
    void scheduleHide();
    void seekFromDx(double dx, double width);

    ProviderContainer& m_container;
    GalleryMediaItem m_item;
    std::unique_ptr<VideoPlayer> m_player;
    QPointer<QObject> m_sink;
    QPointer<MediaFileStream> m_stream;
    bool m_active = false;
    bool m_loading = false;
    bool m_error = false;
    double m_fraction = -1;
    bool m_resumeAfterScrub = false;
    bool m_wakelockHeld = false;
    bool m_muted = true;
    bool m_controlsVisible = true;
    QTimer m_hideTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
