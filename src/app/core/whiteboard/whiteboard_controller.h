#pragma once
// The one shared board of the server, for the whole client: loaded over REST,
// kept current from the "whiteboard:" events, and changed only by the server:
// every command goes out as an event and its effect comes back as one (or as
// a new snapshot). The only thing the notifier changes on its own is dropping
// the user's own live stroke.

#include "core/base/providers.h"
#include "models/whiteboard_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QSizeF>

#include <memory>
#include <optional>

class ApiClient;
class Clock;
class SocketService;
class JsonNode;

class WhiteboardNotifier : public StateNotifier<BoardViewState> {
    Q_OBJECT
public:
    // Incoming live strokes of one author closer together than this are dropped.
    static constexpr qint64 kLiveAcceptMs = 30;

    WhiteboardNotifier(ApiClient& api, SocketService& socket, Clock& clock);
    ~WhiteboardNotifier() override;

    // Fetches the snapshot and applies it. Never throws: a failure lands in
    // syncError. Of overlapping loads only the newest started one applies.
    QCoro::Task<void> load(bool background = false);
    // Announces the user with the window's logical size. Never throws.
    QCoro::Task<void> join(QSizeF viewportSize);
    void leave();
    bool joined() const { return m_joined; }

    // Fewer than 2 points send nothing. Throws as the acknowledgement fails.
    QCoro::Task<void> commitStroke(QColor color, QVector<BoardPoint> points, BoardTool tool,
                                   double width);
    void emitLiveStroke(const QColor& color, const QVector<BoardPoint>& points, BoardTool tool,
                        double width);
    void clearLocalLive(const QString& userId);

    QCoro::Task<void> undo();
    QCoro::Task<void> clearMine();
    QCoro::Task<void> clearAll();
    QCoro::Task<void> blankBoard();
    QCoro::Task<void> restoreBoard();
    // The layer the server made; it reaches the state only by its event.
    QCoro::Task<BoardImageLayer> addImage(QString mediaUrl, std::optional<QString> thumbUrl,
                                          double x, double y, double width, double height);

    static QJsonObject outgoingStroke(const QColor& color, const QVector<BoardPoint>& points,
                                      BoardTool tool, double width);

private:
    void bindSocket();
    void applySnapshot(const JsonNode& body);
    QCoro::Task<void> command(QString event);
    template <class F>
    void handle(const char* event, F&& handler);

    void onStroke(const JsonNode& p);
    void onLiveStroke(const JsonNode& p);
    void onUndo(const JsonNode& p);
    void onClear(const JsonNode& p);
    void onBlank(const JsonNode& p);
    void onRestore(const JsonNode& p);
    void onViewport(const JsonNode& p);
    void onImageAdded(const JsonNode& p);
    void onImageUpdated(const JsonNode& p);
    void onImageRemoved(const JsonNode& p);

    ApiClient& m_api;
    SocketService& m_socket;
    Clock& m_clock;
    bool m_joined = false;
    // A join asked for before the socket was up: sent once it connects.
    std::optional<QSizeF> m_pendingJoin;
    QHash<QString, qint64> m_lastLiveAt;
    quint64 m_loadGeneration = 0;
    QList<QMetaObject::Connection> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<WhiteboardNotifier> whiteboardProvider;
