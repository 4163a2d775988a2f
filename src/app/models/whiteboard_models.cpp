/*
 * Reads whiteboard strokes, image layers and viewports from JSON, writes points and layers back,
 * and updates view state and live strokes. Ids and coordinates are strict and throw
 * RecordParseError, while an unknown tool or unreadable colour text falls back to pen or black.
 * The view state and live stroke helpers return changed copies and leave the caller's value alone;
 * sorting layers works in place.
 */
#include "models/whiteboard_models.h"

#include "models/iso_time.h"
#include "models/record_reader.h"

#include <algorithm>

BoardPoint BoardPoint::fromJson(const JsonNode& node) {
    RecordReader r(node);
    return {r.number(u"x"), r.number(u"y")};
}

QJsonObject BoardPoint::toJson() const {
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

// Null, a non-string and an unknown name all mean pen, so a tool value cannot fail a stroke.
BoardTool boardToolFromWire(const JsonNode* value) {
    if (value && value->isString() && value->toString() == QLatin1String("eraser"))
        return BoardTool::eraser;
    return BoardTool::pen;
}

QString boardToolWire(BoardTool tool) {
    return tool == BoardTool::eraser ? QStringLiteral("eraser") : QStringLiteral("pen");
}

// Six digits get an opaque alpha in front: "#1A2B3C" becomes FF1A2B3C. Eight digits are read as
// alpha, red, green, blue.
QColor boardColorFromHex(const QString& text) {
    QString hex = text;
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0) hex.remove(hash, 1);
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // The number parser can accept a leading sign, so signed text is turned away separately.
    if (!ok || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        return QColor(0, 0, 0);
    // Keeps the low 32 bits, so longer input loses its leading digits: "11FF0000FF" becomes
    // FF0000FF, opaque blue.
    const quint32 argb = quint32(value & 0xFFFFFFFFu);
    return QColor::fromRgba(argb);
}

// Pads each channel to two digits, so 10, 11, 12 gives "#0A0B0C". Alpha is dropped, and a
// translucent colour reads back as opaque.
QString boardColorHex(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

namespace {

// More lenient than RecordReader::list(): a value that is not an array gives no points instead of
// throwing. A bad point inside an array still fails, with a path such as "points[2].x".
QVector<BoardPoint> readPoints(const RecordReader& r) {
    QVector<BoardPoint> points;
    const JsonNode* v = r.value(u"points");
    if (!v || !v->isArray()) return points;
    points.reserve(v->items().size());
    qsizetype index = 0;
    for (const JsonNode& item : v->items()) {
        const QString at = QStringLiteral("points[%1]").arg(index++);
        points.append(RecordReader::nested(at, [&] { return BoardPoint::fromJson(item); }));
    }
    return points;
}

// Called only for its throw: the text is not stored, but a value of the wrong type still rejects
// the record.
void checkOptionalText(const RecordReader& r, QStringView key) {
    (void)r.optText(key);
}

}  // namespace

BoardStroke BoardStroke::fromJson(const JsonNode& node) {
    RecordReader r(node);
    BoardStroke s;
    s.id = r.text(u"id");
    s.userId = r.text(u"userId");
    s.points = readPoints(r);
    checkOptionalText(r, u"authorName");
    s.color = boardColorFromHex(r.textOr(u"color", QStringLiteral("#000000")));
    s.width = r.optNumber(u"width").value_or(4.0);
    s.tool = boardToolFromWire(r.value(u"tool"));
    (void)r.optTime(u"createdAt");
    return s;
}

BoardImageLayer BoardImageLayer::fromJson(const JsonNode& node) {
    RecordReader r(node);
    BoardImageLayer l;
    l.id = r.text(u"id");
    l.userId = r.text(u"userId");
    l.mediaUrl = r.text(u"mediaUrl");
    l.thumbUrl = r.optText(u"thumbUrl");
    checkOptionalText(r, u"authorName");
    l.x = r.number(u"x");
    l.y = r.number(u"y");
    l.width = r.number(u"width");
    l.height = r.number(u"height");
    l.rotation = r.optNumber(u"rotation").value_or(0.0);
    l.createdAt = r.optTime(u"createdAt");
    return l;
}

// createdAt is not written, so a layer read back from this has no time and sorts as 0.
QJsonObject BoardImageLayer::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("userId"), userId},
                  {QStringLiteral("mediaUrl"), mediaUrl},
                  {QStringLiteral("x"), x},
                  {QStringLiteral("y"), y},
                  {QStringLiteral("width"), width},
                  {QStringLiteral("height"), height},
                  {QStringLiteral("rotation"), rotation}};
    if (thumbUrl) o.insert(QStringLiteral("thumbUrl"), *thumbUrl);
    return o;
}

// Layers without a time count as 0 and so come before those dated after 1970: times 500, none, 200
// end up as none, 200, 500. The sort is stable, so equal times keep their incoming order.
void sortBoardImageLayers(QList<BoardImageLayer>& layers) {
    const auto key = [](const BoardImageLayer& l) {
        return l.createdAt ? l.createdAt->toMSecsSinceEpoch() : qint64(0);
    };
    std::stable_sort(
        layers.begin(), layers.end(),
        [&](const BoardImageLayer& a, const BoardImageLayer& b) { return key(a) < key(b); });
}

BoardViewport BoardViewport::fromJson(const JsonNode* node) {
    if (!node || !node->isObject()) return {};
    RecordReader r(*node);
    // A missing dimension gives the default viewport, but one that is present and not a number
    // throws below.
    if (!r.has(u"width") || !r.has(u"height")) return {};
    BoardViewport v;
    v.width = r.number(u"width");
    v.height = r.number(u"height");
    v.sourceUserId = r.optText(u"sourceUserId");
    return v;
}

// Fields not set in the changes keep their current value. The changes are taken by value so that
// their lists can be moved out.
BoardViewState BoardViewState::copyWith(Changes c) const {
    BoardViewState s = *this;
    if (c.strokes) s.strokes = std::move(*c.strokes);
    if (c.images) s.images = std::move(*c.images);
    if (c.referenceViewport) s.referenceViewport = std::move(*c.referenceViewport);
    if (c.archiveAvailable) s.archiveAvailable = *c.archiveAvailable;
    if (c.archivedAt) s.archivedAt = std::move(*c.archivedAt);
    if (c.liveStrokes) s.liveStrokes = std::move(*c.liveStrokes);
    if (c.syncError) s.syncError = std::move(*c.syncError);
    if (c.loading) s.loading = *c.loading;
    // Comes after the syncError assignment, so clearing wins when both are given.
    if (c.clearSyncError) s.syncError.reset();
    return s;
}

// The result points into the given list, so it must not outlive that list or be kept across a
// change to it.
const LiveBoardStroke* findLiveStroke(const BoardLiveStrokes& strokes, const QString& userId) {
    for (const auto& [id, stroke] : strokes)
        if (id == userId) return &stroke;
    return nullptr;
}

// Replaces the user's stroke where it stands, so the order of entries holds; a new user goes to
// the end. This keeps one entry per user if the input had no duplicates.
BoardLiveStrokes withLiveStroke(BoardLiveStrokes strokes, const QString& userId,
                                LiveBoardStroke stroke) {
    for (auto& [id, existing] : strokes) {
        if (id == userId) {
            existing = std::move(stroke);
            return strokes;
        }
    }
    strokes.emplace_back(userId, std::move(stroke));
    return strokes;
}

// Drops every entry of the user; with no match the list comes back unchanged.
BoardLiveStrokes withoutLiveStroke(BoardLiveStrokes strokes, const QString& userId) {
    std::erase_if(strokes, [&](const auto& entry) { return entry.first == userId; });
    return strokes;
}
