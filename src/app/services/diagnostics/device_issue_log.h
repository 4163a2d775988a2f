#pragma once
// The device issue log's entry point for everybody: failed API calls, errors
// the view framework reports, errors that escaped an asynchronous task and
// failures of other stores. Known harmless failures are dropped here; the
// rest go to the bound log (DeviceIssueLogNotifier), or wait in a queue until
// one binds. Every recorder returns normally whatever its input, and may be
// called from any thread (the message handler runs on the thread that logs).

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class ApiError;
class DeviceIssueLogNotifier;

// How long one drawn frame took, in whole milliseconds: from the frame's
// request to its presentation (total), the part spent on the UI thread
// preparing it (build: polish, animations, scene-graph sync) and the part
// spent rendering and presenting it (raster).
struct FrameTiming {
    int totalMs = 0;
    int buildMs = 0;
    int rasterMs = 0;
};

// One record waiting to be logged.
struct PendingIssueRecord {
    QString source;
    QString message;
    QString stack;
    QJsonObject context;
};

class DeviceIssueLog {
public:
    // Any failure under the caller's source tag ("media_cache", ...).
    static void record(const QString& error, const QString& source, const QString& stack = {},
                       const QJsonObject& context = {}) noexcept;
    // Every failed request the HTTP client passes on. Only server failures
    // (status 0 or 500 and above) outside the known silent probes are kept.
    static void recordApiError(const ApiError& error) noexcept;
    // Errors escaping an asynchronous task.
    static void recordZoneError(const QString& error, const QString& stack = {}) noexcept;
    // QML errors and exceptions the host caught at the event loop, as the
    // message handler prints them.
    static void recordFrameworkError(const QString& details) noexcept;
    // One drawn frame. Only slow frames spent rendering, while the window has
    // the focus, at most one per kSlowFrameIntervalMs, become entries.
    static void recordFrameTiming(const FrameTiming& timing) noexcept;
    // Starts timing the frames of every Qt Quick window, now and later; only
    // the first call does anything.
    static void installSlowFrameObserverIfNeeded();
    // Start-up: the frames that build the first screens are slow by nature
    // and no sign of a device issue. Slow frames count only from the first
    // quick frame after the signed-in home first shows. `beginStartup` starts
    // over (a process starts that way).
    static void beginStartup();
    static void noteHomeShown();
    static bool startupSettled();
    static bool isGpuBoundSlowFrame(int buildMs, int rasterMs);

    // Whether recordApiError keeps this failure.
    static bool shouldRecordApiError(const ApiError& error);

    // The log that receives records from now on; it is handed the records
    // queued so far. Unbinding happens only for the log that is bound.
    static void bind(DeviceIssueLogNotifier* notifier);
    static void unbind(DeviceIssueLogNotifier* notifier);

    // What the log's bootstrap mirrors for the recorders.
    static void setCurrentRoute(const QString& route);
    static QString currentRoute();
    static void mirrorFlags(bool sessionOffline, bool airplaneMode);
    static void mirrorWindowFocused(bool focused);

    // Records made before any log was bound, oldest first (at most kMaxPending).
    static QList<PendingIssueRecord> pendingRecords();
    static void clearPending();

    static constexpr int kMaxPending = 80;
    static constexpr int kSlowFrameMinTotalMs = 150;
    static constexpr int kSlowFrameMinRasterMs = 100;
    static constexpr int kSlowFrameIntervalMs = 8000;
};
