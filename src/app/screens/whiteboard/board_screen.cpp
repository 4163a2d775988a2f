/*
 * Links the shared whiteboard controller to the page and its canvas. Controller changes arrive in
 * one listener, which lays out the frame again if needed and hands the strokes to the canvas;
 * touches come back from the canvas, are normalised to the frame and are sent as live and then
 * committed strokes. setArea() has to supply the sizes before touches can be placed, and
 * followWindow() starts the first load and join, which the destructor ends with leave(). Adding
 * images, exporting and saving run as coroutines that report back through toasts.
 */
#include "screens/whiteboard/board_screen.h"

#include <utility>

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "core/whiteboard/whiteboard_controller.h"
#include "screens/whiteboard/board_export.h"
#include "screens/whiteboard/board_texts.h"
#include "services/media/media_dialogs.h"
#include "services/upload/media_service.h"
#include "widgets/whiteboard/board_canvas.h"

#include <QCoro/QCoroTask>
#include <QQuickWindow>

namespace {

// What the user is told: the server's refusal or the socket's own words
// ("Not connected") as they are, anything else in the app's one line.
QString boardFailureText(const std::exception& e) {
    // A pointer cast gives null on a mismatch, so the two socket errors are tried in turn before
    // the general text is used.
    if (const auto* socket = dynamic_cast<const SocketError*>(&e)) return socket->message();
    if (const auto* late = dynamic_cast<const SocketAckTimeoutError*>(&e)) return late->message();
    return apiErrorMessage(e);
}

// The failure text of a command, or empty when it went through.
QCoro::Task<QString> failureOf(QCoro::Task<void> task) {
    // The error becomes a plain value here, so runCommand() can handle both outcomes in one
    // callback. The task is a by-value parameter and so lives in this coroutine's frame while it
    // is awaited.
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return boardFailureText(e);
    }
    co_return QString();
}

// The result of a task that gives a value, or its failure's text.
template <class T>
QCoro::Task<std::pair<std::optional<T>, QString>> outcomeOf(QCoro::Task<T> task) {
    try {
        T value = co_await std::move(task);
        co_return std::pair<std::optional<T>, QString>{std::move(value), QString()};
    } catch (const std::exception& e) {
        // The raw what() is passed on instead of a user text: capture() sends it to the error
        // report, and both callers show a toast text of their own.
        co_return std::pair<std::optional<T>, QString>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

// Choose, place, upload, add. The layer shows when the server's event
// brings it; a failure says why and leaves the board as it was.
QCoro::Task<void> addImageFlow(ProviderContainer* c, QPointer<BoardScreenModel> screen,
                               BoardViewport viewport) {
    const auto& l10n = c->read(appLocalizationsProvider);
    AppToast& toast = c->read(appToastProvider);
    auto picking = c->read(mediaDialogsProvider).openImage(l10n.text(BoardTexts::pickImage));
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked || picked->isEmpty() || !screen) co_return;
    auto placing = c->read(appNavigatorProvider)
                       .pushAppPage({QStringLiteral("BoardImagePlacementScreen"),
                                     {{QStringLiteral("imagePath"), *picked},
                                      {QStringLiteral("referenceWidth"), viewport.width},
                                      {QStringLiteral("referenceHeight"), viewport.height}}});
    // Going back gives no map, and toMap() turns that into an empty one, so cancelling and an
    // unreadable file both end at the next check.
    const QVariantMap placement = (co_await std::move(placing)).toMap();
    if (placement.isEmpty() || !screen) co_return;
    toast.info(l10n.text(BoardTexts::uploading));
    try {
        // The service is a local of the coroutine, which keeps it alive until the upload it runs
        // has ended.
        MediaService media(c->read(apiProvider), &c->read(clockProvider).clock());
        UploadFileOptions options;
        options.fileName = QStringLiteral("board_image.png");
        options.uploadKind = QStringLiteral("image");
        auto uploading = media.uploadFile(*picked, options);
        const MediaInfo info = co_await std::move(uploading);
        // The screen is not checked between upload and add: closing the page meanwhile does not
        // hold back the layer, it only silences the toasts that follow.
        auto adding =
            c->read(whiteboardProvider)
                .addImage(info.url, info.thumbUrl, placement.value(QStringLiteral("x")).toDouble(),
                          placement.value(QStringLiteral("y")).toDouble(),
                          placement.value(QStringLiteral("width")).toDouble(),
                          placement.value(QStringLiteral("height")).toDouble());
        co_await std::move(adding);
        if (!screen) co_return;
        toast.hide();
        toast.success(l10n.text(BoardTexts::layerAdded));
    } catch (const std::exception& e) {
        if (!screen) co_return;
        toast.hide();
        toast.error(boardFailureText(e));
    }
}

const PageRegistration boardPage{
    {QStringLiteral("BoardScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/whiteboard/BoardScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new BoardScreenModel(c); }}};

}  // namespace

BoardScreenModel::BoardScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_whiteboard(container.read(whiteboardProvider)) {
    m_whiteboard.listen(this, [this](const BoardViewState& before, const BoardViewState& now) {
        // The frame depends on the shared reference viewport, so it is laid out again before the
        // canvas and the page are told. images() gives positions in frame pixels, which is why
        // changed layers count as a layout change too.
        if (before.referenceViewport != now.referenceViewport) relayout();
        if (before.images != now.images) emit layoutChanged();
        pushToCanvas();
        emit boardChanged();
    });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        // referenceLabel() joins a translated text with sizes from the layout, so a language
        // switch affects it as well.
        emit layoutChanged();
    });
    m_container.read(sessionProvider).listen(this, [this](const auto&, const auto&) {
        // canUndo() compares stroke owners with the signed-in user, so its answer can change while
        // the board itself does not.
        emit boardChanged();
    });
    m_container.read(appLifecycleProvider)
        .listen(this, [this](AppLifecycleState before, AppLifecycleState now) {
            // A focus change passes through inactive only; rejoining then
            // would announce the user again each time another window is clicked.
            if (now == AppLifecycleState::hidden || now == AppLifecycleState::paused ||
                now == AppLifecycleState::detached) {
                // The mark stays until the app is resumed, and exchange() then clears it: hidden,
                // paused, resumed refreshes once, while inactive, resumed does not refresh at all.
                m_awayFromView = true;
            } else if (now == AppLifecycleState::resumed && before != now &&
                       std::exchange(m_awayFromView, false)) {
                refreshBoard();
            }
        });
}

BoardScreenModel::~BoardScreenModel() {
    // The controller comes from the container and is not owned by the page, so closing the page
    // has to end the join made in refreshBoard().
    m_whiteboard.leave();
}

QVariantMap BoardScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QVariantMap t;
    // The table holds pointers, so no text pair is copied; the keys are the names under which the
    // page looks the texts up.
    const std::pair<const char*, const TextPair*> all[] = {
        {"title", &BoardTexts::title},
        {"back", &BoardTexts::back},
        {"retry", &BoardTexts::retry},
        {"pen", &BoardTexts::pen},
        {"eraser", &BoardTexts::eraser},
        {"addImage", &BoardTexts::addImage},
        {"undo", &BoardTexts::undo},
        {"exportPng", &BoardTexts::exportPng},
        {"share", &BoardTexts::share},
        {"more", &BoardTexts::more},
        {"width", &BoardTexts::width},
        {"clearMine", &BoardTexts::clearMine},
        {"clearMineMessage", &BoardTexts::clearMineMessage},
        {"blank", &BoardTexts::blank},
        {"blankMessage", &BoardTexts::blankMessage},
        {"restore", &BoardTexts::restore},
        {"restoreMessage", &BoardTexts::restoreMessage},
        {"clearAll", &BoardTexts::clearAll},
        {"clearAllMessage", &BoardTexts::clearAllMessage},
        {"cancel", &BoardTexts::cancel},
        {"ok", &BoardTexts::ok},
    };
    for (const auto& [key, pair] : all) t.insert(QString::fromLatin1(key), l10n.text(*pair));
    return t;
}

bool BoardScreenModel::loading() const {
    return m_whiteboard.state().loading;
}

QString BoardScreenModel::syncError() const {
    return m_whiteboard.state().syncError.value_or(QString());
}

// An empty id means that no user is known. Callers test for it before they compare owners or send
// live strokes.
QString BoardScreenModel::myId() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

bool BoardScreenModel::canUndo() const {
    const QString me = myId();
    // Without this check an empty id would match any stroke whose userId is empty.
    if (me.isEmpty()) return false;
    const auto& strokes = m_whiteboard.state().strokes;
    return std::any_of(strokes.cbegin(), strokes.cend(),
                       [&](const BoardStroke& s) { return s.userId == me; });
}

bool BoardScreenModel::archiveAvailable() const {
    return m_whiteboard.state().archiveAvailable;
}

QVariantList BoardScreenModel::images() const {
    QVariantList out;
    // Layers are stored as fractions of the frame: x 0.25 in a frame 400 wide gives 100. The
    // results count from the frame's own corner, as its offset is not added.
    const QSizeF f = m_layout.frame.size();
    for (const BoardImageLayer& l : m_whiteboard.state().images) {
        out.append(QVariantMap{{QStringLiteral("id"), l.id},
                               {QStringLiteral("source"), l.mediaUrl},
                               {QStringLiteral("x"), l.x * f.width()},
                               {QStringLiteral("y"), l.y * f.height()},
                               {QStringLiteral("width"), l.width * f.width()},
                               {QStringLiteral("height"), l.height * f.height()},
                               {QStringLiteral("rotation"), l.rotation}});
    }
    return out;
}

QString BoardScreenModel::referenceLabel() const {
    const BoardViewport& v = m_layout.referenceViewport;
    return m_container.read(appLocalizationsProvider)
        .text(BoardTexts::referenceView)
        .arg(qRound64(v.width))
        .arg(qRound64(v.height));
}

void BoardScreenModel::setTool(int tool) {
    // Any value other than 1 selects the pen.
    const BoardTool next = tool == 1 ? BoardTool::eraser : BoardTool::pen;
    if (next == m_tool) return;
    m_tool = next;
    emit toolChanged();
}

void BoardScreenModel::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit toolChanged();
}

void BoardScreenModel::setStrokeWidth(qreal width) {
    // Clamped before the comparison, so dragging a slider on past its end sends no further
    // signals.
    const double next = std::clamp(double(width), kMinWidth, kMaxWidth);
    if (qFuzzyCompare(next, m_width)) return;
    m_width = next;
    emit toolChanged();
}

QVariantList BoardScreenModel::swatches() const {
    QVariantList out;
    for (QRgb rgb :
         {0xFFFFFFu, 0x000000u, 0xE53935u, 0xFF9800u, 0xFFEB3Bu, 0x4CAF50u, 0x2196F3u, 0x9C27B0u})
        out.append(QColor::fromRgb(rgb | 0xFF000000u));
    return out;
}

QColor BoardScreenModel::effectiveColor() const {
    // Erasing is drawing in white. m_color is left untouched, so going back to the pen brings the
    // old colour back.
    return m_tool == BoardTool::eraser ? QColor(Qt::white) : m_color;
}

double BoardScreenModel::effectiveWidth() const {
    // The eraser is twice as wide as the pen at the same setting: 4 gives 8.
    return m_tool == BoardTool::eraser ? m_width * 2 : m_width;
}

void BoardScreenModel::setArea(qreal width, qreal height, qreal windowWidth, qreal windowHeight) {
    // Both sizes are stored before the layout runs, since it uses the two together. The window
    // size also serves refreshBoard() until a window is attached.
    m_area = QSizeF(width, height);
    m_windowSize = QSizeF(windowWidth, windowHeight);
    relayout();
}

void BoardScreenModel::relayout() {
    const BoardViewport& reference = m_whiteboard.state().referenceViewport;
    // The first pass finds out whether the label is needed at all; only then is the frame computed
    // again in a lower room.
    m_layout = BoardLayout::compute(m_area, m_windowSize, reference);
    if (m_layout.screenExceedsReference) {
        // The label above the frame needs its line even when the frame
        // would reach the top of the room.
        const QSizeF room(m_area.width(), std::max(0.0, m_area.height() - kLabelRoom));
        m_layout = BoardLayout::compute(room, m_windowSize, reference);
        // The second pass worked in a room that starts at 0, so the frame is moved down by the
        // height that was set aside.
        m_layout.frame.translate(0, kLabelRoom);
    }
    emit layoutChanged();
}

void BoardScreenModel::attachCanvas(BoardCanvas* canvas) {
    // Drops the old canvas's connections, so its strokes stop arriving and attaching the same
    // canvas twice does not deliver each stroke twice. A null canvas just detaches.
    if (m_canvas) disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (!canvas) return;
    connect(canvas, &BoardCanvas::strokeStarted, this, &BoardScreenModel::strokeStart);
    connect(canvas, &BoardCanvas::strokeMoved, this, &BoardScreenModel::strokeMove);
    connect(canvas, &BoardCanvas::strokeEnded, this, &BoardScreenModel::strokeEnd);
    // Fills the new canvas now; otherwise it would stay empty until the board next changes.
    pushToCanvas();
}

void BoardScreenModel::pushToCanvas() {
    if (!m_canvas) return;
    const BoardViewState& s = m_whiteboard.state();
    m_canvas->setStrokes(s.strokes);
    m_canvas->setLiveStrokes(s.liveStrokes);
    // The stroke being drawn goes separately from the shared lists, because the controller does
    // not hold it until it is sent.
    m_canvas->setCurrent({m_points, m_color, effectiveWidth(), m_tool});
}

void BoardScreenModel::followWindow(QQuickWindow* window) {
    if (!window || window == m_window) return;
    m_window = window;
    // A connection still waiting on an earlier window is dropped, so that window's frame cannot
    // start a second join.
    disconnect(m_firstFrame);
    // Frames are swapped on the render thread: a busy window thread can find
    // several of them queued, and each would join again. A single-shot
    // connection lets only the first one through.
    m_firstFrame = connect(
        window, &QQuickWindow::frameSwapped, this, [this] { refreshBoard(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Asks for a frame, since an idle window might not swap one and the board would then never
    // load.
    window->update();
}

void BoardScreenModel::refreshBoard() {
    // The size is taken before the load starts and carried into the callback, so a resize during
    // the load does not change what join() is given.
    const QSizeF size = m_window ? QSizeF(m_window->size()) : m_windowSize;
    QPointer<BoardScreenModel> self(this);
    auto loading = m_whiteboard.load(true);
    // Joining waits for the load to finish, and the context object drops this step if the page
    // closes first.
    QCoro::connect(std::move(loading), this, [this, size] {
        fireAndForget(m_whiteboard.join(size), QStringLiteral("whiteboard join"));
    });
}

void BoardScreenModel::retry() {
    // Loads without joining again; the join belongs to refreshBoard().
    fireAndForget(m_whiteboard.load(false), QStringLiteral("whiteboard load"));
}

void BoardScreenModel::runCommand(QCoro::Task<void> task) {
    // Shared end of the board commands. Success needs no handling here, because changes to the
    // board reach the page through the controller's listener.
    QCoro::connect(failureOf(std::move(task)), this, [this](const QString& failure) {
        if (!failure.isEmpty()) m_container.read(appToastProvider).error(failure);
    });
}

void BoardScreenModel::undo() {
    runCommand(m_whiteboard.undo());
}
void BoardScreenModel::clearMine() {
    runCommand(m_whiteboard.clearMine());
}
void BoardScreenModel::blankBoard() {
    runCommand(m_whiteboard.blankBoard());
}
void BoardScreenModel::restoreBoard() {
    runCommand(m_whiteboard.restoreBoard());
}
void BoardScreenModel::clearAll() {
    runCommand(m_whiteboard.clearAll());
}

void BoardScreenModel::strokeStart(QPointF position) {
    const auto point = BoardLayout::normalizeFrameTouch(position, m_layout.frame.size());
    // A refused touch leaves m_points empty, and strokeMove() then ignores the rest of that
    // gesture.
    if (!point) return;
    m_points = {*point};
    pushToCanvas();
}

void BoardScreenModel::strokeMove(QPointF position) {
    if (m_points.isEmpty()) return;
    const auto point = BoardLayout::normalizeFrameTouch(position, m_layout.frame.size());
    // A refused point is skipped without ending the stroke, so the next accepted one continues
    // from the last good point.
    if (!point) return;
    m_points.append(*point);
    // The user's own line is redrawn on each accepted move; only the sending below is held to a
    // rate.
    pushToCanvas();
    maybeEmitLive();
}

void BoardScreenModel::maybeEmitLive() {
    if (myId().isEmpty() || m_points.size() < 2) return;
    // The monotonic clock is used because a change of the system time could otherwise block
    // sending or let it through too early.
    const qint64 now = m_container.read(clockProvider).clock().monotonicMs();
    // Were kLiveEmitMs 50, moves at 0, 20, 40 and 60 ms would send at 0 and 60. The time is not
    // reset between strokes, so the limit also holds across quick short ones.
    if (m_lastLiveEmit && now - *m_lastLiveEmit < kLiveEmitMs) return;
    m_lastLiveEmit = now;
    // Sends the whole line so far, so the moves skipped by the limit are still included in the
    // next message.
    m_whiteboard.emitLiveStroke(effectiveColor(), m_points, m_tool, effectiveWidth());
}

void BoardScreenModel::strokeEnd() {
    // A single tap makes no line: it is wiped from the canvas and nothing is committed.
    if (m_points.size() < 2) {
        m_points.clear();
        pushToCanvas();
        return;
    }
    // exchange() keeps the points for the commit and empties m_points in one step, so the push
    // below already removes the unfinished line.
    const QVector<BoardPoint> points = std::exchange(m_points, {});
    pushToCanvas();
    const QString me = myId();
    // The user's own live copy is removed before the commit, so it does not stay behind next to
    // the finished stroke.
    if (!me.isEmpty()) m_whiteboard.clearLocalLive(me);
    runCommand(m_whiteboard.commitStroke(effectiveColor(), points, m_tool, effectiveWidth()));
}

void BoardScreenModel::capture(std::function<void(const QString&)> then) {
    // Copies the board as it is now, including a stroke still being drawn, so later changes do not
    // reach the picture.
    BoardExportInput input{
        m_layout.frame.size(), m_whiteboard.state(), {m_points, m_color, effectiveWidth(), m_tool}};
    auto capturing = exportBoardToPng(&m_container.read(apiProvider), std::move(input));
    QCoro::connect(
        outcomeOf(std::move(capturing)), this,
        [this, then](const std::pair<std::optional<QString>, QString>& outcome) {
            if (!outcome.first) {
                // Nothing was written: the board stays as it was.
                reportUncaughtError(QStringLiteral("board export"), outcome.second);
                m_container.read(appToastProvider)
                    .error(
                        m_container.read(appLocalizationsProvider).text(BoardTexts::exportFailed));
                // exported() is sent on failure too, with an empty path, so a listener learns of
                // the end either way; then() runs on success only.
                emit exported(QString());
                return;
            }
            emit exported(*outcome.first);
            then(*outcome.first);
        });
}

void BoardScreenModel::exportPng() {
    capture([this](const QString& path) { saveExported(path); });
}

void BoardScreenModel::shareToChat() {
    // Nothing is copied for sharing: the chat page gets the path of the temporary file.
    capture([this](const QString& path) {
        m_container.read(appNavigatorProvider)
            .push({QStringLiteral("BoardShareToChatScreen"), {{QStringLiteral("pngPath"), path}}});
    });
}

void BoardScreenModel::saveExported(const QString& path) {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    auto saving = saveBoardPngToDevice(
        m_container.read(mediaDialogsProvider), path, l10n.text(BoardTexts::saveTitle),
        m_container.read(clockProvider).clock().now().toMSecsSinceEpoch());
    QCoro::connect(
        outcomeOf(std::move(saving)), this,
        [this](const std::pair<std::optional<std::optional<QString>>, QString>& outcome) {
            const auto& texts = m_container.read(appLocalizationsProvider);
            AppToast& toast = m_container.read(appToastProvider);
            if (!outcome.first) {
                toast.error(texts.text(BoardTexts::saveFailed));
                return;
            }
            if (!*outcome.first) return;  // cancelled
            toast.success(texts.text(BoardTexts::savedTo).arg(**outcome.first));
        });
}

void BoardScreenModel::addImage() {
    // The reference viewport is copied at this moment, and the flow is not tied to this object: it
    // runs on by itself and finds out through the QPointer that the page has closed.
    fireAndForget(addImageFlow(&m_container, QPointer<BoardScreenModel>(this),
                               m_whiteboard.state().referenceViewport),
                  QStringLiteral("board image"));
}
