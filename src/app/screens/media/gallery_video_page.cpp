/*
 * Loads one gallery video and drives its player: activating the page starts one load, which takes
 * the local file or waits for a download, opens a player on it and falls back to streaming when
 * that fails. The player is stored only once it is initialized, so having one means ready, and an
 * error flag ends the loading for good. From then on the player's change signal runs the
 * end-of-video check, the keep-awake lock and the refresh of the page's properties. Code resumed
 * after a wait must first check that the page still exists.
 */
#include "screens/media/gallery_video_page.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/localizations.h"
#include "l10n/text_pair.h"
#include "platform/keep_awake.h"
#include "platform/video_player.h"
#include "services/media/media_file_opener.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcVideoPage, "quillo.media.video")

namespace {
namespace VideoPageTexts {
const TextPair loading = TextPair::englishOnly("Loading...");
// The trailing space matters: loadingText appends the percentage directly to this.
const TextPair downloading = TextPair::englishOnly("Downloading ");
const TextPair failed = TextPair::englishOnly("Could not load this video");
const TextPair openDefault = TextPair::englishOnly("Open in default player");
const TextPair play{"Play", "Lejátszás"};
const TextPair pause{"Pause", "Szünet"};
const TextPair mute{"Mute", "Némítás"};
const TextPair unmute{"Unmute", "Hang bekapcsolása"};
}  // namespace VideoPageTexts

QCoro::Task<void> openVideoElsewhere(ProviderContainer* container, QPointer<QObject> view,
                                     MediaInfo media) {
    // The opener lives in the coroutine's frame, so it stays alive until the awaited opening has
    // ended.
    MediaFileOpener opener(*container);
    auto opening = opener.openMediaFile(std::move(view), std::move(media));
    co_await std::move(opening);
}

}  // namespace

// Tries the full width first and falls back to the full height. In an 800 by 600 box, 16:9 gives
// 800 by 450; 9:16 would need a height of about 1422, so it becomes 337.5 by 600.
QSizeF fitMediaContainSize(double maxWidth, double maxHeight, double aspectRatio) {
    if (maxWidth > 0 && maxHeight > 0 && aspectRatio > 0) {
        const double heightAtFullWidth = maxWidth / aspectRatio;
        if (heightAtFullWidth > maxHeight) return {aspectRatio * maxHeight, maxHeight};
        return {maxWidth, heightAtFullWidth};
    }
    return {maxWidth, maxHeight};
}

QString videoMediaExtension(const MediaInfo& media) {
    const QString name = media.name.value_or(QString()).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start or end doesn't count: "Clip.MOV" gives ".mov", while ".mp4" and
    // "clip." go on to the MIME type.
    if (dot > 0 && dot < name.size() - 1) return name.mid(dot);
    const QString mime = media.mimeType.value_or(QString()).toLower();
    if (mime == QLatin1String("video/mp4") || mime == QLatin1String("video/quicktime"))
        return QStringLiteral(".mp4");
    if (mime == QLatin1String("video/webm")) return QStringLiteral(".webm");
    if (mime == QLatin1String("video/x-matroska")) return QStringLiteral(".mkv");
    // Anchored at the end, so an address with a query after the file name doesn't match and gets
    // the default.
    static const QRegularExpression byUrl(QStringLiteral("\\.(mp4|mov|webm|mkv|m4v)$"));
    const auto match = byUrl.match(media.url.toLower());
    if (match.hasMatch()) return QLatin1Char('.') + match.captured(1);
    return QStringLiteral(".mp4");
}

QString videoCopyName(const MediaInfo& media) {
    QString name =
        readableFileName(media.name, QStringLiteral("video") + videoMediaExtension(media));
    if (!name.contains(QLatin1Char('.'))) name += videoMediaExtension(media);
    return name;
}

// Part seconds are dropped: 59,999 ms is "00:59", and 3,725,000 ms is 3725 seconds, shown as
// "1:02:05".
QString formatVideoTime(qint64 ms) {
    if (ms < 0) ms = 0;
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(minutes, 2, 10, QLatin1Char('0'))
                             .arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + mmss : mmss;
}

GalleryVideoPageModel::GalleryVideoPageModel(ProviderContainer& container, GalleryMediaItem item,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_item(std::move(item)) {
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideAfterMs);
    // Playback may have stopped since the timer started, so it is checked again; a video at rest
    // keeps its controls.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_controlsVisible && playing()) applyControlsVisible(false, false);
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

// Ends what could still reach the page: the timer, the download and the player's signals. The lock
// is given back here only if this page holds it, keeping enable and disable in pairs.
GalleryVideoPageModel::~GalleryVideoPageModel() {
    *m_alive = false;
    m_hideTimer.stop();
    if (m_stream) m_stream->deleteLater();
    if (m_player) m_player->disconnect(this);
    if (m_wakelockHeld) m_container.read(keepAwakeProvider).disable();
}

// The error wins over the player. A player still being initialized is held only by startPlayback,
// so the state stays Loading until it can be used.
GalleryVideoPageModel::State GalleryVideoPageModel::state() const {
    if (m_error) return State::Error;
    if (m_player) return State::Ready;
    return State::Loading;
}

void GalleryVideoPageModel::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    emit activeChanged();
    if (!active) {
        if (m_player) m_player->pause();
        // Needed even without a change in the player, because being active is itself a condition
        // for the lock.
        syncWakelock();
        return;
    }
    // An existing player is not resumed; an error is not retried.
    if (!m_player && !m_error && !m_loading)
        fireAndForget(load(), QStringLiteral("video page load"));
}

QCoro::Task<void> GalleryVideoPageModel::load() {
    // The page can be deleted during any wait below. This pointer then turns null, and no member
    // may be touched after that.
    QPointer<GalleryVideoPageModel> self(this);
    m_loading = true;
    QString file;
    try {
        const QString local = m_item.localPath.value_or(QString());
        // A recorded path is not enough: the file may be gone by now, and then the video is
        // downloaded.
        if (!local.isEmpty() && QFileInfo(local).isFile()) {
            file = local;
        } else {
            auto downloading = download();
            QString fetched = co_await std::move(downloading);
            if (!self) co_return;
            file = std::move(fetched);
        }
        // A failure to open the video throws into the same catch as a failed download, so both end
        // in the error state.
        auto starting = startPlayback(file);
        co_await std::move(starting);
    } catch (const std::exception& e) {
        if (!self) co_return;
        qCInfo(lcVideoPage).noquote() << "video not loaded:" << e.what();
        fail();
    }
    if (self) m_loading = false;
}

QCoro::Task<QString> GalleryVideoPageModel::download() {
    QPointer<GalleryVideoPageModel> self(this);
    MediaCache& cache = MediaCache::instance();
    MediaFileStream* stream = cache.getFileStream(&m_container.read(apiProvider), m_item.media.url);
    // As a child of the page the stream is destroyed with it, which fires the destroyed handler
    // below and ends the wait.
    stream->setParent(this);
    m_stream = stream;
    QString path;
    QString error;
    bool done = false;
    // Declared after the locals that the handlers capture by reference, so it is destroyed before
    // them. As the context object of those connections it takes them along, and no handler can run
    // on dead locals.
    AsyncLatch ended;
    connect(stream, &MediaFileStream::progress, this, [this](qint64 received, qint64 total) {
        // 21 of 50 bytes gives 0.42. A total that is missing or smaller than what has arrived
        // gives -1, which shows the plain loading text.
        m_fraction = total > 0 && total >= received ? double(received) / double(total) : -1;
        emit progressChanged();
    });
    connect(stream, &MediaFileStream::fileReady, &ended,
            [&path, &done, &ended](const QString& file, bool) {
                // The first outcome wins; a later finished or destroyed signal must not turn a
                // delivered file into an error.
                if (done) return;
                done = true;
                path = file;
                ended.fire();
            });
    connect(stream, &MediaFileStream::failed, &ended, [&error, &done, &ended](const QString& e) {
        if (done) return;
        done = true;
        error = e.isEmpty() ? QStringLiteral("download failed") : e;
        ended.fire();
    });
    // Without this, a stream that ends with neither a file nor a failure would leave the coroutine
    // waiting forever.
    connect(stream, &MediaFileStream::finished, &ended, [&error, &done, &ended] {
        if (done) return;
        done = true;
        error = QStringLiteral("the download ended without a file");
        ended.fire();
    });
    connect(stream, &QObject::destroyed, &ended, [&error, &done, &ended] {
        if (done) return;
        done = true;
        error = QStringLiteral("the page went away");
        ended.fire();
    });
    auto waiting = qCoro(&ended, &AsyncLatch::fired);
    co_await std::move(waiting);
    // Has to come before the use of m_stream below. The caller catches this, sees the page gone
    // too and returns quietly.
    if (!self) throw std::runtime_error("the page went away");
    // The first file ends the reading.
    if (m_stream) {
        // Drops the progress connection, so that late progress no longer changes the page. The
        // deletion is deferred because this code may be running from one of the stream's own
        // signals.
        m_stream->disconnect(this);
        m_stream->deleteLater();
    }
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    co_return path;
}

QCoro::Task<void> GalleryVideoPageModel::startPlayback(QString file) {
    QPointer<GalleryVideoPageModel> self(this);
    ProviderContainer& container = m_container;
    const MediaInfo media = m_item.media;
    // The player's own copy, named like the video, in the cached file's folder.
    QString named = file;
    // The item's own local file is played in place; only a file from the cache gets the readable
    // copy.
    if (!m_item.localPath || m_item.localPath != file) {
        const QString key =
            MediaCache::instance().absoluteUrl(&container.read(apiProvider), media.url);
        named = makeReadableCopy(file, key, videoCopyName(media));
    }
    VideoPlayerFactory& factory = container.read(videoPlayerFactoryProvider);
    // Held in a local until it is ready: if the page goes away during the wait, the player is
    // destroyed with the coroutine's frame.
    std::unique_ptr<VideoPlayer> player = factory.open(named);
    auto initializing = player->initialize();
    bool ready = co_await std::move(initializing);
    if (!self) co_return;
    if (!ready) {
        // The player that failed is released before the signed address is requested and a second
        // one is opened.
        player.reset();
        auto signing = container.read(apiProvider).signedMediaUrl(media.url);
        const QString url = co_await std::move(signing);
        if (!self) co_return;
        player = factory.openUrl(QUrl(url));
        auto streaming = player->initialize();
        ready = co_await std::move(streaming);
        if (!self) co_return;
        if (!ready) throw std::runtime_error("the player cannot open the video");
    }
    // The preference sets only the starting state; toggleMute changes the page's own flag
    // afterwards.
    m_muted = container.read(videoStartMutedProvider).state();
    player->setVolume(m_muted ? 0 : 1);
    emit mutedChanged();
    // The end check comes first, as it may pause the video; the lock and the properties then
    // follow the resulting state. Moving the unique_ptr below keeps the connection, which belongs
    // to the player object.
    connect(player.get(), &VideoPlayer::changed, this, [this] {
        onTick();
        syncWakelock();
        emit playerChanged();
    });
    m_player = std::move(player);
    // The sink may have been attached while the video was loading; otherwise attachVideoSink
    // passes it on later.
    if (m_sink) m_player->setVideoSink(qobject_cast<QVideoSink*>(m_sink.data()));
    m_controlsVisible = true;
    emit controlsVisibleChanged();
    emit stateChanged();
    emit playerChanged();
    // The page may have lost its place during the waits; it then keeps a ready player that doesn't
    // start.
    if (m_active) m_player->play();
    syncWakelock();
    // Comes after play because scheduleHide starts the timer only when the player reports that it
    // is playing.
    applyControlsVisible(true, m_active);
}

// The error flag also stops setActive from starting another load.
void GalleryVideoPageModel::fail() {
    m_error = true;
    m_loading = false;
    emit stateChanged();
}

qint64 GalleryVideoPageModel::durationMs() const {
    return m_player ? std::max<qint64>(0, m_player->durationMs()) : 0;
}

qint64 GalleryVideoPageModel::positionMs() const {
    // Without a known duration the upper bound is 0, and so is the position. durationMs never
    // returns a negative value, which std::clamp needs for its bounds to be in order.
    return std::clamp<qint64>(m_player ? m_player->positionMs() : 0, 0, durationMs());
}

void GalleryVideoPageModel::onTick() {
    if (!m_player) return;
    const qint64 total = m_player->durationMs();
    // A 10,000 ms video stops from 9,750 ms on. Only a playing video is sent back: scrubbing
    // pauses first, so a drag to the end can rest there.
    if (total > 0 && m_player->isPlaying() && m_player->positionMs() >= total - kEndSlackMs) {
        // No loop and no finished state: the video rests at its start.
        m_player->pause();
        fireAndForget(m_player->seekTo(0), QStringLiteral("video back to start"));
        syncWakelock();
        m_hideTimer.stop();
        applyControlsVisible(true, false);
    }
}

void GalleryVideoPageModel::syncWakelock() {
    const bool want = m_active && m_player && m_player->isInitialized() && m_player->isPlaying();
    // Acting only on a change gives one disable for each enable, however often the player's signal
    // calls this.
    if (want == m_wakelockHeld) return;
    m_wakelockHeld = want;
    KeepAwake& lock = m_container.read(keepAwakeProvider);
    if (want)
        lock.enable();
    else
        lock.disable();
}

// The old countdown is stopped in every case, so an earlier timer can't hide controls that were
// just asked to stay.
void GalleryVideoPageModel::applyControlsVisible(bool visible, bool autoHide) {
    m_hideTimer.stop();
    if (visible != m_controlsVisible) {
        m_controlsVisible = visible;
        emit controlsVisibleChanged();
    }
    if (visible && autoHide) scheduleHide();
}

void GalleryVideoPageModel::scheduleHide() {
    m_hideTimer.stop();
    if (m_controlsVisible && playing()) m_hideTimer.start();
}

QString GalleryVideoPageModel::loadingText() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (m_fraction < 0) return l10n.text(VideoPageTexts::loading);
    return l10n.text(VideoPageTexts::downloading) + QString::number(std::lround(m_fraction * 100)) +
           QLatin1Char('%');
}

QString GalleryVideoPageModel::posterReference() const {
    const MediaInfo& media = m_item.media;
    // A thumbnail address equal to the media's own would point at the video rather than a picture,
    // so there is no poster.
    if (!media.thumbUrl || media.thumbUrl->isEmpty() || *media.thumbUrl == media.url) return {};
    return *media.thumbUrl;
}

double GalleryVideoPageModel::posterAspect() const {
    const MediaInfo& media = m_item.media;
    if (media.width && media.height && *media.width > 0 && *media.height >= 1)
        return double(*media.width) / double(*media.height);
    return 16.0 / 9.0;
}

double GalleryVideoPageModel::videoAspect() const {
    const double aspect = m_player ? m_player->aspectRatio() : 0;
    // Until the player reports a usable ratio, the page keeps the poster's shape.
    return aspect > 0 ? aspect : posterAspect();
}

bool GalleryVideoPageModel::playing() const {
    return m_player && m_player->isPlaying();
}

double GalleryVideoPageModel::progress() const {
    const qint64 total = durationMs();
    return total > 0 ? std::clamp(double(positionMs()) / double(total), 0.0, 1.0) : 0.0;
}

QString GalleryVideoPageModel::elapsedText() const {
    return formatVideoTime(positionMs());
}

QString GalleryVideoPageModel::remainingText() const {
    // Both times round down: at 30,500 of 120,000 ms the elapsed text is "00:30" and this is
    // "-01:29", together a second short of the total.
    return QLatin1Char('-') + formatVideoTime(durationMs() - positionMs());
}

QVariantMap GalleryVideoPageModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("failed"), l10n.text(VideoPageTexts::failed)},
            {QStringLiteral("openDefault"), l10n.text(VideoPageTexts::openDefault)},
            {QStringLiteral("play"), l10n.text(VideoPageTexts::play)},
            {QStringLiteral("pause"), l10n.text(VideoPageTexts::pause)},
            {QStringLiteral("mute"), l10n.text(VideoPageTexts::mute)},
            {QStringLiteral("unmute"), l10n.text(VideoPageTexts::unmute)}};
}

void GalleryVideoPageModel::attachVideoSink(QObject* sink) {
    // Remembered even without a player, so that startPlayback can hand it over.
    m_sink = sink;
    if (m_player) m_player->setVideoSink(qobject_cast<QVideoSink*>(sink));
}

void GalleryVideoPageModel::tapSurface() {
    if (m_controlsVisible)
        applyControlsVisible(false, false);
    else
        applyControlsVisible(true, playing());
}

void GalleryVideoPageModel::playPause() {
    if (!m_player || !m_player->isInitialized()) return;
    if (m_player->isPlaying()) {
        m_player->pause();
        syncWakelock();
        applyControlsVisible(true, false);
    } else {
        m_player->play();
        syncWakelock();
        applyControlsVisible(true, true);
    }
    // Sent here as well, so that the play button's state is read again without waiting for the
    // player's own signal.
    emit playerChanged();
}

void GalleryVideoPageModel::toggleMute() {
    if (!m_player || !m_player->isInitialized()) return;
    // For this page only; the preference stays as it is.
    m_muted = !m_muted;
    m_player->setVolume(m_muted ? 0 : 1);
    emit mutedChanged();
}

void GalleryVideoPageModel::seekFromDx(double dx, double width) {
    // Without a player the duration is 0, so the check below also guards the use of m_player.
    const qint64 total = durationMs();
    if (width <= 0 || total <= 0) return;
    // A drag past either end of the track stays at that end. At 150 of 600 in an 80,000 ms video
    // the fraction is 0.25, a seek to 20,000 ms.
    const double fraction = std::clamp(dx / width, 0.0, 1.0);
    fireAndForget(m_player->seekTo(std::llround(double(total) * fraction)),
                  QStringLiteral("video seek"));
}

void GalleryVideoPageModel::scrubStart(double dx, double width) {
    if (!m_player || !m_player->isInitialized()) return;
    emit scrubbingChanged(true);
    // Must be read before the pause below; scrubEnd uses it to resume only a video that was
    // playing.
    m_resumeAfterScrub = m_player->isPlaying();
    m_player->pause();
    syncWakelock();
    // No hiding is scheduled, so the controls stay under the finger during the drag.
    applyControlsVisible(true, false);
    seekFromDx(dx, width);
}

void GalleryVideoPageModel::scrubMove(double dx, double width) {
    if (!m_player || !m_player->isInitialized()) return;
    seekFromDx(dx, width);
}

void GalleryVideoPageModel::scrubEnd() {
    if (!m_player || !m_player->isInitialized()) return;
    emit scrubbingChanged(false);
    if (m_resumeAfterScrub) {
        m_player->play();
        applyControlsVisible(true, true);
    } else {
        applyControlsVisible(true, false);
    }
    // Comes after the possible play, so that a resumed video takes the lock again.
    syncWakelock();
}

void GalleryVideoPageModel::openInDefaultPlayer() {
    // The coroutine gets its own copy of the media and a guarded pointer to the page, so it
    // doesn't depend on the page staying open.
    fireAndForget(openVideoElsewhere(&m_container, QPointer<QObject>(this), m_item.media),
                  QStringLiteral("open the video elsewhere"));
}
