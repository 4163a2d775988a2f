/*
 * Finds video sizes in the background and announces them through a signal. A request marks its URL
 * as running and starts lookUp, which gets a local file, probes it and reports to finished. That
 * call clears the mark and, on success, stores the size and emits it.
 */
#include "services/media/video_dimensions_probe.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"
#include "core/media/sent_media_local.h"
#include "services/upload/upload_video_prepare.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoProbe, "quillo.media.videoprobe")

VideoDimensionsProbe& VideoDimensionsProbe::instance() {
    static VideoDimensionsProbe probe;
    return probe;
}

std::optional<QSize> VideoDimensionsProbe::known(const QString& url) const {
    const auto found = m_known.constFind(url);
    // No value may also mean a look-up is still running or has failed.
    if (found == m_known.cend()) return std::nullopt;
    return *found;
}

void VideoDimensionsProbe::request(const QString& url, const QString& messageId) {
    if (url.isEmpty() || m_known.contains(url) || m_running.contains(url)) return;
    // Marked before the start: a look-up that ended at once would otherwise clear the mark first
    // and leave the URL running for good.
    m_running.insert(url);
    fireAndForget(lookUp(url, messageId), QStringLiteral("video size probe"));
}

void VideoDimensionsProbe::finished(const QString& url, std::optional<QSize> size) {
    // Cleared on failure too, or the URL could never be requested again.
    m_running.remove(url);
    if (!size) return;
    // Stored before the signal, so a slot calling known() already finds it.
    m_known.insert(url, *size);
    emit probed(url, *size);
}

QCoro::Task<void> VideoDimensionsProbe::lookUp(QString url, QString messageId) {
    // Every failure ends here: a thumbnail without a size shows its length only.
    std::optional<QSize> size;
    try {
        std::optional<QString> path = SentMediaLocalRegistry::instance().lookup(
            url, messageId.isEmpty() ? std::nullopt : std::optional<QString>(messageId));
        if (!path) {
            MediaCache* cache = instance().m_cache ? instance().m_cache : &MediaCache::instance();
            auto fetching = cache->getFile(cache->apiClient(), url);
            QString fetched = co_await std::move(fetching);
            path = std::move(fetched);
        }
        auto probing = probeVideoFileDimensions(*path);
        const VideoFileDimensions dims = co_await std::move(probing);
        // One side alone is no size.
        if (dims.width && dims.height) size = QSize(*dims.width, *dims.height);
    } catch (const std::exception& e) {
        qCInfo(lcVideoProbe) << "video size not found:" << e.what();
    } catch (...) {
        qCInfo(lcVideoProbe) << "video size not found";
    }
    // Reached after success and after a caught failure.
    instance().finished(url, size);
}
