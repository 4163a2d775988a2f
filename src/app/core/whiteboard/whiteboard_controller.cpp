/*
 * Keeps the client's copy of the shared board in step with the server. A REST snapshot replaces
 * the content as a whole, and socket events then change it piece by piece. Outgoing commands leave
 * the state alone and wait for an acknowledgement, apart from live strokes and leaving, which are
 * sent without one. Each handler copies the list it needs, edits the copy and publishes it through
 * setState. Coroutines that use the notifier after a wait first check the shared alive flag, and
 * loads are numbered so that a late answer cannot overwrite a newer one.
 */
#include "core/whiteboard/whiteboard_controller.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "models/iso_time.h"
#include "models/record_reader.h"

#include <QJsonArray>
#include <QTimer>

const Provider<WhiteboardNotifier> whiteboardProvider{[](ProviderContainer& c) {
    return std::make_unique<WhiteboardNotifier>(c.read(apiProvider), c.read(socketProvider),
                                                c.read(clockProvider).clock());
}};

namespace {

QList<BoardStroke> readStrokes(const RecordReader& r) {
    return r.list<BoardStroke>(u"strokes");
}

// Sorted after reading, because the payload's order is not relied on; onImageAdded sorts with the
// same helper.
QList<BoardImageLayer> readImages(const RecordReader& r) {
    QList<BoardImageLayer> images = r.list<BoardImageLayer>(u"images");
    sortBoardImageLayers(images);
    return images;
}

}  // namespace

// Event handlers are bound first and the first load is only queued, so the board already listens
// when the snapshot is requested.
WhiteboardNotifier::WhiteboardNotifier(ApiClient& api, SocketService& socket, Clock& clock)
    : m_api(api), m_socket(socket), m_clock(clock) {
    // Has to come before the connection listener is appended: bindSocket disconnects and empties
    // the whole subscription list.
    bindSocket();
    m_subscriptions.append(
        connect(&m_socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
            // Only a new connection matters here; losing it leaves the board on screen as it is.
            if (!connected) return;
            // Events sent while the socket was down are not replayed here, so a fresh snapshot
            // fills the gap. As a background load it does not raise the loading flag.
            fireAndForget(load(true), "whiteboard load");
            // The exchange empties the slot before join runs, so one stored request is sent once.
            // If the socket is down again by then, join stores it anew.
            if (auto pending = std::exchange(m_pendingJoin, std::nullopt))
                fireAndForget(join(*pending), "whiteboard join");
        }));
    // The first load runs once the creator has the notifier in hand.
    QTimer::singleShot(0, this, [this] { fireAndForget(load(false), "whiteboard load"); });
}

// The flag goes down first, so a coroutine resumed later sees it through its own shared copy and
// returns without touching members. The connections are cut here because QObject's own clean-up
// runs only after this class's members are gone.
WhiteboardNotifier::~WhiteboardNotifier() {
    *m_alive = false;
    for (const auto& c : std::as_const(m_subscriptions)) disconnect(c);
}

// Connects one named event to a member function and records the connection for bindSocket and the
// destructor to cut. The context text is built once and names the event in error reports.
template <class F>
void WhiteboardNotifier::handle(const char* event, F&& handler) {
    SocketEventStream* stream = m_socket.stream(QString::fromLatin1(event));
    const QString context = QStringLiteral("whiteboard event %1").arg(QLatin1String(event));
    m_subscriptions.append(connect(stream, &SocketEventStream::received, this,
                                   [this, handler, context](const JsonNode& payload) {
                                       // A payload that cannot be read leaves the board as it was.
                                       try {
                                           (this->*handler)(payload);
                                       } catch (const std::exception& e) {
                                           // The exception ends here because Qt does not support
                                           // exceptions leaving a slot. The handlers call setState
                                           // as their last step, after parsing, which is why a
                                           // failed payload changes nothing.
                                           reportUncaughtError(context,
                                                               QString::fromUtf8(e.what()));
                                       }
                                   }));
}

// Clearing old connections first keeps a repeated call from handling each event twice, which would
// be one setState too many per event. The connection listener sits in the same list and is cut as
// well.
void WhiteboardNotifier::bindSocket() {
    for (const auto& c : std::as_const(m_subscriptions)) disconnect(c);
    m_subscriptions.clear();
    handle("whiteboard:stroke", &WhiteboardNotifier::onStroke);
    handle("whiteboard:stroke:live", &WhiteboardNotifier::onLiveStroke);
    handle("whiteboard:undo", &WhiteboardNotifier::onUndo);
    handle("whiteboard:clear", &WhiteboardNotifier::onClear);
    handle("whiteboard:blank", &WhiteboardNotifier::onBlank);
    handle("whiteboard:restore", &WhiteboardNotifier::onRestore);
    handle("whiteboard:viewport", &WhiteboardNotifier::onViewport);
    handle("whiteboard:image:added", &WhiteboardNotifier::onImageAdded);
    handle("whiteboard:image:updated", &WhiteboardNotifier::onImageUpdated);
    handle("whiteboard:image:removed", &WhiteboardNotifier::onImageRemoved);
}

QCoro::Task<void> WhiteboardNotifier::load(bool background) {
    // A copy of the shared pointer lives in the coroutine frame, so the flag can still be read
    // after the notifier is destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, the counter
    // is 2, and the answer to load 1 is dropped whether it succeeds or fails.
    const quint64 generation = ++m_loadGeneration;
    BoardViewState::Changes starting{.clearSyncError = true};
    // A background load leaves the flag as it stands, so it neither shows a spinner nor hides one
    // that a foreground load has started.
    if (!background) starting.loading = true;
    setState(state().copyWith(starting));
    try {
        auto fetching = m_api.get(QStringLiteral("/api/whiteboard"));
        ApiResponse response = co_await std::move(fetching);
        // The alive flag must be tested first, since the generation is a member and reading it
        // after destruction would be invalid.
        if (!*alive || generation != m_loadGeneration) co_return;
        const JsonNode body = response.json();
        // Stays inside the try block, so a body that cannot be parsed ends in syncError just like
        // a failed request.
        applySnapshot(body);
    } catch (const std::exception& e) {
        if (!*alive || generation != m_loadGeneration) co_return;
        // Strokes and images are not named in this change, so the last good board stays visible
        // next to the error.
        setState(state().copyWith({.syncError = apiErrorMessage(e), .loading = false}));
    }
}

// All fields are read into one change set before setState, so observers see either the old board
// or the complete new one, and a parse error midway changes nothing.
void WhiteboardNotifier::applySnapshot(const JsonNode& body) {
    RecordReader r(body);
    BoardViewState::Changes c;
    c.strokes = readStrokes(r);
    c.images = readImages(r);
    c.referenceViewport = BoardViewport::fromJson(r.value(u"referenceViewport"));
    const JsonNode* archive = r.value(u"archiveAvailable");
    // Only a real boolean true counts; a missing field, null or another type means there is no
    // archive.
    c.archiveAvailable = archive && archive->isBool() && archive->toBool();
    c.archivedAt = r.optTime(u"archivedAt");
    // The snapshot brings no strokes in progress, so the live ones are dropped; a stroke still
    // being drawn returns with its next live event.
    c.liveStrokes = BoardLiveStrokes{};
    c.loading = false;
    c.clearSyncError = true;
    setState(state().copyWith(std::move(c)));
}

// Sends at once when connected, otherwise parks the size for the connection listener. The size is
// taken by value because the coroutine may outlive the caller's variable.
QCoro::Task<void> WhiteboardNotifier::join(QSizeF viewportSize) {
    // Opened right after sign-in the board can come before the connection;
    // the others should still learn that the user is here.
    if (!m_socket.isConnected()) {
        // A later call overwrites the size, so only the newest one is sent on connecting.
        m_pendingJoin = viewportSize;
        co_return;
    }
    // This call takes the place of any parked request, which would otherwise announce the user a
    // second time on the next connection.
    m_pendingJoin.reset();
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto sending =
            m_socket.emitWithAck(QStringLiteral("whiteboard:join"),
                                 {{QStringLiteral("viewportWidth"), viewportSize.width()},
                                  {QStringLiteral("viewportHeight"), viewportSize.height()}});
        JsonNode ack = co_await std::move(sending);
        if (!*alive) co_return;
        // Set only after the acknowledgement and before the viewport is read, so leave still tells
        // the server when the viewport turns out to be unreadable.
        m_joined = true;
        const JsonNode* viewport = ack.find(u"referenceViewport");
        // An acknowledgement without a viewport object keeps the one already known.
        if (viewport && viewport->isObject())
            setState(state().copyWith({.referenceViewport = BoardViewport::fromJson(viewport)}));
    } catch (const std::exception&) {
        // Joining only announces the user; the board works without it.
    }
}

// Dropping the parked join comes before the early return, so leaving while offline also cancels an
// announcement that has not gone out. The server is told only after an acknowledged join.
void WhiteboardNotifier::leave() {
    m_pendingJoin.reset();
    if (!m_joined) return;
    m_joined = false;
    m_socket.emitWhiteboardLeave();
}

// Builds the one stroke payload used for both finished and live strokes, so the two cannot drift
// apart in format.
QJsonObject WhiteboardNotifier::outgoingStroke(const QColor& color,
                                               const QVector<BoardPoint>& points, BoardTool tool,
                                               double width) {
    QJsonArray list;
    for (const BoardPoint& p : points) list.append(p.toJson());
    return {{QStringLiteral("points"), list},
            {QStringLiteral("color"), boardColorHex(color)},
            {QStringLiteral("width"), width},
            {QStringLiteral("tool"), boardToolWire(tool)}};
}

// The stroke is not added locally; onStroke adds it when the server sends it back. Nothing of the
// notifier is used after the wait, so no alive check is needed here.
QCoro::Task<void> WhiteboardNotifier::commitStroke(QColor color, QVector<BoardPoint> points,
                                                   BoardTool tool, double width) {
    if (points.size() < 2) co_return;
    auto sending = m_socket.emitWithAck(QStringLiteral("whiteboard:stroke"),
                                        outgoingStroke(color, points, tool, width));
    co_await std::move(sending);
}

// Sends the full list of points given, without waiting or limiting the rate. No stroke is added to
// the local state.
void WhiteboardNotifier::emitLiveStroke(const QColor& color, const QVector<BoardPoint>& points,
                                        BoardTool tool, double width) {
    m_socket.emitWhiteboardStrokeLive(outgoingStroke(color, points, tool, width));
}

void WhiteboardNotifier::clearLocalLive(const QString& userId) {
    // Without a live stroke of this user the state is left alone, which spares observers a
    // pointless update.
    if (!findLiveStroke(state().liveStrokes, userId)) return;
    setState(state().copyWith({.liveStrokes = withoutLiveStroke(state().liveStrokes, userId)}));
}

// Shared path of the commands that carry no data: an empty object goes out, and a failed
// acknowledgement throws to whoever awaits the task.
QCoro::Task<void> WhiteboardNotifier::command(QString event) {
    auto sending = m_socket.emitWithAck(std::move(event), QJsonObject{});
    co_await std::move(sending);
}

// This and the next four commands are no coroutines themselves; they hand on the task of command,
// so awaiting it gives the same result and the same exceptions.
QCoro::Task<void> WhiteboardNotifier::undo() {
    return command(QStringLiteral("whiteboard:undo"));
}
QCoro::Task<void> WhiteboardNotifier::clearMine() {
    return command(QStringLiteral("whiteboard:clear:mine"));
}
QCoro::Task<void> WhiteboardNotifier::clearAll() {
    return command(QStringLiteral("whiteboard:clear:all"));
}
QCoro::Task<void> WhiteboardNotifier::blankBoard() {
    return command(QStringLiteral("whiteboard:blank"));
}
QCoro::Task<void> WhiteboardNotifier::restoreBoard() {
    return command(QStringLiteral("whiteboard:restore"));
}

// The image has to be uploaded beforehand, as only its URLs travel here. The returned layer is
// read from the acknowledgement, while the state waits for onImageAdded.
QCoro::Task<BoardImageLayer> WhiteboardNotifier::addImage(QString mediaUrl,
                                                          std::optional<QString> thumbUrl, double x,
                                                          double y, double width, double height) {
    QJsonObject payload{{QStringLiteral("mediaUrl"), mediaUrl},
                        {QStringLiteral("thumbUrl"),
                         thumbUrl ? QJsonValue(*thumbUrl) : QJsonValue(QJsonValue::Null)},
                        {QStringLiteral("x"), x},
                        {QStringLiteral("y"), y},
                        {QStringLiteral("width"), width},
                        {QStringLiteral("height"), height},
                        {QStringLiteral("rotation"), 0.0}};
    auto sending = m_socket.emitWithAck(QStringLiteral("whiteboard:image:add"), payload);
    JsonNode ack = co_await std::move(sending);
    RecordReader r(ack);
    co_return r.record<BoardImageLayer>(u"image");
}

// A finished stroke replaces its author's live one. The live stroke goes even if the finished one
// is already known, for example because a snapshot delivered it first.
void WhiteboardNotifier::onStroke(const JsonNode& p) {
    BoardStroke stroke = BoardStroke::fromJson(p);
    BoardViewState::Changes c;
    // Must run before the append below, which moves the stroke and its userId away.
    c.liveStrokes = withoutLiveStroke(state().liveStrokes, stroke.userId);
    const bool known = std::any_of(state().strokes.cbegin(), state().strokes.cend(),
                                   [&](const BoardStroke& s) { return s.id == stroke.id; });
    // If the id is known, strokes stays unset in the change, and copyWith keeps the present list.
    if (!known) {
        QList<BoardStroke> strokes = state().strokes;
        strokes.append(std::move(stroke));
        c.strokes = std::move(strokes);
    }
    setState(state().copyWith(std::move(c)));
}

// Each event carries the points of the stroke so far and replaces the author's previous live
// stroke instead of adding to it.
void WhiteboardNotifier::onLiveStroke(const JsonNode& p) {
    const JsonNode* author = p.find(u"userId");
    const QString userId = author && author->isString() ? author->toString() : QString();
    // Live strokes are kept per author, so one without a usable userId has no place to go.
    if (userId.isEmpty()) return;
    const qint64 now = m_clock.monotonicMs();
    const auto last = m_lastLiveAt.constFind(userId);
    // The gap is measured from the last accepted event, for each author alone. With events at 100,
    // 120 and 131 ms, the second is dropped (20 < 30) and the third accepted (31). Monotonic time
    // keeps a changed system clock from upsetting this.
    if (last != m_lastLiveAt.cend() && now - *last < kLiveAcceptMs) return;
    m_lastLiveAt.insert(userId, now);
    RecordReader r(p);
    LiveBoardStroke live;
    const JsonNode* points = r.value(u"points");
    // Missing points give an empty live stroke, not an error; colour and width likewise fall back
    // to black and 4.0.
    if (points && points->isArray()) {
        for (const JsonNode& item : points->items()) live.points.append(BoardPoint::fromJson(item));
    }
    live.color = boardColorFromHex(r.textOr(u"color", QStringLiteral("#000000")));
    live.width = r.optNumber(u"width").value_or(4.0);
    live.tool = boardToolFromWire(r.value(u"tool"));
    setState(state().copyWith(
        {.liveStrokes = withLiveStroke(state().liveStrokes, userId, std::move(live))}));
}

void WhiteboardNotifier::onUndo(const JsonNode& p) {
    const JsonNode* id = p.find(u"strokeId");
    if (!id || !id->isString()) return;
    QList<BoardStroke> strokes = state().strokes;
    const qsizetype removed =
        strokes.removeIf([&](const BoardStroke& s) { return s.id == id->toString(); });
    // An id that is not on the board, such as one already cleared, causes no state update.
    if (removed == 0) return;
    setState(state().copyWith({.strokes = std::move(strokes)}));
}

void WhiteboardNotifier::onClear(const JsonNode& p) {
    const JsonNode* scope = p.find(u"scope");
    const QString which = scope && scope->isString() ? scope->toString() : QString();
    // Clearing everything names neither the archive fields nor the viewport, so they keep their
    // values.
    if (which == QLatin1String("all")) {
        setState(state().copyWith({.strokes = QList<BoardStroke>{},
                                   .images = QList<BoardImageLayer>{},
                                   .liveStrokes = BoardLiveStrokes{}}));
        return;
    }
    const JsonNode* user = p.find(u"userId");
    // "mine" refers to the user named in the event, not to the local one. An unknown scope or a
    // missing userId leaves the board untouched, so a malformed event cannot wipe it.
    if (which != QLatin1String("mine") || !user || !user->isString()) return;
    const QString userId = user->toString();
    QList<BoardStroke> strokes = state().strokes;
    // Strokes and images of that user go in one update, while everyone else's content keeps its
    // order.
    strokes.removeIf([&](const BoardStroke& s) { return s.userId == userId; });
    QList<BoardImageLayer> images = state().images;
    images.removeIf([&](const BoardImageLayer& l) { return l.userId == userId; });
    setState(state().copyWith({.strokes = std::move(strokes), .images = std::move(images)}));
}

// Empties the board and marks an archive as available, which is how it differs from clearing all.
void WhiteboardNotifier::onBlank(const JsonNode& p) {
    RecordReader r(p);
    std::optional<QDateTime> at;
    if (r.has(u"archivedAt")) {
        at = r.optTime(u"archivedAt");
    } else {
        // Only an event without the field takes the local time; a delivered time wins, so clients
        // agree on it.
        at = m_clock.now();
    }
    setState(state().copyWith({.strokes = QList<BoardStroke>{},
                               .images = QList<BoardImageLayer>{},
                               .archiveAvailable = true,
                               .archivedAt = at,
                               .liveStrokes = BoardLiveStrokes{}}));
}

// Puts the delivered content in place of the present board, with no merging. Both lists are read
// before setState runs, so an unreadable one leaves the board as it was.
void WhiteboardNotifier::onRestore(const JsonNode& p) {
    RecordReader r(p);
    setState(state().copyWith({.strokes = readStrokes(r),
                               .images = readImages(r),
                               .archiveAvailable = false,
                               .liveStrokes = BoardLiveStrokes{}}));
}

void WhiteboardNotifier::onViewport(const JsonNode& p) {
    RecordReader r(p);
    if (!r.has(u"width") || !r.has(u"height")) return;
    // Here the payload itself is the viewport; in the snapshot and the join acknowledgement it
    // sits under referenceViewport.
    setState(state().copyWith({.referenceViewport = BoardViewport::fromJson(&p)}));
}

// A layer whose id is already present is ignored and the existing one kept, so a snapshot and an
// event about the same image do not show it twice.
void WhiteboardNotifier::onImageAdded(const JsonNode& p) {
    BoardImageLayer layer = BoardImageLayer::fromJson(p);
    QList<BoardImageLayer> images = state().images;
    for (const BoardImageLayer& l : std::as_const(images))
        if (l.id == layer.id) return;
    images.append(std::move(layer));
    sortBoardImageLayers(images);
    setState(state().copyWith({.images = std::move(images)}));
}

void WhiteboardNotifier::onImageUpdated(const JsonNode& p) {
    BoardImageLayer layer = BoardImageLayer::fromJson(p);
    QList<BoardImageLayer> images = state().images;
    bool found = false;
    for (BoardImageLayer& l : images) {
        if (l.id != layer.id) continue;
        // The layer is replaced as a whole, so the event has to carry all its fields and not just
        // the changed ones.
        l = layer;
        found = true;
    }
    // An update for an unknown id does not add the layer.
    if (!found) return;
    setState(state().copyWith({.images = std::move(images)}));
}

void WhiteboardNotifier::onImageRemoved(const JsonNode& p) {
    const JsonNode* id = p.find(u"id");
    if (!id || !id->isString()) return;
    QList<BoardImageLayer> images = state().images;
    // removeIf returns how many layers went; with 0 the state is not published again.
    if (images.removeIf([&](const BoardImageLayer& l) { return l.id == id->toString(); }) == 0)
        return;
    setState(state().copyWith({.images = std::move(images)}));
}
