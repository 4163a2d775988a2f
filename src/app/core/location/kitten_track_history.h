#pragma once
// The cats' tracks of the last hours: one request per cat for a window of
// 6, 12, 24 or 48 hours ending now, at most two in flight, a second attempt
// 2 s after a time-out (never after a refusal), and a generation count so
// that only the newest load's answers land. Tracks of the current window
// are kept while the history screen lives; selecting a cat whose track is
// kept draws it without a request.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>

class KittenTrackHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWorkers = 2;
    static constexpr int kRetryDelayMs = 2000;
    static constexpr std::chrono::milliseconds kReceiveTimeout{90000};

    explicit KittenTrackHistory(ProviderContainer& container, QObject* parent = nullptr);
    ~KittenTrackHistory() override;

    // Pets and zones first, then every cat selected and every track fetched.
    QCoro::Task<void> bootstrap();
    // `force`: drop the kept tracks and fetch every candidate again;
    // `prefetchAll`: every cat is a candidate, not only the selected ones.
    QCoro::Task<void> load(bool force = false, bool prefetchAll = false);
    // A chip: the only selected cat stays selected.
    void togglePet(const QString& petId);
    // Fetches every selected cat again, even for the same window.
    void setWindowHours(int hours);

    int windowHours() const { return m_windowHours; }
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    // The lines shown: kept tracks of the selected cats, in selection order.
    const QList<std::pair<QString, QList<GeoPoint>>>& tracks() const { return m_tracks; }
    const QStringList& selectedPetIds() const { return m_selected; }
    const QSet<QString>& failedPetIds() const { return m_failed; }
    bool isCached(const QString& petId) const { return m_cache.contains(petId); }

    // The request's receive time-out (tests shorten it).
    void setReceiveTimeout(std::chrono::milliseconds limit) { m_receiveTimeout = limit; }

    // ISO-8601 UTC with milliseconds and a trailing Z.
    static QString isoUtc(const QDateTime& time);
    // The answer's "points"; throws when they cannot be read.
    static QList<GeoPoint> parsePoints(const QByteArray& body);

signals:
    void changed();
    // Fit the map to the lines after the next frame.
    void fitRequested();

private:
    struct LoadRun;
    QCoro::Task<void> worker(std::shared_ptr<LoadRun> run);
    QCoro::Task<void> fetchIntoCache(QString petId, std::shared_ptr<LoadRun> run);
    QCoro::Task<QList<GeoPoint>> fetch(QString petId, QDateTime from, QDateTime to);
    void syncTracksFromCache();
    QStringList petIdsInListOrder() const;

    ProviderContainer& m_container;
    int m_windowHours = 24;
    bool m_loading = false;
    bool m_loadFailed = false;
    QList<std::pair<QString, QList<GeoPoint>>> m_tracks;
    QHash<QString, QList<GeoPoint>> m_cache;
    QStringList m_selected;
    int m_cachedWindowHours = -1;
    quint64 m_generation = 0;
    QSet<QString> m_failed;
    std::chrono::milliseconds m_receiveTimeout = kReceiveTimeout;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
