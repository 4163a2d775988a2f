/*
 * Turns failure records into counted entries, writes them to Prefs and posts them in batches to
 * the server. A record is queued to the notifier's event loop, waits in m_pending until the stored
 * log has been read, and is then folded into the state, saved and followed by a restart of the
 * upload timer. m_uploaded keeps the count last sent for an entry, and comparing it with the
 * entry's own count decides what the next flush takes. Coroutines that really suspend here hold a
 * QPointer to the notifier and check it before going on. The bootstrap provider creates the
 * notifier and feeds session, airplane and focus flags to the facade.
 */
#include "services/diagnostics/device_issue_log_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/device_info.h"
#include "core/base/prefs.h"
#include "core/net/api_client.h"
#include "core/net/network_link.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/offline_banner.h"
#include "core/updates/app_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcIssueLogStore, "quillo.issuelog")

namespace {

// Each stored line is its own JSON object, so a line that doesn't parse, or has no readable time,
// is skipped without losing the others.
DeviceIssueLogState readStoredEntries() {
    DeviceIssueLogState entries;
    const QStringList lines =
        Prefs::instance().stringList(DeviceIssueLogNotifier::kEntriesKey).value_or(QStringList());
    for (const QString& line : lines) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
        if (!doc.isObject()) continue;
        if (auto entry = DeviceIssueLogEntry::fromJson(doc.object())) entries << *entry;
    }
    return entries;
}

QHash<QString, int> readUploadedCounts() {
    QHash<QString, int> counts;
    const QString text =
        Prefs::instance().string(DeviceIssueLogNotifier::kUploadedKey).value_or(QString());
    // Text that is empty or not a JSON object gives an empty map here. All counts then read as 0,
    // and the stored entries qualify for upload again.
    const QJsonObject map = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.value().isDouble()) counts.insert(it.key(), it.value().toInt());
    return counts;
}

// Current entries first, then stored ones; per id the later or more frequent
// one wins; newest activity first.
DeviceIssueLogState mergeEntries(const DeviceIssueLogState& current,
                                 const DeviceIssueLogState& stored) {
    DeviceIssueLogState merged;
    // Maps an id to its position in merged. Positions stay valid while the list grows, because
    // entries are only appended or replaced in place until the sort.
    QHash<QString, int> index;
    for (const auto* list : {&current, &stored}) {
        for (const DeviceIssueLogEntry& entry : *list) {
            auto it = index.constFind(entry.id);
            if (it == index.constEnd()) {
                index.insert(entry.id, int(merged.size()));
                merged << entry;
                continue;
            }
            DeviceIssueLogEntry& kept = merged[*it];
            // Either condition is enough. With a current entry at count 3 and an older stored one
            // at count 5, the stored one replaces it whole, its earlier lastAt included; the two
            // counts are not added up.
            if (entry.lastAt > kept.lastAt || entry.count > kept.count) kept = entry;
        }
    }
    // Sorting has to come before the cut, so that the entries dropped beyond kMaxEntries are those
    // with the oldest activity. Being stable, it leaves entries with equal times in the order they
    // were merged.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.lastAt > b.lastAt; });
    if (merged.size() > DeviceIssueLogNotifier::kMaxEntries)
        merged.resize(DeviceIssueLogNotifier::kMaxEntries);
    return merged;
}

}  // namespace

DeviceIssueLogNotifier::DeviceIssueLogNotifier(ProviderContainer& container)
    : m_container(container)
    , m_clock(container.read(clockProvider).clock())
    , m_uploadTimer(m_clock.createTimer()) {
    m_uploadTimer->setSingleShot(true);
    connect(m_uploadTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(flushUploads(), QStringLiteral("issue log upload")); });
    DeviceIssueLog::bind(this);
    // A zero timer puts loading off until control is back in the event loop, after construction
    // has finished.
    QTimer::singleShot(0, this,
                       [this] { fireAndForget(load(), QStringLiteral("issue log load")); });
}

DeviceIssueLogNotifier::~DeviceIssueLogNotifier() {
    m_uploadTimer->stop();
    DeviceIssueLog::unbind(this);
}

// The queued call moves the work to the notifier's thread and out of the caller's stack, so a
// failure reported in the middle of other work doesn't change the state there and then.
void DeviceIssueLogNotifier::scheduleRecord(PendingIssueRecord record) {
    QPointer<DeviceIssueLogNotifier> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, record = std::move(record)] {
            if (!self) return;
            if (!self->m_loaded) {
                self->m_pending << record;
                return;
            }
            self->recordInternal(record);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> DeviceIssueLogNotifier::load() {
    QPointer<DeviceIssueLogNotifier> self(this);
    // Only the device detection is guarded: if it throws, the log must still load, just with the
    // default label.
    try {
        auto detecting = DeviceInfo::detect();
        const DeviceInfo info = co_await std::move(detecting);
        if (self && !info.deviceLabel.isEmpty()) m_deviceLabel = info.deviceLabel;
    } catch (...) {
        // The telemetry keeps "windows".
    }
    if (!self) co_return;
    const DeviceIssueLogState stored = readStoredEntries();
    m_uploaded = readUploadedCounts();
    // Must be set before runPending, since recordInternal would otherwise put the waiting records
    // straight back into m_pending. The uploaded counts are read earlier still, because
    // needsUpload depends on them.
    m_loaded = true;
    setState(stored);
    runPending();
    emit loaded();
    // Entries left over from an earlier run get their upload attempt even if nothing new is
    // recorded.
    scheduleUploadFlush();
}

QCoro::Task<void> DeviceIssueLogNotifier::reloadFromStorage() {
    const DeviceIssueLogState stored = readStoredEntries();
    m_loaded = true;
    // Merging, rather than replacing, keeps entries that are only in memory. The merged list
    // itself isn't written back here; that happens with the next publish.
    setState(mergeEntries(state(), stored));
    runPending();
    co_return;
}

void DeviceIssueLogNotifier::runPending() {
    // The queue is emptied before the loop, which then walks a list of its own that nothing else
    // can append to.
    const QList<PendingIssueRecord> pending = std::exchange(m_pending, {});
    for (const PendingIssueRecord& record : pending) recordInternal(record);
}

QJsonObject DeviceIssueLogNotifier::telemetrySnapshot() const {
    const QString route = DeviceIssueLog::currentRoute();
    // The exists check comes first, so taking a snapshot doesn't bring up a session just to ask
    // for its flag. Without one, offline is reported as false.
    const bool offline =
        m_container.exists(sessionProvider) && m_container.read(sessionProvider).state().offline;
    return {{QStringLiteral("appVersion"), appVersionLabel()},
            {QStringLiteral("platform"), QStringLiteral("windows")},
            {QStringLiteral("deviceLabel"), m_deviceLabel},
            {QStringLiteral("clientLabel"), DeviceInfo::clientLabelSync()},
            {QStringLiteral("offline"), offline},
            {QStringLiteral("route"), route.isEmpty() ? QJsonValue() : QJsonValue(route)},
            {QStringLiteral("locale"),
             m_container.read(appLocalizationsProvider).texts().localeName()}};
}

void DeviceIssueLogNotifier::recordInternal(const PendingIssueRecord& record) {
    if (!m_loaded) {
        m_pending << record;
        return;
    }
    const QString message = record.message.trimmed();
    // A message of nothing but whitespace is dropped and leaves no entry.
    if (message.isEmpty()) return;
    const QString fingerprint = deviceIssueFingerprint(record.source, message, record.stack);
    const QDateTime now = m_clock.now().toLocalTime();

    DeviceIssueLogState next = state();
    // Fingerprints are recomputed from the stored fields and compared in full, not by the 16-digit
    // id. "Timeout after 30 s" and "Timeout after 45 s" from the same source and stack line match,
    // and the entry keeps the first message.
    auto found = std::find_if(next.begin(), next.end(), [&](const DeviceIssueLogEntry& e) {
        return deviceIssueFingerprint(e.source, e.message, e.stack) == fingerprint;
    });
    DeviceIssueLogEntry entry;
    if (found == next.end()) {
        entry.id = fingerprint.left(16);
        entry.at = now;
        entry.lastAt = now;
        entry.source = record.source;
        entry.message = message;
        entry.stack = record.stack;
        entry.context = record.context;
        entry.telemetry = telemetrySnapshot();
    } else {
        // The updated copy is taken before the erase, which invalidates found. Prepending it
        // afterwards moves a recurring failure back to the front, so the resize below cuts from
        // the least recently active end.
        entry = found->repeated(now);
        next.erase(found);
    }
    next.prepend(entry);
    if (next.size() > kMaxEntries) next.resize(kMaxEntries);
    publish(std::move(next));
    scheduleUploadFlush();
}

void DeviceIssueLogNotifier::publish(DeviceIssueLogState entries) {
    setState(std::move(entries));
    persistEntries();
}

// Writes the state as it stands, so publish has to set the state first. The whole list is
// rewritten each time.
void DeviceIssueLogNotifier::persistEntries() {
    QStringList lines;
    for (const DeviceIssueLogEntry& entry : state())
        lines << QString::fromUtf8(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact));
    Prefs& prefs = Prefs::instance();
    prefs.setStringList(kEntriesKey, lines);
    prefs.sync();
}

void DeviceIssueLogNotifier::persistUploadedCounts() {
    QSet<QString> ids;
    for (const DeviceIssueLogEntry& entry : state()) ids.insert(entry.id);
    QJsonObject map;
    for (auto it = m_uploaded.begin(); it != m_uploaded.end();) {
        // Counts whose entry has dropped out of the log are removed from memory as well as from
        // the stored map, which keeps both bounded by the log's size.
        if (!ids.contains(it.key())) {
            it = m_uploaded.erase(it);
            continue;
        }
        map.insert(it.key(), it.value());
        ++it;
    }
    Prefs& prefs = Prefs::instance();
    prefs.setString(kUploadedKey,
                    QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
    prefs.sync();
}

// Ids without an entry are ignored. Order and counts stay as they are, so stamping alone doesn't
// make an entry due for upload.
QCoro::Task<void> DeviceIssueLogNotifier::markReported(QSet<QString> ids) {
    const QDateTime now = m_clock.now().toLocalTime();
    DeviceIssueLogState next = state();
    for (DeviceIssueLogEntry& entry : next)
        if (ids.contains(entry.id)) entry = entry.reported(now);
    publish(std::move(next));
    co_return;
}

QCoro::Task<void> DeviceIssueLogNotifier::clear() {
    setState({});
    // Old counts would hold back new failures: with 5 remembered for an id, the same failure
    // starting again at 1 would not be uploaded until its sixth occurrence.
    m_uploaded.clear();
    Prefs& prefs = Prefs::instance();
    prefs.remove(kEntriesKey);
    prefs.remove(kUploadedKey);
    prefs.sync();
    co_return;
}

// An unknown id counts as 0 sent, so a new entry with count 1 is due. After 3 were sent, a fourth
// occurrence makes it due again. Slow frames stay in the local log.
bool DeviceIssueLogNotifier::needsUpload(const DeviceIssueLogEntry& entry) const {
    return entry.source != QLatin1String("slow_frame") &&
           m_uploaded.value(entry.id, 0) < entry.count;
}

void DeviceIssueLogNotifier::scheduleUploadFlush() {
    // Restarting the countdown lets a burst of records end in one upload, kUploadDelayMs after the
    // last of them.
    m_uploadTimer->stop();
    m_uploadTimer->start(kUploadDelayMs);
}

QCoro::Task<void> DeviceIssueLogNotifier::flushUploads() {
    // One upload runs at a time; without this a second flush could send the same entries again
    // while the first is waiting.
    if (m_uploading || !m_loaded) co_return;
    const SessionState& session = m_container.read(sessionProvider).state();
    ApiClient& api = m_container.read(apiProvider);
    // Returns without setting the timer again, so the entries wait until a later record or load
    // schedules the next flush.
    if (!session.isLoggedIn || session.offline || !api.hasAccessToken()) co_return;

    // The batch holds copies, because the state may change while the request is under way.
    QList<DeviceIssueLogEntry> batch;
    for (const DeviceIssueLogEntry& entry : state()) {
        if (!needsUpload(entry)) continue;
        batch << entry;
        if (batch.size() == kUploadBatch) break;
    }
    if (batch.isEmpty()) co_return;

    QJsonArray payloads;
    for (const DeviceIssueLogEntry& entry : batch) payloads.append(entry.toReportPayload());
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/crash-reports"),
                                          QJsonObject{{QStringLiteral("entries"), payloads}});
    request.sendTimeout = std::chrono::milliseconds(kUploadTimeoutMs);
    request.receiveTimeout = std::chrono::milliseconds(kUploadTimeoutMs);

    QPointer<DeviceIssueLogNotifier> self(this);
    m_uploading = true;
    bool succeeded = false;
    try {
        auto sending = api.send(std::move(request));
        co_await std::move(sending);
        succeeded = true;
    } catch (...) {
        // Kept for the next attempt.
    }
    if (!self) co_return;
    m_uploading = false;
    if (succeeded) {
        // Stores the count that was sent, not the current one. If an entry went out with 2 and
        // reached 3 meanwhile, 2 < 3 makes it due again.
        for (const DeviceIssueLogEntry& entry : batch) m_uploaded.insert(entry.id, entry.count);
        persistUploadedCounts();
    }
    emit uploadFinished(succeeded);
    const auto& entries = state();
    // Covers both a failed request and a backlog larger than one batch. With 60 entries due,
    // successful flushes take 25, 25 and 10, with the upload delay between them.
    if (std::any_of(entries.begin(), entries.end(),
                    [this](const auto& e) { return needsUpload(e); }))
        scheduleUploadFlush();
}

const Provider<DeviceIssueLogNotifier> deviceIssueLogProvider{
    [](ProviderContainer& c) { return std::make_unique<DeviceIssueLogNotifier>(c); }};

const Provider<QObject> deviceIssueLogBootstrapProvider{[](ProviderContainer& c) {
    auto bootstrap = std::make_unique<QObject>();
    // Read for its effect: creating the notifier binds the facade, so that records have somewhere
    // to go.
    c.read(deviceIssueLogProvider);
    DeviceIssueLog::installSlowFrameObserverIfNeeded();
    auto& session = c.read(sessionProvider);
    auto& airplane = c.read(airplaneModeProvider);
    auto& focus = c.read(windowFocusedProvider);
    auto mirror = [&session, &airplane, &focus] {
        DeviceIssueLog::mirrorFlags(session.state().offline, airplane.state());
        DeviceIssueLog::mirrorWindowFocused(focus.state());
    };
    // The signals below report changes only, so the current values are mirrored once by hand. The
    // bootstrap object is the connections' context, and they end when it is destroyed.
    mirror();
    QObject::connect(&session, &NotifierBase::changed, bootstrap.get(), mirror);
    QObject::connect(&airplane, &NotifierBase::changed, bootstrap.get(), mirror);
    QObject::connect(&focus, &NotifierBase::changed, bootstrap.get(), mirror);
    return bootstrap;
}};
