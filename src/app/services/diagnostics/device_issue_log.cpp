/*
 * Filters reported failures and slow frames and passes the ones worth keeping to the bound log as
 * PendingIssueRecord values. Each recorder runs inside guarded, drops known noise, and ends in
 * schedule, which posts to the bound log or queues the record until bind takes the queue over.
 * Route, flags, focus and start-up progress are mirrored into one mutex-guarded Facade for the
 * recorders to read. The mutex is not recursive, so code holding it must not call schedule or
 * another function that locks it.
 */
#include "services/diagnostics/device_issue_log.h"

#include "core/base/clock.h"
#include "core/net/api_errors.h"
#include "services/diagnostics/device_issue_log_notifier.h"
#include "services/diagnostics/frame_timing_observer.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QQuickWindow>

#include <optional>

Q_LOGGING_CATEGORY(lcIssueLog, "quillo.issuelog")

namespace {

// The message handler may call in from any thread, so the facade's few
// values sit behind one lock; the bound log itself is only touched on its
// own thread (records reach it queued).
struct Facade {
    QMutex mutex;
    // A QPointer turns null when the log is destroyed, so later records queue again even without
    // an unbind.
    QPointer<DeviceIssueLogNotifier> bound;
    QList<PendingIssueRecord> pending;
    QString route;
    bool sessionOffline = false;
    bool airplaneMode = false;
    bool windowFocused = true;
    bool slowFrameObserverInstalled = false;
    bool homeShown = false;
    bool startupSettled = false;
    std::optional<qint64> lastSlowFrameMs;  // on the bound log's monotonic clock
};

// Built on first use, which the language makes thread-safe, so a recorder can run before anything
// has set the log up.
Facade& facade() {
    static Facade f;
    return f;
}

bool isTimeout(ApiErrorKind kind) {
    return kind == ApiErrorKind::receiveTimeout || kind == ApiErrorKind::connectionTimeout ||
           kind == ApiErrorKind::sendTimeout;
}

bool isConnectionFailure(ApiErrorKind kind) {
    return isTimeout(kind) || kind == ApiErrorKind::connectionError ||
           kind == ApiErrorKind::unknown;
}

bool isSilentSessionProbe(const ApiError& e) {
    if (e.path != QLatin1String("/api/auth/me") && e.path != QLatin1String("/api/auth/refresh"))
        return false;
    // Without a status, -1 matches none of the three codes and the connection test below decides.
    // A plain 500 from these paths is not silenced here.
    const int status = e.statusCode.value_or(-1);
    if (status == 502 || status == 503 || status == 504) return true;
    return !e.hasResponse() && isConnectionFailure(e.kind);
}

bool isSilentUploadError(const ApiError& e) {
    if (!e.path.startsWith(QLatin1String("/api/media-bank")) &&
        !e.path.startsWith(QLatin1String("/api/media/upload")))
        return false;
    // A cancelled upload is left to the later tests in shouldRecordApiError. A receive timeout is
    // not in the list below, so only its status can silence it.
    if (e.kind == ApiErrorKind::cancel) return false;
    if (e.kind == ApiErrorKind::connectionTimeout || e.kind == ApiErrorKind::sendTimeout ||
        e.kind == ApiErrorKind::connectionError || e.kind == ApiErrorKind::unknown)
        return true;
    const int status = e.statusCode.value_or(0);
    return status == 408 || status == 409 || status == 429 || status >= 500;
}

bool isSilentTractiveRetry(const ApiError& e) {
    return e.path.startsWith(QLatin1String("/api/tractive/pets/")) &&
           (e.path.endsWith(QLatin1String("/history")) ||
            e.path.endsWith(QLatin1String("/live"))) &&
           isTimeout(e.kind);
}

bool isSilentKelvixPoll(const ApiError& e) {
    static const QStringList paths = {QStringLiteral("/api/kelvix/weight-diffs"),
                                      QStringLiteral("/api/kelvix/kittens"),
                                      QStringLiteral("/api/kelvix/status")};
    return paths.contains(e.path) && isConnectionFailure(e.kind);
}

// The realtime socket going away while it is being torn down.
bool isBenignSocketTeardown(const QString& text, const QString& stack) {
    if (text.contains(QLatin1String("WebSocketChannelException"))) return true;
    if (!text.contains(QLatin1String("Connection Closed"), Qt::CaseInsensitive)) return false;
    // The loose phrase needs support: an empty stack, or one that mentions a socket.
    // recordFrameworkError passes no stack, so there the phrase alone is enough.
    return stack.trimmed().isEmpty() ||
           stack.contains(QLatin1String("socket"), Qt::CaseInsensitive);
}

// The QML image loader reports its own failed downloads.
bool fromImageLoader(const QString& text) {
    return text.contains(QLatin1String("QML Image:")) ||
           text.contains(QLatin1String("QML AnimatedImage:"));
}

bool namesNetworkClientFailure(const QString& text) {
    static const char* const kinds[] = {
        "ApiError",         "Error transferring",   "SocketException",
        "Socket operation", "SSL handshake failed", "HandshakeException"};
    for (const char* kind : kinds)
        if (text.contains(QLatin1String(kind))) return true;
    return false;
}

bool isBenignTransientNetworkFailure(const QString& text, bool imageLoader) {
    if (!isTransientNetworkFailureMessage(text)) return false;
    // Text from the image loader already points to a download. Other text must also name a network
    // client error, so a message that merely sounds like a network failure is not dropped here.
    return imageLoader || namesNetworkClientFailure(text);
}

// The media cache's index was cut short or garbled. The cache rebuilds it and
// records the store failure itself (source "media_cache"); the image that
// was loading when it happened only repeats that.
bool isBenignCacheManagerCorruptIndex(const QString& text) {
    return fromImageLoader(text) && text.contains(QLatin1String("FormatException")) &&
           text.contains(QLatin1String("media index")) &&
           (text.contains(QLatin1String("Unexpected end of input")) ||
            text.contains(QLatin1String("Unexpected character")));
}

// An image the server refuses or no longer has: the view shows its placeholder.
bool isBenignMediaAuthFailure(const QString& text) {
    // Both the loader's prefix and the transfer error are needed, so a 404 reported by anything
    // else is not dropped here. A transfer that failed with status 500 matches no refusal and also
    // passes.
    if (!fromImageLoader(text) || !text.contains(QLatin1String("Error transferring"))) return false;
    static const char* const refusals[] = {"statusCode: 401",
                                           "statusCode: 403",
                                           "statusCode: 404",
                                           "status code 401",
                                           "status code 403",
                                           "status code 404",
                                           "server replied: Unauthorized",
                                           "server replied: Forbidden",
                                           "server replied: Not Found"};
    for (const char* refusal : refusals)
        if (text.contains(QLatin1String(refusal))) return true;
    return false;
}

// Must be called without the facade lock. With no log bound, the 81st record pushes out the
// oldest, so the newest 80 wait.
void schedule(PendingIssueRecord record) {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    if (!f.bound) {
        f.pending.append(std::move(record));
        while (f.pending.size() > DeviceIssueLog::kMaxPending) f.pending.removeFirst();
        return;
    }
    // Thread-safe: the log applies it on its own thread, after the current event.
    QPointer<DeviceIssueLogNotifier> target = f.bound;
    // Only the posting happens under the lock; the lambda runs later from the event loop. Qt
    // discards the call if the log is destroyed first.
    QMetaObject::invokeMethod(
        target.data(),
        [target, record = std::move(record)]() mutable {
            if (target) target->scheduleRecord(std::move(record));
        },
        Qt::QueuedConnection);
}

// The recorders are noexcept, so an exception escaping one would end the program. The catch blocks
// run after unwinding has released the facade lock, so a message handler that records this warning
// can take it again.
template <class F>
void guarded(const char* what, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        qCWarning(lcIssueLog) << "DeviceIssueLog" << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcIssueLog) << "DeviceIssueLog" << what << "failed";
    }
}

}  // namespace

bool DeviceIssueLog::shouldRecordApiError(const ApiError& e) {
    static const QStringList backgroundPaths = {
        QStringLiteral("/api/users/me/nivora-location/sync"),
        QStringLiteral("/api/users/me/nivora-location/weather"),
        QStringLiteral("/api/tractive/geofences"), QStringLiteral("/api/tractive/watch")};
    if (e.extraIsTrue(QStringLiteral("pausedReject"))) return false;
    if (e.path.startsWith(QLatin1String("/api/crash-reports"))) return false;
    if (backgroundPaths.contains(e.path)) return false;
    if (isSilentSessionProbe(e) || isSilentUploadError(e) || isSilentTractiveRetry(e) ||
        isSilentKelvixPoll(e))
        return false;
    if (isTransientNetworkError(e)) return false;
    // A missing status and a status of 0 differ: the first is dropped, the second kept. Of the
    // rest only 500 and above pass, so a 404 is dropped, while a 500 is kept unless an earlier
    // test silenced it.
    if (!e.statusCode) return false;
    return *e.statusCode == 0 || *e.statusCode >= 500;
}

void DeviceIssueLog::record(const QString& error, const QString& source, const QString& stack,
                            const QJsonObject& context) noexcept {
    guarded("record", [&] {
        if (isBenignSocketTeardown(error, stack)) return;
        if (isBenignTransientNetworkFailure(error, false)) return;
        schedule({source, error, formatIssueStack(stack), context});
    });
}

void DeviceIssueLog::recordApiError(const ApiError& error) noexcept {
    guarded("recordApiError", [&] {
        if (!shouldRecordApiError(error)) return;
        QJsonObject context{{QStringLiteral("path"), error.path},
                            {QStringLiteral("method"), QString::fromLatin1(error.method)},
                            {QStringLiteral("statusCode"), error.statusCode.value_or(0)},
                            {QStringLiteral("type"), apiErrorKindName(error.kind)}};
        {
            // This scope releases the lock before schedule takes it again; otherwise the thread
            // would wait on itself. The flags are added only when set, so an absent key means
            // false.
            Facade& f = facade();
            QMutexLocker lock(&f.mutex);
            if (f.sessionOffline) context.insert(QStringLiteral("sessionOffline"), true);
            if (f.airplaneMode) context.insert(QStringLiteral("airplaneMode"), true);
        }
        schedule({QStringLiteral("api_error"), error.toString(), QString(), context});
    });
}

void DeviceIssueLog::recordZoneError(const QString& error, const QString& stack) noexcept {
    guarded("recordZoneError", [&] {
        if (isBenignSocketTeardown(error, stack)) return;
        if (isBenignTransientNetworkFailure(error, false)) return;
        schedule({QStringLiteral("zone_error"), error, formatIssueStack(stack), {}});
    });
}

void DeviceIssueLog::recordFrameworkError(const QString& details) noexcept {
    guarded("recordFrameworkError", [&] {
        const bool imageLoader = fromImageLoader(details);
        if (isBenignSocketTeardown(details, {})) return;
        if (isBenignCacheManagerCorruptIndex(details)) return;
        if (isBenignTransientNetworkFailure(details, imageLoader)) return;
        if (isBenignMediaAuthFailure(details)) return;
        const QString library = details.startsWith(QLatin1String("Uncaught exception"))
                                    ? QStringLiteral("host")
                                    : QStringLiteral("qml");
        schedule({QStringLiteral("framework_error"),
                  details,
                  QString(),
                  {{QStringLiteral("library"), library}}});
    });
}

// Rendering must take at least 100 ms and three times the preparation: 120 ms against 40 passes,
// but against 41 it does not, since 123 would be needed. A build time of 0 or less skips the
// ratio.
bool DeviceIssueLog::isGpuBoundSlowFrame(int buildMs, int rasterMs) {
    return rasterMs >= kSlowFrameMinRasterMs && (buildMs <= 0 || rasterMs >= 3 * buildMs);
}

void DeviceIssueLog::recordFrameTiming(const FrameTiming& timing) noexcept {
    guarded("recordFrameTiming", [&] {
        {
            Facade& f = facade();
            QMutexLocker lock(&f.mutex);
            // Until start-up settles, every frame is dropped, including the one that settles it. A
            // 900 ms frame changes nothing, even with the home shown; the first frame under 150 ms
            // after that lets later slow frames count.
            if (!f.startupSettled) {
                if (f.homeShown && timing.totalMs < kSlowFrameMinTotalMs) f.startupSettled = true;
                return;
            }
        }
        if (timing.totalMs < kSlowFrameMinTotalMs) return;
        if (!isGpuBoundSlowFrame(timing.buildMs, timing.rasterMs)) return;
        QJsonObject context{{QStringLiteral("totalMs"), timing.totalMs},
                            {QStringLiteral("buildMs"), timing.buildMs},
                            {QStringLiteral("rasterMs"), timing.rasterMs},
                            {QStringLiteral("gpuBound"), true}};
        {
            Facade& f = facade();
            QMutexLocker lock(&f.mutex);
            if (!f.windowFocused) return;
            const qint64 now =
                f.bound ? f.bound->clock().monotonicMs() : Clock::system().monotonicMs();
            // The interval runs from the last frame that got past this test, not from the last
            // slow one: after one at 10000 ms, a frame at 17999 is dropped and one at 18000 is
            // kept.
            if (f.lastSlowFrameMs && now - *f.lastSlowFrameMs < kSlowFrameIntervalMs) return;
            f.lastSlowFrameMs = now;
            if (!f.route.isEmpty()) context.insert(QStringLiteral("route"), f.route);
        }
        schedule({QStringLiteral("slow_frame"),
                  QStringLiteral("UI frame took %1ms").arg(timing.totalMs), QString(), context});
    });
}

void DeviceIssueLog::installSlowFrameObserverIfNeeded() {
    {
        Facade& f = facade();
        QMutexLocker lock(&f.mutex);
        // Tested and set under one lock, so two callers cannot both install. Without an
        // application object the flag stays clear, and a later call can still install.
        if (f.slowFrameObserverInstalled || !qGuiApp) return;
        f.slowFrameObserverInstalled = true;
    }
    for (QWindow* window : QGuiApplication::allWindows())
        FrameTimingObserver::attach(qobject_cast<QQuickWindow*>(window));
    qGuiApp->installEventFilter(new FrameTimingWindowWatcher(qGuiApp));
}

// Both flags must be cleared: with homeShown left set, the first quick frame would end start-up
// before the home had shown again.
void DeviceIssueLog::beginStartup() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.homeShown = false;
    f.startupSettled = false;
}

void DeviceIssueLog::noteHomeShown() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.homeShown = true;
}

bool DeviceIssueLog::startupSettled() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    return f.startupSettled;
}

void DeviceIssueLog::mirrorWindowFocused(bool focused) {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.windowFocused = focused;
}

// Call it on the log's own thread, since the queued records are handed over directly. That happens
// outside the lock, so scheduleRecord may itself lead to a new record without a deadlock. Records
// other threads make meanwhile are posted to the log's event loop and so come after the older
// ones.
void DeviceIssueLog::bind(DeviceIssueLogNotifier* notifier) {
    QList<PendingIssueRecord> handOver;
    {
        Facade& f = facade();
        QMutexLocker lock(&f.mutex);
        f.bound = notifier;
        // The slow-frame interval is measured on this log's clock.
        f.lastSlowFrameMs.reset();
        handOver.swap(f.pending);
    }
    for (PendingIssueRecord& record : handOver) notifier->scheduleRecord(std::move(record));
}

void DeviceIssueLog::unbind(DeviceIssueLogNotifier* notifier) {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    // The comparison lets an old log unbind late without detaching the one that replaced it. After
    // a real unbind, records queue up until the next bind.
    if (f.bound == notifier) f.bound = nullptr;
}

void DeviceIssueLog::setCurrentRoute(const QString& route) {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.route = route;
}

QString DeviceIssueLog::currentRoute() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    return f.route;
}

// These two flags only annotate API errors; they do not decide whether one is kept.
void DeviceIssueLog::mirrorFlags(bool sessionOffline, bool airplaneMode) {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.sessionOffline = sessionOffline;
    f.airplaneMode = airplaneMode;
}

QList<PendingIssueRecord> DeviceIssueLog::pendingRecords() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    return f.pending;
}

void DeviceIssueLog::clearPending() {
    Facade& f = facade();
    QMutexLocker lock(&f.mutex);
    f.pending.clear();
}
