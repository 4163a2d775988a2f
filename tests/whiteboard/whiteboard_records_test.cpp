// The board's records: colour texts both ways, the defaults of a stroke, the
// viewport fallback, the layer order and what makes a record unreadable.

#include "models/json/json_text.h"
#include "models/record_parse_error.h"
#include "models/whiteboard_models.h"

#include <gtest/gtest.h>

namespace {

// Checks how board records are read from JSON text and written back, without a server or a client.
// Text goes through the JSON parser to a record's fromJson, which fills in what may be missing and
// throws RecordParseError for what it cannot accept. The tables set the lenient cases beside the
// strict ones, as the same field can be both: an unreadable date text is dropped, a number in its
// place is refused. Colours, layer order and copying of the view state are checked directly.
JsonNode json(const char* text) {
    return parseJsonText(QByteArray(text));
}

struct ColorCase {
    const char* text;
    // Alpha comes first, as in QColor::rgba().
    QRgb argb;
};

TEST(BoardColor, ReadsEveryAcceptedForm) {
    // Six digits are opaque and eight carry alpha in front. Text that is no hex number gives
    // opaque black. "F00" is not short for red: its value is taken as it is, so alpha is 0 and
    // only green is set.
    const ColorCase cases[] = {
        {"#ff9800", 0xFFFF9800},   {"FF9800", 0xFFFF9800},  {"80FF9800", 0x80FF9800},
        {"#80FF9800", 0x80FF9800}, {"red", 0xFF000000},     {"F00", 0x00000F00},
        {"", 0xFF000000},          {"#E53935", 0xFFE53935}, {"-1", 0xFF000000},
    };
    for (const ColorCase& c : cases) {
        const QColor color = boardColorFromHex(QString::fromLatin1(c.text));
        // rgba() includes alpha, so a colour that is right but wrongly transparent fails too.
        EXPECT_EQ(color.rgba(), c.argb) << c.text;
    }
}

TEST(BoardColor, WritesOpaqueUppercaseSixDigits) {
    EXPECT_EQ(boardColorHex(QColor(0xE5, 0x39, 0x35)), "#E53935");
    QColor translucent(0x0A, 0x0B, 0xFF);
    // Alpha has no place in the written text and is dropped, while 0x0A keeps its leading zero.
    translucent.setAlphaF(0.55);
    EXPECT_EQ(boardColorHex(translucent), "#0A0BFF");
    EXPECT_EQ(boardColorHex(QColor(Qt::white)), "#FFFFFF");
}

TEST(BoardStrokeRecord, FillsTheDefaults) {
    // The id and the user are enough for a stroke.
    const BoardStroke s = BoardStroke::fromJson(json(R"({"id":"s1","userId":"u"})"));
    EXPECT_TRUE(s.points.isEmpty());
    EXPECT_EQ(s.color.rgba(), 0xFF000000);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.tool, BoardTool::pen);
}

TEST(BoardStrokeRecord, ReadsTheToolAndPointsStrictly) {
    struct Case {
        const char* body;
        BoardTool tool;
        int points;
    };
    // The tool is matched exactly, so "ERASER" and 7 both give the pen. Points that are not a list
    // count as none, and a date text that cannot be read does not spoil the record.
    const Case cases[] = {
        {R"({"id":"a","userId":"u","tool":"eraser","points":[{"x":0,"y":1},{"x":0.5,"y":0.25}]})",
         BoardTool::eraser, 2},
        {R"({"id":"a","userId":"u","tool":"ERASER"})", BoardTool::pen, 0},
        {R"({"id":"a","userId":"u","tool":7,"points":"none"})", BoardTool::pen, 0},
        {R"({"id":"a","userId":"u","points":{"x":1}})", BoardTool::pen, 0},
        {R"({"id":"a","userId":"u","createdAt":"yesterday","authorName":"Anna","width":9.5})",
         BoardTool::pen, 0},
    };
    for (const Case& c : cases) {
        const BoardStroke s = BoardStroke::fromJson(json(c.body));
        EXPECT_EQ(s.tool, c.tool) << c.body;
        EXPECT_EQ(s.points.size(), c.points) << c.body;
    }
    // The extra parentheses keep the macro from splitting the point at its comma.
    EXPECT_EQ(BoardStroke::fromJson(json(cases[0].body)).points.at(1), (BoardPoint{0.5, 0.25}));
}

TEST(BoardStrokeRecord, RejectsMissingOrWrongFields) {
    // First a missing id, then fields of the wrong type. A bad coordinate inside the list is
    // refused, although a points value that is no list at all is let through.
    const char* bad[] = {
        R"({"userId":"u"})",
        R"({"id":"s","userId":5})",
        R"({"id":"s","userId":"u","authorName":3})",
        R"({"id":"s","userId":"u","createdAt":12})",
        R"({"id":"s","userId":"u","width":"wide"})",
        R"({"id":"s","userId":"u","points":[{"x":"1","y":0}]})",
        R"({"id":"s","userId":"u","color":5})",
    };
    for (const char* body : bad)
        EXPECT_THROW(BoardStroke::fromJson(json(body)), RecordParseError) << body;
}

TEST(BoardImageLayerRecord, ReadsAndWritesItsFields) {
    const BoardImageLayer l = BoardImageLayer::fromJson(json(
        R"({"id":"i","userId":"u","mediaUrl":"/api/media/files/1","thumbUrl":"/t","x":-0.25,)"
        R"("y":1,"width":0.5,"height":2,"authorName":"Anna","createdAt":"2026-12-01T10:00:00Z"})"));
    EXPECT_EQ(l.rotation, 0);
    // Negative positions are kept, as a layer may reach past the board's edge.
    EXPECT_EQ(l.x, -0.25);
    ASSERT_TRUE(l.createdAt);
    const QJsonObject out = l.toJson();
    EXPECT_EQ(out.value("thumbUrl").toString(), "/t");
    // The author's name and the time are read but not written back.
    EXPECT_FALSE(out.contains("authorName"));
    EXPECT_FALSE(out.contains("createdAt"));
    EXPECT_EQ(out.value("rotation").toDouble(), 0);
    const BoardImageLayer noThumb =
        BoardImageLayer::fromJson(json(R"({"id":"i","userId":"u","mediaUrl":"m","x":0,"y":0,)"
                                       R"("width":1,"height":1,"createdAt":"soon"})"));
    // A missing thumbnail leaves the key out instead of writing an empty one.
    EXPECT_FALSE(noThumb.toJson().contains("thumbUrl"));
    // Text that is no date makes the layer undated.
    EXPECT_FALSE(noThumb.createdAt);
    EXPECT_THROW(BoardImageLayer::fromJson(json(R"({"id":"i","userId":"u","mediaUrl":"m",)"
                                                R"("x":"0","y":0,"width":1,"height":1})")),
                 RecordParseError);
}

TEST(BoardImageLayerRecord, UndatedLayersLieBelowDatedOnes) {
    auto layer = [](const char* id, std::optional<QDateTime> at) {
        BoardImageLayer l;
        l.id = QString::fromLatin1(id);
        l.createdAt = at;
        return l;
    };
    const QDateTime day(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC);
    QList<BoardImageLayer> layers{layer("late", day.addSecs(60)), layer("undated", std::nullopt),
                                  layer("early", day), layer("undated2", std::nullopt)};
    sortBoardImageLayers(layers);
    QStringList ids;
    for (const auto& l : layers) ids << l.id;
    // The two undated layers keep the order they came in, so the sort has to be stable.
    EXPECT_EQ(ids, (QStringList{"undated", "undated2", "early", "late"}));
}

TEST(BoardViewportRecord, FallsBackToTheDefault) {
    struct Case {
        const char* body;
        double w, h;
    };
    // The size is taken whole or not at all: a width of 1280 without a height gives 390 × 844, not
    // 1280 × 844.
    const Case cases[] = {
        {R"({"width":1280})", 390, 844},
        {R"({"width":1280,"height":null})", 390, 844},
        {R"({"width":1280,"height":720})", 1280, 720},
        {R"({"width":1024.5,"height":600,"sourceUserId":"u-anna"})", 1024.5, 600},
    };
    for (const Case& c : cases) {
        // Needs a name because fromJson takes a pointer, null meaning that there is no viewport.
        const JsonNode node = json(c.body);
        const BoardViewport v = BoardViewport::fromJson(&node);
        EXPECT_EQ(v.width, c.w) << c.body;
        EXPECT_EQ(v.height, c.h) << c.body;
    }
    EXPECT_EQ(BoardViewport::fromJson(nullptr), BoardViewport{});
}

TEST(BoardViewStateRecord, CopyWithKeepsWhatIsLeftOutAndClearsTheError) {
    BoardViewState s;
    EXPECT_TRUE(s.loading);
    s = s.copyWith({.syncError = QStringLiteral("down"), .loading = false});
    EXPECT_EQ(s.syncError, "down");
    EXPECT_FALSE(s.loading);
    // Leaving syncError out means keeping it, so clearing takes a flag of its own, and the flag
    // wins over a text given with it.
    const BoardViewState cleared =
        s.copyWith({.syncError = QStringLiteral("other"), .clearSyncError = true});
    EXPECT_FALSE(cleared.syncError);
    EXPECT_FALSE(cleared.loading);
}

}  // namespace
