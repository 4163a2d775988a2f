#pragma once
// The shared board's records. Positions are unit coordinates of the drawing
// frame (0..1 across and down); stroke widths are logical pixels and do not
// scale with the frame. Every record is an immutable value.

#include "models/json/json_node.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>
#include <vector>

struct BoardPoint {
    double x = 0;
    double y = 0;

    static BoardPoint fromJson(const JsonNode& node);
    QJsonObject toJson() const;
    bool operator==(const BoardPoint&) const = default;
};

enum class BoardTool { pen, eraser };

// "eraser" is the eraser; any other value, or none, the pen.
BoardTool boardToolFromWire(const JsonNode* value);
QString boardToolWire(BoardTool tool);

// #RRGGBB or #AARRGGBB, with or without "#"; another length is read as a
// number all the same; text that is no hexadecimal number is opaque black.
QColor boardColorFromHex(const QString& text);
// "#RRGGBB" of the colour, alpha dropped: outgoing strokes are opaque.
QString boardColorHex(const QColor& color);

struct BoardStroke {
    QString id;
    QString userId;
    QVector<BoardPoint> points;
    QColor color = QColor(0, 0, 0);
    double width = 4;
    BoardTool tool = BoardTool::pen;

    static BoardStroke fromJson(const JsonNode& node);
    bool operator==(const BoardStroke&) const = default;
};

struct LiveBoardStroke {
    QVector<BoardPoint> points;
    QColor color = QColor(0, 0, 0);
    double width = 4;
    BoardTool tool = BoardTool::pen;
    bool operator==(const LiveBoardStroke&) const = default;
};

struct BoardImageLayer {
    QString id;
    QString userId;
    QString mediaUrl;
    std::optional<QString> thumbUrl;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    std::optional<QDateTime> createdAt;

    static BoardImageLayer fromJson(const JsonNode& node);
    QJsonObject toJson() const;
    bool operator==(const BoardImageLayer&) const = default;
};

// Ascending by createdAt; undated layers count as the epoch's first instant.
// Stable, so layers of one instant keep their order.
void sortBoardImageLayers(QList<BoardImageLayer>& layers);

struct BoardViewport {
    double width = 390;
    double height = 844;
    std::optional<QString> sourceUserId;

    // The default 390 x 844 for no map, or one without a width or height.
    static BoardViewport fromJson(const JsonNode* node);
    bool operator==(const BoardViewport&) const = default;
};

// Author id -> their stroke in progress, in insertion order.
using BoardLiveStrokes = std::vector<std::pair<QString, LiveBoardStroke>>;

struct BoardViewState {
    QList<BoardStroke> strokes;
    QList<BoardImageLayer> images;
    BoardViewport referenceViewport;
    bool archiveAvailable = false;
    std::optional<QDateTime> archivedAt;
    BoardLiveStrokes liveStrokes;
    std::optional<QString> syncError;
    bool loading = true;

    struct Changes {
        std::optional<QList<BoardStroke>> strokes = {};
        std::optional<QList<BoardImageLayer>> images = {};
        std::optional<BoardViewport> referenceViewport = {};
        std::optional<bool> archiveAvailable = {};
        std::optional<QDateTime> archivedAt = {};
        std::optional<BoardLiveStrokes> liveStrokes = {};
        std::optional<QString> syncError = {};
        std::optional<bool> loading = {};
        bool clearSyncError = false;
    };
    // Whatever is left out keeps its value; clearSyncError wins over a given
    // syncError.
    BoardViewState copyWith(Changes changes) const;
    bool operator==(const BoardViewState&) const = default;
};

// Live-stroke map helpers that keep the insertion order.
const LiveBoardStroke* findLiveStroke(const BoardLiveStrokes& strokes, const QString& userId);
BoardLiveStrokes withLiveStroke(BoardLiveStrokes strokes, const QString& userId,
                                LiveBoardStroke stroke);
BoardLiveStrokes withoutLiveStroke(BoardLiveStrokes strokes, const QString& userId);
