/*
 * Parses feedback tickets from JSON and keeps one shared list of them in step with the server.
 * Built with a container, the notifier subscribes to the socket and starts a first load; from then
 * on a full reload, a change event or the answer to a request made here updates the list. Requests
 * that return a ticket run through sendForTicket, which merges it by id. Coroutines copy the
 * shared m_alive flag before they wait and test it before they publish, because the notifier may
 * be destroyed meanwhile.
 */
#include "core/diagnostics/feedback_tickets.h"

#include "core/base/async.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "models/iso_time.h"
#include "models/record_parse_error.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

[[noreturn]] void feedbackWrongType(const QString& key, const char* what) {
    throw RecordParseError(key, QStringLiteral("must be ") + QString::fromLatin1(what));
}

// A missing or null key and a value of another type give different error texts; an empty string
// passes.
QString feedbackRequiredText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) throw RecordParseError(key, QStringLiteral("is required"));
    if (!v.isString()) feedbackWrongType(key, "a string");
    return v.toString();
}

std::optional<QString> feedbackOptionalText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) feedbackWrongType(key, "a string");
    return v.toString();
}

QDateTime feedbackRequiredTime(const QJsonObject& json, const QString& key) {
    const auto time = parseIsoDateTime(feedbackRequiredText(json, key));
    if (!time) feedbackWrongType(key, "an ISO-8601 time");
    return *time;
}

constexpr int kFeedbackTitleLimit = 90;

}  // namespace

FeedbackTicket FeedbackTicket::fromJson(const QJsonObject& json) {
    FeedbackTicket t;
    t.id = feedbackRequiredText(json, QStringLiteral("id"));
    // The result is dropped, yet the call matters: a ticket without a text userId is rejected.
    // updatedAt and resolvedAt below are likewise checked and not kept, though resolvedAt may be
    // absent.
    feedbackRequiredText(json, QStringLiteral("userId"));
    t.authorName = feedbackOptionalText(json, QStringLiteral("authorName"))
                       .value_or(QStringLiteral("Unknown"));
    t.kind = feedbackRequiredText(json, QStringLiteral("kind"));
    t.body = feedbackRequiredText(json, QStringLiteral("body"));
    t.summary = feedbackOptionalText(json, QStringLiteral("summary"));
    const QJsonValue media = json.value(QStringLiteral("media"));
    // A media value that is not an object is ignored rather than rejected, unlike a mistyped text
    // key.
    if (media.isObject()) t.media = MediaInfo::fromJson(media.toObject());
    t.status =
        feedbackOptionalText(json, QStringLiteral("status")).value_or(QStringLiteral("open"));
    feedbackOptionalText(json, QStringLiteral("resolvedAt"));
    t.resolvedBuildVersion = feedbackOptionalText(json, QStringLiteral("resolvedBuildVersion"));
    t.createdAt = feedbackRequiredTime(json, QStringLiteral("createdAt"));
    feedbackRequiredTime(json, QStringLiteral("updatedAt"));
    return t;
}

QString FeedbackTicket::listTitle() const {
    if (summary) {
        const QString trimmed = summary->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString text = body;
    // Runs of whitespace, line breaks included, shrink to one space before the length is measured,
    // so the limit counts what is shown.
    text.replace(space, QStringLiteral(" "));
    text = text.trimmed();
    // A body of 100 characters keeps its first 87 and gains the ellipsis, 88 in all; one of
    // exactly 90 is returned whole.
    if (text.size() > kFeedbackTitleLimit)
        return text.left(kFeedbackTitleLimit - 3) + QChar(0x2026);
    return text;
}

OpenFeedbackCounts openFeedbackCounts(const FeedbackTicketsState& state) {
    OpenFeedbackCounts counts;
    if (!state.value) return counts;
    for (const FeedbackTicket& ticket : *state.value) {
        if (!ticket.isOpen()) continue;
        if (ticket.isBug())
            ++counts.bugs;
        else
            ++counts.features;
    }
    return counts;
}

QJsonObject feedbackMediaJson(const MediaInfo& media) {
    QJsonObject json{{QStringLiteral("url"), media.url}};
    if (media.thumbUrl) json.insert(QStringLiteral("thumbUrl"), *media.thumbUrl);
    if (media.mimeType) json.insert(QStringLiteral("mimeType"), *media.mimeType);
    if (media.name) json.insert(QStringLiteral("name"), *media.name);
    return json;
}

FeedbackTicketsNotifier::FeedbackTicketsNotifier(ProviderContainer* container)
    : m_container(container) {
    // Without a container there is neither a socket nor an HTTP client to reach, so the notifier
    // holds just what setTickets gives it.
    if (!m_container) return;
    SocketService& socket = m_container->read(socketProvider);
    connect(&socket.onFeedbackChanged(), &SocketEventStream::received, this,
            [this](const JsonNode& payload) {
                // A malformed ticket makes applyChange throw before it publishes, so the list
                // stays as it was. The exception is caught here because Qt does not support
                // exceptions leaving a slot.
                try {
                    applyChange(payload.toQJsonObject());
                } catch (const std::exception& e) {
                    qWarning() << "FeedbackTicketsNotifier change event failed:" << e.what();
                }
            });
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected) fireAndForget(refresh(), QStringLiteral("feedback reload"));
    });
    fireAndForget(firstLoad(), QStringLiteral("feedback load"));
}

// Tells coroutines still waiting that this object is gone; they hold the flag through their own
// shared pointer, so they can read it after the destructor has run.
FeedbackTicketsNotifier::~FeedbackTicketsNotifier() {
    *m_alive = false;
}

QList<FeedbackTicket> FeedbackTicketsNotifier::held() const {
    return state().value.value_or(QList<FeedbackTicket>{});
}

// Needs a container. After the wait it touches only locals, and its callers check m_alive before
// publishing. An answer without a "tickets" list gives an empty list, but a single entry that is
// not an object or fails to parse discards the whole load.
QCoro::Task<QList<FeedbackTicket>> FeedbackTicketsNotifier::load() {
    ApiClient* api = &m_container->read(apiProvider);
    auto request = api->get(QStringLiteral("/api/feedback"));
    const ApiResponse response = co_await std::move(request);
    QList<FeedbackTicket> tickets;
    const QJsonValue list = response.data.toObject().value(QStringLiteral("tickets"));
    if (list.isArray()) {
        for (const QJsonValue& item : list.toArray()) {
            if (!item.isObject())
                throw RecordParseError(QStringLiteral("tickets"),
                                       QStringLiteral("must hold objects"));
            tickets << FeedbackTicket::fromJson(item.toObject());
        }
    }
    co_return tickets;
}

// A failure ends here and becomes the state, whereas refresh lets the exception reach its caller.
QCoro::Task<void> FeedbackTicketsNotifier::firstLoad() {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto loading = load();
        QList<FeedbackTicket> tickets = co_await std::move(loading);
        if (!*alive) co_return;
        setState(FeedbackTicketsState::data(std::move(tickets)));
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        // A reload that landed meanwhile keeps its list.
        if (!state().hasValue()) setState(FeedbackTicketsState::failure(apiErrorMessage(e)));
    }
}

QCoro::Task<void> FeedbackTicketsNotifier::refresh() {
    if (!m_container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    auto loading = load();
    QList<FeedbackTicket> tickets = co_await std::move(loading);
    if (!*alive) co_return;
    setState(FeedbackTicketsState::data(std::move(tickets)));
}

void FeedbackTicketsNotifier::mergeTicket(const FeedbackTicket& ticket) {
    QList<FeedbackTicket> list = held();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const FeedbackTicket& t) { return t.id == ticket.id; });
    // A known ticket keeps its position and a new one goes to the front: [A, B] merged with a
    // newer B stays in that order, and merged with C becomes [C, A, B].
    if (found == list.end())
        list.prepend(ticket);
    else
        *found = ticket;
    setState(FeedbackTicketsState::data(std::move(list)));
}

void FeedbackTicketsNotifier::removeTicket(const QString& id) {
    QList<FeedbackTicket> list = held();
    const auto removed = list.removeIf([&](const FeedbackTicket& t) { return t.id == id; });
    // Nothing is published when the id was not held, so a deletion reported both by an event and
    // by remove() changes the state once.
    if (removed == 0) return;
    setState(FeedbackTicketsState::data(std::move(list)));
}

// Applies a deletion with an id, or a whole ticket, directly to the held list. Anything else,
// including a deletion without a usable id, falls through to a full reload at the end.
void FeedbackTicketsNotifier::applyChange(const QJsonObject& payload) {
    const QJsonValue deleted = payload.value(QStringLiteral("deleted"));
    if (deleted.isBool() && deleted.toBool()) {
        const QJsonValue idValue = payload.value(QStringLiteral("ticketId"));
        // The id may arrive as a number; with 17 significant digits a whole number such as 42 is
        // written "42", to be compared with the text ids of the held tickets.
        const QString id = idValue.isString()   ? idValue.toString()
                           : idValue.isDouble() ? QString::number(idValue.toDouble(), 'g', 17)
                                                : QString();
        if (!id.isEmpty()) {
            removeTicket(id);
            return;
        }
    } else if (payload.value(QStringLiteral("ticket")).isObject()) {
        mergeTicket(FeedbackTicket::fromJson(payload.value(QStringLiteral("ticket")).toObject()));
        return;
    }
    fireAndForget(refresh(), QStringLiteral("feedback reload"));
}

// Sends a request whose answer carries one ticket. The ticket is merged before it is returned, so
// a caller that reads the list after awaiting finds it there. Needs a container.
QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::sendForTicket(ApiRequest request) {
    const std::shared_ptr<bool> alive = m_alive;
    ApiClient* api = &m_container->read(apiProvider);
    // Copied before the request is moved away, for the error raised below.
    const QByteArray method = request.method;
    const QString path = request.path;
    auto sending = api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    const QJsonValue ticketJson = response.data.toObject().value(QStringLiteral("ticket"));
    // An answer that arrives without a ticket object counts as a failure, so callers do not
    // receive an empty ticket.
    if (!ticketJson.isObject()) throw ApiError(ApiErrorKind::unknown, method, path, {});
    FeedbackTicket ticket = FeedbackTicket::fromJson(ticketJson.toObject());
    // The change event may have brought the ticket in already (it often
    // beats the answer on a local server): merge by id, never list it twice.
    if (*alive) mergeTicket(ticket);
    co_return ticket;
}

QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::fetchOne(QString id) {
    auto sending = sendForTicket(
        ApiRequest::make("GET", QStringLiteral("/api/feedback/") + ApiClient::pathSegment(id)));
    FeedbackTicket ticket = co_await std::move(sending);
    co_return ticket;
}

QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::create(QString body, QString kind,
                                                            std::optional<MediaInfo> media) {
    QJsonObject json{{QStringLiteral("kind"), kind}, {QStringLiteral("body"), body}};
    if (media) json.insert(QStringLiteral("media"), feedbackMediaJson(*media));
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/feedback"));
    request.body = json;
    auto sending = sendForTicket(std::move(request));
    FeedbackTicket ticket = co_await std::move(sending);
    co_return ticket;
}

QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::createFromDebug(QList<QJsonObject> entries) {
    QJsonArray list;
    for (const QJsonObject& entry : entries) list.append(entry);
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/feedback/from-debug"));
    request.body = QJsonObject{{QStringLiteral("entries"), list}};
    // Gives this request up to 120 seconds for its answer; the other requests here keep the limit
    // they were made with.
    request.receiveTimeout = kFromDebugReceiveLimit;
    auto sending = sendForTicket(std::move(request));
    FeedbackTicket ticket = co_await std::move(sending);
    co_return ticket;
}

// Nothing changes locally until the server has answered, so a refused request leaves the held
// ticket as it was. reopen works the same way.
QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::resolve(QString id, QString buildVersion) {
    QJsonObject json;
    if (!buildVersion.isEmpty()) json.insert(QStringLiteral("buildVersion"), buildVersion);
    ApiRequest request =
        ApiRequest::make("PATCH", QStringLiteral("/api/feedback/") + ApiClient::pathSegment(id) +
                                      QStringLiteral("/resolve"));
    request.body = json;
    auto sending = sendForTicket(std::move(request));
    FeedbackTicket ticket = co_await std::move(sending);
    co_return ticket;
}

QCoro::Task<FeedbackTicket> FeedbackTicketsNotifier::reopen(QString id) {
    auto sending = sendForTicket(ApiRequest::make(
        "PATCH",
        QStringLiteral("/api/feedback/") + ApiClient::pathSegment(id) + QStringLiteral("/reopen")));
    FeedbackTicket ticket = co_await std::move(sending);
    co_return ticket;
}

// The id is taken by value so that it lives in the coroutine's frame and is still valid after the
// wait. A failed request throws at the await, which leaves the ticket in the list.
QCoro::Task<void> FeedbackTicketsNotifier::remove(QString id) {
    const std::shared_ptr<bool> alive = m_alive;
    ApiClient* api = &m_container->read(apiProvider);
    auto request = api->del(QStringLiteral("/api/feedback/") + ApiClient::pathSegment(id));
    co_await std::move(request);
    if (*alive) removeTicket(id);
}

const Provider<FeedbackTicketsNotifier> feedbackTicketsProvider{
    [](ProviderContainer& c) { return std::make_unique<FeedbackTicketsNotifier>(&c); }};
