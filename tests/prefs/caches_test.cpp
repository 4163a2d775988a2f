// The two cached states the start-up preload reads: the pet-tracking cache in
// the preferences and the pet-health status row in the local database.

#include "await_task.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "prefs_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// The loader keeps two outcomes apart: an absent key gives nullopt, while stored JSON text comes
// back as an object equal to the one written.
TEST_F(PrefsTest, KittenCacheGivesTheStoredObjectOrNone) {
    EXPECT_EQ(loadKittenTrackingCache(), std::nullopt);

    const QJsonObject cache{{"serverEnabled", true},
                            {"pets", QJsonArray{QJsonObject{{"id", "p1"}, {"trackerId", "t1"}}}},
                            {"mapHomeSnapMode", "off"}};
    // toJson() without an argument writes the indented form, so the stored text spans several
    // lines and its line breaks have to survive the store as well.
    Prefs::instance().setString(kKittenTrackingCacheKey,
                                QString::fromUtf8(QJsonDocument(cache).toJson()));
    EXPECT_EQ(loadKittenTrackingCache(), cache);
    // Commas and quotes survive the store's own file format.
    EXPECT_EQ(Prefs(dir.filePath("prefs.ini")).string(kKittenTrackingCacheKey),
              QString::fromUtf8(QJsonDocument(cache).toJson()));
}

TEST_F(PrefsTest, UnreadableKittenCacheIsPrintedAndGivesNone) {
    // The list mixes text that does not parse, such as "{not json", with well-formed JSON that is
    // not an object, such as [1,2] and 42. Both kinds must end in the same printed failure and
    // nullopt, so callers need not tell them apart.
    for (const char* stored : {"{not json", "[1,2]", "\"text\"", "", "42"}) {
        // Made anew for each text: the constructor clears the shared list, so a line printed for
        // an earlier text cannot satisfy this check.
        PrintedLines printed;
        Prefs::instance().setString(kKittenTrackingCacheKey, QString::fromLatin1(stored));
        EXPECT_EQ(loadKittenTrackingCache(), std::nullopt) << stored;
        EXPECT_TRUE(printed.contains("Kitten cache load failed: ")) << stored;
    }
}

TEST(KittenTrackingPreload, CacheIsHandedOverOnce) {
    // A tracking notifier of an app that an earlier test of this process
    // started may still be listening, and would take the cache first.
    setPreloadedKittenTrackingCacheHook({});
    setPreloadedKittenTrackingCache(QJsonObject{{"hasAccess", true}});
    EXPECT_EQ(takePreloadedKittenTrackingCache(), QJsonObject({{"hasAccess", true}}));
    // The first take emptied the slot, so a second reader gets nullopt and not the same object
    // again.
    EXPECT_EQ(takePreloadedKittenTrackingCache(), std::nullopt);
}

namespace {

// Keeps the database in the same temporary folder as the preferences file, so each test starts
// without a status row.
class KelvixPreloadTest : public PrefsTest {
protected:
    LocalDbOptions options() const { return LocalDbOptions{.path = dir.filePath("quillo.db")}; }
    // The database object lives only inside this call, so it is gone before the preload opens the
    // same file. A failing ASSERT here returns from this helper only; the calling test runs on.
    void storeRow(QJsonValue value) {
        LocalDb db(options());
        ASSERT_TRUE(awaitTask(db.init()));
        ASSERT_TRUE(awaitTask(db.saveKelvixCache(kKelvixStatusCacheKey, value)));
    }
    void TearDown() override {
        // The memo belongs to the process, not to the fixture, and would otherwise be seen by the
        // next test.
        setKelvixHealthStatusMemo(std::nullopt);
        PrefsTest::TearDown();
    }
};

}  // namespace

TEST_F(KelvixPreloadTest, StatusRowBecomesTheMemo) {
    // A missing or null field reads as false and unknown fields are ignored. The two fields are
    // independent: null for enabled with access true gives {false, true}, so access is not masked
    // by enabled.
    const std::vector<std::pair<QJsonObject, KelvixStatus>> cases = {
        {{{"enabled", true}, {"access", true}}, {true, true}},
        {{{"enabled", true}, {"access", false}}, {true, false}},
        {{{"enabled", true}}, {true, false}},
        {{}, {false, false}},
        {{{"enabled", QJsonValue::Null}, {"access", true}, {"extra", 3}}, {false, true}},
    };
    for (const auto& [row, expected] : cases) {
        storeRow(row);
        // The second and third rows expect the same status, so without this reset the third could
        // pass on the memo left by the second.
        setKelvixHealthStatusMemo(std::nullopt);
        awaitTask(preloadKelvixHealthStatusFromDisk(options()));
        EXPECT_EQ(kelvixHealthStatusMemo(), expected)
            << QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
    }
}

TEST_F(KelvixPreloadTest, NoRowLeavesNoMemo) {
    // Starting from a filled memo shows that the preload clears it when there is no row, and does
    // not merely leave it alone.
    setKelvixHealthStatusMemo(KelvixStatus{true, true});
    awaitTask(preloadKelvixHealthStatusFromDisk(options()));
    EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt);
}

TEST_F(KelvixPreloadTest, DamagedRowIsPrintedAndNeverEndsThePreload) {
    // A present field of the wrong type counts as damage, unlike a missing or null one, which
    // reads as false. The last two rows are not objects at all.
    const std::vector<QJsonValue> rows = {
        QJsonObject{{"enabled", "yes"}},
        QJsonObject{{"access", 1}},
        QJsonArray{true, true},
        QJsonValue("enabled"),
    };
    for (const QJsonValue& row : rows) {
        storeRow(row);
        setKelvixHealthStatusMemo(KelvixStatus{true, true});
        PrintedLines printed;
        EXPECT_NO_THROW(awaitTask(preloadKelvixHealthStatusFromDisk(options())));
        EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt);
        EXPECT_TRUE(printed.contains("preloadKelvixHealthStatusFromDisk failed: "));
    }
}

TEST_F(KelvixPreloadTest, AnUnopenableDatabaseGivesNoMemo) {
    setKelvixHealthStatusMemo(KelvixStatus{true, false});
    // The database's folder cannot exist: its parent is a plain file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LocalDbOptions broken{.path = dir.filePath("blocker/quillo.db")};
    // The failure to open must stay inside the task, and the status set above must not outlast it.
    EXPECT_NO_THROW(awaitTask(preloadKelvixHealthStatusFromDisk(broken)));
    EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt);
}
