#pragma once
// The server's feedback tickets (bug reports and feature requests) and the
// one application-wide list of them: loaded on first read, kept live by
// "feedback:changed" and reloaded on every reconnect. Every change a screen
// asks for goes through the notifier, which publishes its result; failures
// reach the caller as the HTTP client's error (or RecordParseError).

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/net/api_request.h"
#include "models/message_parts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct FeedbackTicket {
    QString id = {};
    QString kind = {};        // "bug"; anything else is a feature request
    QString status = "open";  // "open"; anything else is resolved
    QString authorName = "Unknown";
    QString body = {};
    std::optional<QString> summary = {};  // added by the server later
    std::optional<MediaInfo> media = {};
    std::optional<QString> resolvedBuildVersion = {};
    QDateTime createdAt = {};

    // Throws RecordParseError on a missing or mistyped required key.
    static FeedbackTicket fromJson(const QJsonObject& json);

    bool isOpen() const { return status == QLatin1String("open"); }
    bool isBug() const { return kind == QLatin1String("bug"); }
    // The trimmed summary, else the body on one line, cut to 90 characters.
    QString listTitle() const;
    // The summary is missing or blank: the server has not summarised it yet.
    bool awaitsSummary() const { return !summary || summary->trimmed().isEmpty(); }
    bool operator==(const FeedbackTicket&) const = default;
};

using FeedbackTicketsState = AsyncValue<QList<FeedbackTicket>>;

// Open bug and open feature counts of a list (none for no list).
struct OpenFeedbackCounts {
    int bugs = 0;
    int features = 0;
    bool operator==(const OpenFeedbackCounts&) const = default;
};
OpenFeedbackCounts openFeedbackCounts(const FeedbackTicketsState& state);

// The `media` object a new ticket carries: url, then thumbUrl, mimeType and
// name when present (size, duration and dimensions stay behind).
QJsonObject feedbackMediaJson(const MediaInfo& media);

class FeedbackTicketsNotifier : public StateNotifier<FeedbackTicketsState> {
public:
    // Without a container nothing loads (a list set by hand).
    explicit FeedbackTicketsNotifier(ProviderContainer* container = nullptr);
    ~FeedbackTicketsNotifier() override;

    // Publishes a list as it is.
    void setTickets(FeedbackTicketsState state) { setState(std::move(state)); }

    // Reloads and publishes the list; a failure publishes nothing over a
    // held list and is raised.
    QCoro::Task<void> refresh();
    QCoro::Task<FeedbackTicket> fetchOne(QString id);
    // `body` is trimmed by the caller; `kind` is "bug" or "feature".
    QCoro::Task<FeedbackTicket> create(QString body, QString kind, std::optional<MediaInfo> media);
    // Files report maps (device issue log entries, crash reports) as one bug.
    QCoro::Task<FeedbackTicket> createFromDebug(QList<QJsonObject> entries);
    // An empty version sends an empty object.
    QCoro::Task<FeedbackTicket> resolve(QString id, QString buildVersion);
    QCoro::Task<FeedbackTicket> reopen(QString id);
    QCoro::Task<void> remove(QString id);

    // A "feedback:changed" payload.
    void applyChange(const QJsonObject& payload);

    static constexpr std::chrono::milliseconds kFromDebugReceiveLimit{120000};

private:
    QCoro::Task<QList<FeedbackTicket>> load();
    QCoro::Task<void> firstLoad();
    QCoro::Task<FeedbackTicket> sendForTicket(ApiRequest request);
    QList<FeedbackTicket> held() const;
    // Puts the ticket in place of the one with its id, or first.
    void mergeTicket(const FeedbackTicket& ticket);
    void removeTicket(const QString& id);

    ProviderContainer* m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<FeedbackTicketsNotifier> feedbackTicketsProvider;
