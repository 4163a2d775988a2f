// The pet-health offline cache over a real SQLite file: every key reads back
// what was written (a panel reduced to its cached form), also after the
// database is opened again; a damaged row fails its own read and no other;
// the picture row; clearing; and the cache work after an online detail load
// against the dev server (raw kitten, summaries, every panel two at a time
// with one failing, the photo with or without the bearer).

#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_image.h"
#include "models/json/json_text.h"
#include "pet_health_fixture.h"

#include <QJsonDocument>

namespace {

JsonNode json(const char* text) {
    return parseJsonText(QByteArray(text));
}

// The server's count of 9 disagrees with the two results listed, and the first parameter has more
// members than the cached form keeps. Both differences are used below.
const char* kPanel = R"({
    "id": "bt-1", "testDate": "2026-03-02", "labName": "Lab", "labNo": "L1", "notes": "n",
    "ocrMethod": "manual", "_count": {"testResults": 9},
    "testResults": [
        {"flag": "HIGH", "value": 19.8, "parameter": {"code": "WBC", "name": "White cells",
         "nameGr": "Feher", "category": "HEMATOLOGY", "unit": "g", "catRefMin": 5.5,
         "catRefMax": 19, "cat2RefMin": 4, "cat2RefMax": 20, "sortOrder": 2}},
        {"valueText": "negative"}]})";

// Works on one database file in a temporary directory, which open() can close and open again to
// play a restart. The status memo is shared by the whole process and not tied to a cache object,
// so it is cleared before and after each test; otherwise one test's status would answer another's
// read.
class KelvixCacheFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<LocalDb> db;

    void SetUp() override {
        setKelvixHealthStatusMemo(std::nullopt);
        open();
    }
    void TearDown() override { setKelvixHealthStatusMemo(std::nullopt); }
    void open() {
        // The old database is closed before a new one is opened on the same file.
        db.reset();
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        db = std::make_unique<LocalDb>(options);
    }
    // Bound to the database open now. After open() a new cache has to be taken, since the one
    // before belongs to the closed database.
    KelvixHealthCache cache() { return KelvixHealthCache(db.get()); }
    // Writes a row past the typed writers, so that a test can store shapes they would not produce.
    // The database is initialised first because the save comes without any earlier cache call.
    void raw(const QString& key, const QJsonValue& value) {
        awaitTask(db->init());
        ASSERT_TRUE(awaitTask(db->saveKelvixCache(key, value)));
    }
};

}  // namespace

TEST_F(KelvixCacheFileTest, EveryKeyReadsBackWhatWasWrittenAlsoAfterARestart) {
    const JsonNode mici = json(R"({"id": "k1", "name": "Mici", "microchipNumber": "9001",
                                   "weightRecords": [{"id": "w", "date": "2026-12-01", "weightGrams": 4000}]})");
    const KelvixBloodTestDetail panel = KelvixBloodTestDetail::fromJson(json(kPanel));
    // The second summary has no member set, so empty fields have to survive the round trip as
    // well.
    const QList<KelvixHealthSummary> summaries = {
        KelvixHealthSummary{.weekKey = "2026-W50", .en = "Fine"}, KelvixHealthSummary{}};
    const QList<KelvixWeightDiff> diffs = {
        KelvixWeightDiff{.patientId = "k1", .name = "Mici", .diffGrams = 100, .diffKg = 0.1}};
    const QList<KittenVitalsDay> days = {
        KittenVitalsDay{.dayKey = "2026-12-01", .heartRateBpm = 64}};
    // The length is given because the bytes contain a zero; without it the array would end there
    // and lose the last byte.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\xff", 10);
    {
        KelvixHealthCache c = cache();
        awaitTask(c.writeStatus(KelvixStatus{true, false}));
        awaitTask(c.writeKittensList({mici}));
        awaitTask(c.writeKitten("k1", mici));
        // The panel is reduced before it is written, so what is read back differs from the panel
        // parsed above.
        awaitTask(c.writeBloodTest("k1", "bt-1", bloodDetailToCacheJson(panel)));
        awaitTask(c.writeSummaries("k1", summaries));
        awaitTask(c.writeWeightDiffs(diffs));
        awaitTask(c.writeVitals("pet-1", days));
        awaitTask(c.writeAvatarBytes("k1", picture));
        awaitTask(c.writeKittensList({}));
        EXPECT_EQ(awaitTask(c.readKittensList()), QList<KelvixKitten>{})
            << "an empty list is a list, not none";
        // Written again with one kitten after the empty list, so the reads below also show that a
        // later write replaces the row.
        awaitTask(c.writeKittensList({mici}));
    }
    // The first round reads through the database that took the writes, the second after it has
    // been closed and opened again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "same database" : "after a restart");
        KelvixHealthCache c = cache();
        EXPECT_EQ(awaitTask(c.readStatus()), (KelvixStatus{true, false}));
        const auto list = awaitTask(c.readKittensList());
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1);
        EXPECT_EQ(list->at(0), KelvixKitten::fromJson(mici));
        EXPECT_EQ(list->at(0).microchipNumber, "9001") << "the server's members kept as sent";
        EXPECT_EQ(awaitTask(c.readKitten("k1")), KelvixKitten::fromJson(mici));
        const auto cached = awaitTask(c.readBloodTest("k1", "bt-1"));
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->resultCount, 2) << "the number of results, not the server's count";
        // The cached form drops the OCR method but keeps the laboratory number.
        EXPECT_FALSE(cached->ocrMethod);
        EXPECT_EQ(cached->labNo, "L1");
        ASSERT_EQ(cached->testResults.size(), 2);
        const KelvixBloodTestParameter& p = *cached->testResults[0].parameter;
        EXPECT_EQ(p.name, "White cells");
        EXPECT_EQ(p.catRefMax, 19.0);
        // Of the parameter, the name and the first reference range stay; category, second name and
        // second range are gone, and the sort order falls back from 2 to 0.
        EXPECT_FALSE(p.category);
        EXPECT_FALSE(p.nameGr);
        EXPECT_FALSE(p.cat2RefMin);
        EXPECT_EQ(p.sortOrder, 0);
        // The result had no unit of its own in the JSON; it has taken over its parameter's.
        EXPECT_EQ(cached->testResults[0].unit, "g");
        EXPECT_FALSE(cached->testResults[1].parameter);
        // A result without a parameter still gets a name to show.
        EXPECT_EQ(cached->testResults[1].paramName, "Unknown");
        EXPECT_EQ(awaitTask(c.readSummaries("k1")), summaries);
        EXPECT_EQ(awaitTask(c.readWeightDiffs()), diffs);
        EXPECT_EQ(awaitTask(c.readVitals("pet-1")), days);
        EXPECT_EQ(awaitTask(c.readAvatarBytes("k1")), picture);
        EXPECT_EQ(awaitTask(c.readKitten("other")), std::nullopt);
        open();
        // Without this the second round would get the status from memory and prove nothing about
        // the file.
        setKelvixHealthStatusMemo(std::nullopt);
    }
}

// Each row is valid JSON of the wrong shape. The error names the row's key followed by the place
// inside it, such as [0].en for a member of the first element, so the message alone leads to the
// damaged value.
TEST_F(KelvixCacheFileTest, ADamagedRowFailsItsOwnReadAndNoOther) {
    KelvixHealthCache c = cache();
    awaitTask(c.writeKitten("good", json(R"({"id": "good"})")));
    raw("kelvix:kittens", QJsonObject{{"kittens", QJsonArray{}}});
    raw("kelvix:kitten:bad", QJsonObject{{"id", 5}});
    raw("kelvix:status", QJsonObject{{"enabled", 1}});
    raw("kelvix:summaries:k", QJsonArray{QJsonObject{{"en", 1}}});
    raw("kelvix:weight-diffs", QJsonArray{QJsonValue("x")});
    raw("kelvix:vitals:p", QJsonArray{QJsonObject{{"dayKey", 20261201}}});
    // This row has the right type but lacks a member: the error names the missing testDate.
    raw("kelvix:blood:k:b", QJsonObject{{"id", "b"}});

    EXPECT_EQ(awaitFailure<RecordParseError>(c.readKittensList()).path(), "kelvix:kittens");
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readKitten("bad")).path(), "kelvix:kitten:bad.id");
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readStatus()).path(), "kelvix:status.enabled");
    EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt) << "a failed read memoises nothing";
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readSummaries("k")).path(),
              "kelvix:summaries:k[0].en");
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readWeightDiffs()).path(), "kelvix:weight-diffs[0]");
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readVitals("p")).path(),
              "kelvix:vitals:p[0].dayKey");
    EXPECT_EQ(awaitFailure<RecordParseError>(c.readBloodTest("k", "b")).path(),
              "kelvix:blood:k:b.testDate");
    // The row written first, in the same table, reads as usual after all the failures.
    EXPECT_EQ(awaitTask(c.readKitten("good"))->id, "good");
}

TEST_F(KelvixCacheFileTest, APictureRowThatIsNotBase64ReadsAsNone) {
    KelvixHealthCache c = cache();
    // A damaged picture is treated as no picture and raises no error, unlike the other rows. QUJD
    // is a complete group of four characters, so the extra = in the second value is wrong padding.
    for (const QJsonValue& damaged :
         {QJsonValue("not base64!"), QJsonValue("QUJD="), QJsonValue("\u00e1\u00e9=="),
          QJsonValue(42), QJsonValue(QJsonObject{})}) {
        raw("kelvix:avatar:k", damaged);
        EXPECT_EQ(awaitTask(c.readAvatarBytes("k")), std::nullopt)
            << damaged.toVariant().toString().toStdString();
    }
    raw("kelvix:avatar:k", QJsonValue("QUJD"));
    EXPECT_EQ(awaitTask(c.readAvatarBytes("k")), QByteArray("ABC"));
}

TEST_F(KelvixCacheFileTest, ClearAllForgetsTheMemoAndEveryRow) {
    KelvixHealthCache c = cache();
    awaitTask(c.writeStatus(KelvixStatus{true, true}));
    // An empty list is stored as a list, so finding no value after the clearing shows that the row
    // is gone and not just empty.
    awaitTask(c.writeWeightDiffs({}));
    awaitTask(c.writeAvatarBytes("k", "x"));
    awaitTask(c.clearAll());
    // The memo is looked at before readStatus, so the check sees what clearAll left and not what a
    // read made of it.
    EXPECT_EQ(kelvixHealthStatusMemo(), std::nullopt);
    EXPECT_EQ(awaitTask(c.readStatus()), std::nullopt);
    EXPECT_EQ(awaitTask(c.readWeightDiffs()), std::nullopt);
    EXPECT_EQ(awaitTask(c.readAvatarBytes("k")), std::nullopt);
}

TEST_F(KelvixCacheFileTest, TheMemoAnswersWithoutTheDatabase) {
    KelvixHealthCache c = cache();
    awaitTask(c.writeStatus(KelvixStatus{true, true}));
    // Changes the row behind the memo's back: from here on memory and disk disagree, and the next
    // read tells which one answered.
    raw("kelvix:status", QJsonObject{{"enabled", false}});
    EXPECT_EQ(awaitTask(c.readStatus()), (KelvixStatus{true, true}));
    // The preload is given the file's path and not the open database. It replaces the memo even
    // when one is set; the row has just the enabled member, so the other flag comes out false.
    awaitTask(preloadKelvixHealthStatusFromDisk(LocalDbOptions{.path = dir.filePath("quillo.db")}));
    EXPECT_EQ(kelvixHealthStatusMemo(), (KelvixStatus{false, false}))
        << "the preload reads the disk";
}

namespace {

class KelvixCacheSyncTest : public PetHealthTest {
protected:
    // The collar pets with Bogyó's picture on the own server.
    KittenTrackingNotifier& trackingWithPictures() {
        server().control(
            "tractive-update",
            {{"pets", QJsonArray{QJsonObject{{"id", "pet-bogyo"},
                                             {"tractiveProfilePictureId", "pic-1"}}}}});
        auto& tracking = client->useRealKittenTracking();
        // Waits until no refresh is running, so that the picture id set above is in the state.
        // EXPECT is used because ASSERT needs a function that returns nothing.
        EXPECT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
        return tracking;
    }
    // The id is taken by value: a coroutine copies it into its frame, where a reference could be
    // left dangling after the first suspension.
    QCoro::Task<void> sync(QString kittenId) {
        KelvixService& service = client->container.read(kelvixServiceProvider);
        auto fetching = service.getKittenRaw(kittenId);
        const JsonNode raw = co_await std::move(fetching);
        // Hands over the kitten both parsed and as the server sent it, as a detail load does; raw
        // stays alive in this frame until the sync has ended.
        auto syncing =
            syncKittenHealthCacheExtras(&client->container, KelvixKitten::fromJson(raw), raw);
        co_await std::move(syncing);
    }
    // The first request the second origin received for this path, or nothing if none came.
    std::optional<QJsonObject> origin2Request(const QString& path) {
        for (const auto& r : server().origin2Requests())
            if (r.toObject().value("path").toString() == path) return r.toObject();
        return std::nullopt;
    }
};

}  // namespace

TEST_F(KelvixCacheSyncTest, AnOnlineDetailLoadFillsTheCacheTwoPanelsAtATime) {
    signedIn();
    // Three panel answers are held for 300 ms each. Answered at once, the requests might not
    // overlap and the limit of two could not be seen.
    delayNext("/api/kelvix/kittens/k-mici/bloodtests/*", 300, 3);
    failNext("/api/kelvix/kittens/k-mici/bloodtests/bt-mici-2", QJsonObject{{"error", "x"}}, 500);
    awaitTask(sync(QStringLiteral("k-mici")));

    const auto kitten = awaitTask(cache().readKitten(QStringLiteral("k-mici")));
    ASSERT_TRUE(kitten);
    EXPECT_EQ(kitten->passportNumber, "HU-PASS-0001");
    EXPECT_EQ(awaitTask(cache().readSummaries(QStringLiteral("k-mici")))->size(), 2)
        << "the load waits for the summaries";
    const QString k = QStringLiteral("k-mici");
    // Panels and photo may still be loading when the sync returns, so they are polled for; the
    // summaries above are not.
    ASSERT_TRUE(waitFor([&] {
        return awaitTask(cache().readBloodTest(k, QStringLiteral("bt-mici-3"))).has_value() &&
               awaitTask(cache().readBloodTest(k, QStringLiteral("bt-mici-1"))).has_value() &&
               awaitTask(cache().readAvatarBytes(k)).has_value();
    }));
    EXPECT_EQ(awaitTask(cache().readBloodTest(k, QStringLiteral("bt-mici-2"))), std::nullopt)
        << "the failed panel is not stored; the ones after it are";
    // One request also means that a failed panel is not tried again.
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-mici/bloodtests/bt-mici-2"), 1);
    // Two shows both that the panels do overlap and that the third waits for a free place.
    EXPECT_EQ(maxInFlight("/api/kelvix/kittens/k-mici/bloodtests/"), 2);

    const auto photo = origin2Request("/api/uploads/kittens/mici.png");
    ASSERT_TRUE(photo) << "the doubled uploads path was collapsed";
    EXPECT_TRUE(photo->value("authorization").isNull()) << "no bearer to the second origin";
    EXPECT_EQ(awaitTask(cache().readAvatarBytes(k))->left(4), QByteArray("\x89PNG"));
}

TEST_F(KelvixCacheSyncTest, AKittenWithoutAPhotoOfItsOwnGetsItsCollarPetsPictureWithTheBearer) {
    signedIn();
    // The collar pets must be loaded before the sync, which takes the picture from them when the
    // kitten has no photo.
    trackingWithPictures();
    awaitTask(sync(QStringLiteral("k-bogyo")));
    const QString k = QStringLiteral("k-bogyo");
    ASSERT_TRUE(waitFor([&] { return awaitTask(cache().readAvatarBytes(k)).has_value(); }));
    const QJsonObject fetched = lastRequest(server(), "GET", "/api/tractive/pets/pet-bogyo/avatar");
    EXPECT_TRUE(fetched.value("authorization").toString().startsWith("Bearer "));

    // An empty download keeps the picture stored before.
    const QByteArray before = *awaitTask(cache().readAvatarBytes(k));
    // The next avatar download is answered with an empty body.
    failNext("/api/tractive/pets/pet-bogyo/avatar", QString());
    // Forgets the first download, so that the count of 1 below can only come from the second sync.
    server().control("clear-requests");
    awaitTask(sync(k));
    ASSERT_TRUE(waitFor(
        [&] { return requestCount(server(), "GET", "/api/tractive/pets/pet-bogyo/avatar") == 1; }));
    EXPECT_EQ(awaitTask(cache().readAvatarBytes(k)), before);
}

// Resolves picture addresses directly, without a sync. The kitten and its collar pet are given as
// Mici and mici, and the pet's picture is still used.
TEST_F(KelvixCacheSyncTest, TheCollarPictureAddressKeepsThePetIdOneSegment) {
    signedIn();
    TractivePet pet;
    pet.id = QStringLiteral("a/b?c");
    pet.name = QStringLiteral("Mici");
    pet.tractiveProfilePictureId = QStringLiteral("p");
    KelvixKitten kitten;
    kitten.name = QStringLiteral("mici");
    const KittenHealthImageSource source = resolveKittenHealthImage(client->api(), kitten, &pet);
    EXPECT_TRUE(source.needsAuth);
    // The slash and the question mark in the id are escaped as %2F and %3F. Left as they are, the
    // first would split the path and the second would begin a query.
    EXPECT_EQ(source.url, server().baseUrl().toString() + "/api/tractive/pets/a%2Fb%3Fc/avatar");
    // Without a picture id the pet has nothing to offer, and a kitten with no photo either gets
    // the empty source.
    pet.tractiveProfilePictureId.reset();
    EXPECT_EQ(resolveKittenHealthImage(client->api(), kitten, &pet), KittenHealthImageSource{});
    kitten.profileImageUrl = QStringLiteral("kittens/m.png");
    // The kitten's own relative path is put under the uploads path of the second origin, not of
    // the main server.
    EXPECT_EQ(resolveKittenHealthImage(client->api(), kitten, &pet).url,
              server().origin2Url().toString() + "/api/uploads/kittens/m.png");
}

// The app may end while a cache write waits for the database to open: the
// write resumes after the database is gone and must leave it alone.
TEST_F(KelvixCacheFileTest, AWriteThatOutlivesItsDatabaseDoesNothing) {
    KelvixHealthCache outliving = cache();
    // A QCoro task starts running when it is called, so the write and the read are both under way
    // when the database is destroyed.
    auto writing = outliving.writeStatus(KelvixStatus{true, true});
    auto reading = outliving.readKittensList();
    db.reset();
    awaitTask(std::move(writing));
    // The read ends with no list instead of failing, though its database is gone.
    EXPECT_FALSE(awaitTask(std::move(reading)));
    open();
    // The write may have set the memo before it stopped. Clearing it makes the last read go to the
    // file, which must hold no status.
    setKelvixHealthStatusMemo(std::nullopt);
    EXPECT_FALSE(awaitTask(cache().readStatus()));
}
