/*
 * Checks how StorageService measures and clears local storage, without a server or a signed-in
 * client. The tests run against files in a sandbox home: populate lays out files of known sizes,
 * the service measures or clears them, and the resulting byte counts are compared with the sizes
 * in sandbox::Placed or with an earlier measurement. Asynchronous service calls go through
 * awaitTask, so each has finished before its effect is checked. Preferences are redirected into
 * the same sandbox for the length of a test.
 */
#include "await_task.h"
#include "core/base/prefs.h"
#include "storage_sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts each test from a reset home that is not yet populated, so a test that needs files must
// call populate itself.
class StorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.reset();
        Prefs::overridePath(home.support() + "/prefs.ini");
    }
    // The override is global, so it is dropped here; otherwise later tests would keep using a path
    // inside this sandbox.
    void TearDown() override { Prefs::overridePath({}); }

    StorageBreakdown measure() { return awaitTask(StorageService::measure()); }

    sandbox::Home home;
};

TEST_F(StorageServiceTest, BreakdownMatchesTheBytesPlacedInEachBucketAndNothingElse) {
    home.populate();
    const sandbox::Placed placed;
    const StorageBreakdown b = measure();

    // An ASSERT, because the loop below indexes seven buckets and must not run on a shorter list.
    ASSERT_EQ(b.buckets.size(), 7);
    const struct {
        StorageCategory category;
        qint64 bytes;
    } expected[] = {
        {StorageCategory::localDatabase, placed.database},
        {StorageCategory::mediaCache, placed.media},
        {StorageCategory::imageCache, placed.image},
        {StorageCategory::tempFiles, placed.temporary},
        {StorageCategory::appUpdates, placed.updates},
        {StorageCategory::contactAvatars, placed.avatars},
        {StorageCategory::other, placed.other},
    };
    qint64 sum = 0;
    for (int i = 0; i < 7; ++i) {
        // The position matters as well as the size: EachCleanupEmptiesOnlyItsOwnBuckets finds its
        // buckets by index.
        EXPECT_EQ(b.buckets[i].category, expected[i].category) << i;
        EXPECT_EQ(b.buckets[i].bytes, expected[i].bytes) << i;
        sum += expected[i].bytes;
    }
    // The user's documents, other programs' files and the targets of links
    // are not the client's: none of their bytes count.
    EXPECT_EQ(b.totalBytes, sum);
}

TEST_F(StorageServiceTest, AFreshInstallationHasSevenBucketsWithAnEmptyDatabaseBucket) {
    const StorageBreakdown empty = measure();
    ASSERT_EQ(empty.buckets.size(), 7);
    for (const StorageBucket& bucket : empty.buckets) EXPECT_EQ(bucket.bytes, 0);
    EXPECT_EQ(empty.totalBytes, 0);

    // No database yet, but everything else: the total is what remains.
    home.populate(/*withDatabase=*/false);
    const StorageBreakdown b = measure();
    EXPECT_EQ(b.bytesOf(StorageCategory::localDatabase), 0);
    // Placed still carries a database size although none was written, so the sum is spelled out
    // from the other six.
    EXPECT_EQ(b.totalBytes, sandbox::Placed{}.media + sandbox::Placed{}.image +
                                sandbox::Placed{}.temporary + sandbox::Placed{}.updates +
                                sandbox::Placed{}.avatars + sandbox::Placed{}.other);
}

TEST_F(StorageServiceTest, OtherIsBoundedAndTheUpdatesFolderIsCountedOnce) {
    // Updates under the support folder (as here) are taken out of other; a
    // support folder smaller than what is named inside it gives 0, never less.
    home.populate();
    // A local copy, passed straight to measureBlocking, lets one folder be redirected without
    // moving the sandbox.
    StoragePlaces places = home.places();
    EXPECT_EQ(StorageService::measureBlocking(places).bytesOf(StorageCategory::other), 90);

    places.support = home.path("nowhere");
    const StorageBreakdown b = StorageService::measureBlocking(places);
    EXPECT_EQ(b.bytesOf(StorageCategory::other), 0);
    // Updates are measured at their own path, so they still count 6000 while the missing support
    // folder holds 0; a plain subtraction would make other negative.
    EXPECT_EQ(b.bytesOf(StorageCategory::appUpdates), 6000);
}

TEST_F(StorageServiceTest, TemporaryEntriesComeLargestFirstWithFolderTotalsAndNoLinks) {
    EXPECT_TRUE(awaitTask(StorageService::listTempFileEntries()).isEmpty());
    // The second call runs with the folder itself gone, which must also give an empty list.
    QDir(home.temporary()).removeRecursively();
    EXPECT_TRUE(awaitTask(StorageService::listTempFileEntries()).isEmpty());

    home.populate();
    sandbox::writeFile(home.temporary() + "/transcode/part_2.bin", 9000);
    const QList<StorageFileEntry> entries = awaitTask(StorageService::listTempFileEntries());
    // The folder is one entry with its whole content: the 9000 bytes written above plus 700 from
    // populate make 9700, which puts it ahead of the 5000-byte file. Names starting with a dot are
    // listed too.
    const QList<StorageFileEntry> expected{
        {"transcode", 9700, true},
        {"upload_1765700000000.mp4", 5000, false},
        {".resume_1765700000001.json", 10, false},
    };
    EXPECT_EQ(entries, expected);
}

// Each clean-up empties exactly its buckets; every other bucket, every file of
// the user and of other programs, and the targets of links stay.
TEST_F(StorageServiceTest, EachCleanupEmptiesOnlyItsOwnBuckets) {
    using C = StorageCategory;
    const struct {
        const char* name;
        // Held as a function, not a task, because a QCoro task starts running as soon as it is
        // created; the clean-up must wait for its own populate.
        std::function<QCoro::Task<void>()> run;
        QList<C> emptied;
    } cases[] = {
        {"clearAllCaches", &StorageService::clearAllCaches, {C::mediaCache, C::imageCache}},
        {"clearImageCache", &StorageService::clearImageCache, {C::imageCache}},
        {"clearTempFiles", &StorageService::clearTempFiles, {C::tempFiles}},
        {"clearUpdates", &StorageService::clearUpdates, {C::appUpdates}},
        {"clearContactAvatars", &StorageService::clearContactAvatars, {C::contactAvatars}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, so that a bucket emptied by an earlier clean-up cannot make a
        // later one pass.
        home.reset();
        home.populate();
        const StorageBreakdown before = measure();
        awaitTask(c.run());
        const StorageBreakdown after = measure();
        for (int i = 0; i < 7; ++i) {
            // Relies on the enum values running from 0 to 6 in bucket order. For clearAllCaches,
            // two buckets must read 0 and the other five must equal their earlier sizes.
            const C category = static_cast<C>(i);
            if (c.emptied.contains(category))
                EXPECT_EQ(after.buckets[i].bytes, 0) << i;
            else
                EXPECT_EQ(after.buckets[i].bytes, before.buckets[i].bytes) << i;
        }
        home.expectForeignIntact();
        // The client's own folders stay, emptied.
        EXPECT_TRUE(QFileInfo(home.temporary()).isDir());
        EXPECT_TRUE(QFileInfo(home.updates()).isDir());
    }
}

TEST_F(StorageServiceTest, ClearingContactAvatarsAlsoForgetsTheirPreferences) {
    home.populate();
    Prefs& prefs = Prefs::instance();
    prefs.setString("contact_avatar_u-bence", home.support() + "/contact_avatars/u-bence.jpg");
    // The value is no file path, so the entry has to go because of its key.
    prefs.setString("contact_avatar_u-csilla", "x");
    prefs.setString("app_language", "hu");
    prefs.sync();

    awaitTask(StorageService::clearContactAvatars());

    // Here the folder itself goes, unlike the temporary and updates folders, which stay empty.
    EXPECT_FALSE(QFileInfo::exists(home.support() + "/contact_avatars"));
    EXPECT_FALSE(prefs.contains("contact_avatar_u-bence"));
    EXPECT_FALSE(prefs.contains("contact_avatar_u-csilla"));
    EXPECT_EQ(prefs.string("app_language"), "hu");
    home.expectForeignIntact();
}

TEST_F(StorageServiceTest, MeasuringAndClearingToleratesMissingFolders) {
    QDir(home.temporary()).removeRecursively();
    // Nothing was populated, so these calls have only to finish without failing.
    awaitTask(StorageService::clearTempFiles());
    awaitTask(StorageService::clearUpdates());
    awaitTask(StorageService::clearContactAvatars());
    EXPECT_EQ(StorageService::dirSize(home.path("missing")), 0);
    EXPECT_EQ(StorageService::fileSize(home.path("missing.bin")), 0);
    EXPECT_EQ(StorageService::fileSize({}), 0);
}

}  // namespace
