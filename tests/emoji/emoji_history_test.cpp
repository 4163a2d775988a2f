/*
 * Checks the recent-emoji and recent-sticker histories and the order stickers sort in. The fixture
 * points Prefs at a file in a temporary folder, and a second notifier built in the same test reads
 * back what the first one stored, as after a restart. A recorded emoji shows in the state at once,
 * while a sticker waits in a pending list until commitPending() is called.
 */
#include "core/emoji/emoji_history.h"
#include "core/base/prefs.h"
#include "core/emoji/sticker_history.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HistoryTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no history carries over. The folder outlives
    // TearDown(), which drops the override before the folder is deleted.
    QTemporaryDir dir;
    void SetUp() override { Prefs::overridePath(dir.filePath("prefs.ini")); }
    void TearDown() override { Prefs::overridePath({}); }
};

AnimatedEmojiRef ref(const QString& pack, const QString& id, std::optional<QString> label = {}) {
    return {pack, id, label};
}
QStringList ids(const QList<AnimatedEmojiRef>& l) {
    QStringList out;
    for (const auto& r : l) out << r.packId + "/" + r.id;
    return out;
}

TEST_F(HistoryTest, EmojiPickMovesToTheFrontAtOnceAndSurvivesARestart) {
    EmojiHistoryNotifier history;
    ASSERT_TRUE(history.state().hasValue());
    EXPECT_TRUE(history.state().value->isEmpty());
    history.record(ref("yellow_heads", "smile"));
    history.record(ref("yellow_heads", "wink"));
    history.record(ref("flags", "smile"));  // same id, other pack: another item
    history.record(ref("yellow_heads", "smile", "Other label"));  // same item, moves up
    EXPECT_EQ(ids(*history.state().value),
              QStringList({"yellow_heads/smile", "flags/smile", "yellow_heads/wink"}));
    EmojiHistoryNotifier restarted;
    EXPECT_EQ(*restarted.state().value, *history.state().value);
    // Pack and id alone make the identity, so a repeat pick overwrites the stored label.
    EXPECT_EQ(restarted.state().value->first().label, "Other label");
}

TEST_F(HistoryTest, EmojiHistoryKeepsTwentyAndReadsGarbageAsEmpty) {
    EmojiHistoryNotifier history;
    // e0 to e20 is one more than the 20 kept, so the oldest, e0, drops off the end.
    for (int i = 0; i < 21; ++i) history.record(ref("p", QString("e%1").arg(i)));
    EXPECT_EQ(history.state().value->size(), 20);
    EXPECT_EQ(history.state().value->first().id, "e20");
    EXPECT_EQ(history.state().value->last().id, "e1");
    // In turn: no JSON, an object where a list belongs, entries that are not objects, a number as
    // packId.
    for (const char* bad : {"not json", "{\"a\":1}", "[1,2]", "[{\"packId\":5}]"}) {
        Prefs::instance().setString(EmojiHistoryNotifier::kPrefKey, bad);
        EmojiHistoryNotifier reread;
        EXPECT_TRUE(reread.state().value->isEmpty()) << bad;
    }
}

StickerRef sticker(const QString& pack, const QString& file, std::optional<double> size = {}) {
    StickerRef s;
    s.packId = pack;
    s.file = file;
    s.url = "/api/stickers/file/" + file;
    s.size = size;
    return s;
}

TEST_F(HistoryTest, StickerRecordsStayPendingUntilCommitted) {
    StickerHistoryNotifier history;
    history.record(sticker("a", "1.png", 150));
    history.record(sticker("a", "2.png", 80.5));
    // The repeat replaces size 150 with 200 and moves 1.png to the front, leaving two pending
    // entries.
    history.record(sticker("a", "1.png", 200));
    EXPECT_TRUE(history.state().value->isEmpty());  // the open panel does not reorder
    ASSERT_EQ(history.pending().size(), 2);
    history.commitPending();
    ASSERT_EQ(history.state().value->size(), 2);
    EXPECT_EQ(history.state().value->at(0).file, "1.png");
    EXPECT_EQ(history.state().value->at(0).size, 200);
    StickerHistoryNotifier restarted;
    ASSERT_EQ(restarted.state().value->size(), 2);
    EXPECT_EQ(restarted.state().value->at(1).size, 80.5);
    // The url is not in the stored JSON, so it is rebuilt from the file name.
    EXPECT_EQ(restarted.state().value->at(1).url, "/api/stickers/file/2.png");
    // Compared as exact text: key order and the form 200.0 are part of the stored format.
    EXPECT_EQ(Prefs::instance().string(StickerHistoryNotifier::kPrefKey).value_or("").toStdString(),
              "[{\"packId\":\"a\",\"file\":\"1.png\",\"size\":200.0},"
              "{\"packId\":\"a\",\"file\":\"2.png\",\"size\":80.5}]");
    // 0.png to 48.png is one more than the 48 kept, so 1.png is now the oldest.
    for (int i = 0; i < 49; ++i) restarted.record(sticker("b", QString("%1.png").arg(i)));
    EXPECT_EQ(restarted.pending().size(), 48);
    EXPECT_EQ(restarted.pending().last().file, "1.png");
}

TEST(StickerOrder, NaturalComparison) {
    struct Case {
        QString a, b;
        int sign;
    };
    // Digit runs compare by value, and a7 goes before a007 though both are 7. The 20 and 21 digit
    // numbers overflow 64 bits, so runs cannot be parsed into an integer. Case is ignored for
    // ASCII letters but not for the accented pair.
    const Case cases[] = {
        {"cat2.png", "cat10.png", -1},
        {"Cat.PNG", "cat.png", 0},
        {"a007", "a7", 1},
        {"a7", "a007", -1},
        {"ab", "abc", -1},
        {"a10b", "a010", 0},
        {"a1", "ab", -1},
        {"\u00c9", "\u00e9", -1},
        {"x99999999999999999999", "x100000000000000000000", -1},
        {"", "", 0},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases)
        EXPECT_EQ(sign(compareNaturalStrings(c.a, c.b)), c.sign)
            << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(StickerOrder, SortByFileThenTrimmedLabel) {
    StickerRef a = sticker("p1", "s10.png"), b = sticker("p2", "s2.png"),
               c = sticker("p1", "s2.png");
    b.label = "  beta";
    c.label = "alpha ";
    // b and c tie on s2.png, so the labels decide. Untrimmed, the leading spaces would put "
    // beta" first.
    const QList<StickerRef> in = {a, b, c};
    const QList<StickerRef> out = sortStickers(in);
    EXPECT_EQ(out, (QList<StickerRef>{c, b, a}));
    EXPECT_EQ(in.first(), a);
}

}  // namespace
