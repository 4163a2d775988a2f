// Journal row records and the journal, update and pet-health tables.

#include "local_db_fixture.h"

namespace {

// The title is built from the id, so item("n1", 200) is titled "Title n1" and rows stay distinct
// in comparisons. The body, serverId and ticket columns keep the record's defaults; a test sets
// those it is about.
JournalItemRow item(const QString& localId, qint64 updatedAtMs, bool dirty = false,
                    bool deleted = false) {
    JournalItemRow row;
    row.localId = localId;
    row.kind = QStringLiteral("note");
    row.title = QStringLiteral("Title ") + localId;
    row.updatedAtMs = updatedAtMs;
    row.dirty = dirty;
    row.deleted = deleted;
    return row;
}

// Both ids are strings, so swapped arguments would still compile: the attachment's own id comes
// first, then its item's. With "a1" the path ends in /a1 and the file is named a1.pdf.
JournalAttachmentRow attachment(const QString& localId, const QString& itemLocalId,
                                qint64 updatedAtMs, bool dirty = false) {
    JournalAttachmentRow row;
    row.localId = localId;
    row.itemLocalId = itemLocalId;
    row.localPath = QStringLiteral("/data/journal_attachments/") + localId;
    row.fileName = localId + QStringLiteral(".pdf");
    row.mimeType = QStringLiteral("application/pdf");
    row.updatedAtMs = updatedAtMs;
    row.dirty = dirty;
    return row;
}

// Keeps the order of the rows, so comparing the result with a list checks a query's sort order
// along with its contents.
QStringList localIds(const QList<JournalItemRow>& rows) {
    QStringList out;
    for (const auto& r : rows) {
        out << r.localId;
    }
    return out;
}

QStringList localIds(const QList<JournalAttachmentRow>& rows) {
    QStringList out;
    for (const auto& r : rows) {
        out << r.localId;
    }
    return out;
}

}  // namespace

TEST(JournalRows, TicketDateParsing) {
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    };
    // Reals are cut toward zero, so -12.9 gives -12 where rounding down would give -13. Text is
    // trimmed and must then be a whole number: "  1700 " passes, "12.5" does not. The typed null
    // and the bool need their own refusal, since QVariant would convert them to 0 and 1.
    const std::vector<Case> cases = {
        {"integer", QVariant(qint64(1710400000000)), 1710400000000},
        {"int", QVariant(42), 42},
        {"real truncated", QVariant(12.9), 12},
        {"negative real truncated", QVariant(-12.9), -12},
        {"text with blanks", QVariant(QStringLiteral("  1700 ")), 1700},
        {"text with a fraction", QVariant(QStringLiteral("12.5")), std::nullopt},
        {"text not a number", QVariant(QStringLiteral("soon")), std::nullopt},
        {"empty text", QVariant(QStringLiteral("")), std::nullopt},
        {"null", QVariant(QMetaType::fromType<qint64>()), std::nullopt},
        {"absent", QVariant(), std::nullopt},
        {"bool", QVariant(true), std::nullopt},
        {"not finite", QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseJournalTicketDateMs(c.value), c.expected) << c.name;
    }
}

TEST(JournalRows, ItemRowReadsDefaultsForNullColumns) {
    // The body and updatedAtMs keys are left out while title and deleted are typed nulls, so both
    // ways of having no value must lead to the defaults. dirty is the text "1", which QVariant
    // would readily convert to a number.
    const QVariantMap map{
        {"localId", "j1"},
        {"kind", "ticket"},
        {"serverId", QVariant(QMetaType::fromType<QString>())},
        {"title", QVariant(QMetaType::fromType<QString>())},
        {"checklistJson", QVariant(QMetaType::fromType<QString>())},
        {"ticketCategory", QVariant(QMetaType::fromType<QString>())},
        {"ticketDateMs", QStringLiteral(" 99 ")},
        {"deleted", QVariant(QMetaType::fromType<qint64>())},
        {"dirty", QStringLiteral("1")},
    };
    const JournalItemRow row = JournalItemRow::fromMap(map);
    EXPECT_EQ(row.localId, QStringLiteral("j1"));
    EXPECT_FALSE(row.serverId.has_value());
    EXPECT_EQ(row.title, QString());
    EXPECT_EQ(row.body, QString());
    EXPECT_EQ(row.checklistJson, QStringLiteral("[]"));
    EXPECT_EQ(row.ticketCategory, QStringLiteral("other"));
    EXPECT_EQ(row.ticketDateMs, 99);
    EXPECT_EQ(row.updatedAtMs, 0);
    EXPECT_FALSE(row.deleted);
    EXPECT_FALSE(row.dirty);  // only the integer 1 counts
}

TEST(JournalRows, RequiredTextColumnsAreChecked) {
    const QVariantMap goodItem{{"localId", "j1"}, {"kind", "note"}};
    const QVariantMap goodAttachment{{"localId", "a1"}, {"itemLocalId", "j1"}, {"localPath", "/p"}};
    EXPECT_NO_THROW(JournalItemRow::fromMap(goodItem));
    EXPECT_NO_THROW(JournalAttachmentRow::fromMap(goodAttachment));
    for (const char* key : {"localId", "kind"}) {
        // One value is null, the other a number that QVariant could turn into the text "5". Both
        // must be refused, which makes four throws over the two keys.
        for (const QVariant& bad : {QVariant(), QVariant(5)}) {
            QVariantMap map = goodItem;
            map.insert(QString::fromLatin1(key), bad);
            EXPECT_THROW(JournalItemRow::fromMap(map), JournalRowError) << key;
        }
    }
    for (const char* key : {"localId", "itemLocalId", "localPath"}) {
        QVariantMap map = goodAttachment;
        map.remove(QString::fromLatin1(key));
        EXPECT_THROW(JournalAttachmentRow::fromMap(map), JournalRowError) << key;
    }
    const JournalAttachmentRow a = JournalAttachmentRow::fromMap(goodAttachment);
    EXPECT_EQ(a.fileName, QString());
    EXPECT_EQ(a.mimeType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(a.updatedAtMs, 0);
    EXPECT_FALSE(a.dirty);
}

TEST(JournalRows, MapsHaveTheirColumnsAndRoundTrip) {
    JournalItemRow row = item(QStringLiteral("j1"), 5, true, true);
    row.serverId = QStringLiteral("s1");
    row.ticketDateMs = 77;
    const QVariantMap map = row.toMap();
    // QVariantMap returns its keys sorted, so the expected names are alphabetical and say nothing
    // of the order of the table's columns. A new column has to be added here in its sorted place.
    EXPECT_EQ(map.keys(),
              (QStringList{"body", "checklistJson", "deleted", "dirty", "kind", "localId",
                           "serverId", "ticketCategory", "ticketDateMs", "title", "updatedAtMs"}));
    // The flags are written as the integer 1 because that is what fromMap takes as true; the text
    // "1" reads as false.
    EXPECT_EQ(map.value("dirty"), QVariant(1));
    EXPECT_EQ(map.value("deleted"), QVariant(1));
    EXPECT_EQ(JournalItemRow::fromMap(map), row);

    const JournalAttachmentRow a = attachment(QStringLiteral("a1"), QStringLiteral("j1"), 3, true);
    // The helper fills seven fields and leaves one unset, yet the map has eight entries: an unset
    // value still gets its key.
    EXPECT_EQ(a.toMap().size(), 8);
    EXPECT_EQ(JournalAttachmentRow::fromMap(a.toMap()), a);
}

TEST_F(LocalDbTest, JournalItemsRoundTripThroughTheDatabase) {
    auto db = openDb();
    JournalItemRow ticket = item(QStringLiteral("t1"), 300, true);
    ticket.kind = QStringLiteral("ticket");
    ticket.serverId = QStringLiteral("srv-1");
    ticket.body = QStringLiteral("Seat 12A");
    ticket.checklistJson = QStringLiteral("[{\"id\":\"e1\",\"text\":\"x\",\"checked\":true}]");
    ticket.ticketCategory = QStringLiteral("flight");
    ticket.ticketDateMs = 1'710'400'000'000;
    JournalItemRow blank;  // every text left null
    blank.localId = QStringLiteral("b1");
    blank.kind = QStringLiteral("note");
    blank.updatedAtMs = 100;
    // The saving order differs from the order of the times (300, 200, 100, 400). "gone" is the
    // newest row, yet it must be left out of the newest-first list and still appear in the dirty
    // one.
    for (const auto& row : {ticket, item("n1", 200), blank, item("gone", 400, true, true)}) {
        ASSERT_TRUE(wait(db->saveJournalItem(row))) << row.localId.toStdString();
    }

    const auto loaded = wait(db->loadJournalItem(QStringLiteral("t1")));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, ticket);
    EXPECT_EQ(wait(db->loadJournalItem(QStringLiteral("b1")))->title, QStringLiteral(""));
    // Loading by id still returns a deleted row, unlike the list, so a caller has to look at the
    // flag.
    EXPECT_TRUE(wait(db->loadJournalItem(QStringLiteral("gone")))->deleted);
    EXPECT_FALSE(wait(db->loadJournalItem(QStringLiteral("none"))).has_value());

    // Not deleted, newest first.
    EXPECT_EQ(localIds(wait(db->loadJournalItems())), (QStringList{"t1", "n1", "b1"}));
    // Dirty, deleted included, in table order.
    EXPECT_EQ(localIds(wait(db->loadDirtyJournalItems())), (QStringList{"t1", "gone"}));

    // Saving again replaces the row.
    ticket.ticketDateMs.reset();
    // With the date reset and the flag cleared, the second save must overwrite stored values. A
    // merge that kept the old date would fail the comparison below.
    ticket.dirty = false;
    ASSERT_TRUE(wait(db->saveJournalItem(ticket)));
    EXPECT_EQ(*wait(db->loadJournalItem(QStringLiteral("t1"))), ticket);
    EXPECT_EQ(localIds(wait(db->loadDirtyJournalItems())), (QStringList{"gone"}));
}

TEST_F(LocalDbTest, JournalAttachmentsByItemAndDirtiness) {
    auto db = openDb();
    // Times 10, 30 and 20 make newest first (a2, a3, a1) differ from the saving order (a1, a2,
    // a3), which the dirty list follows.
    ASSERT_TRUE(wait(db->saveJournalAttachment(attachment("a1", "j1", 10, true))));
    ASSERT_TRUE(wait(db->saveJournalAttachment(attachment("a2", "j2", 30))));
    ASSERT_TRUE(wait(db->saveJournalAttachment(attachment("a3", "j1", 20, true))));

    EXPECT_EQ(localIds(wait(db->loadAllJournalAttachments())), (QStringList{"a2", "a3", "a1"}));
    EXPECT_EQ(localIds(wait(db->loadJournalAttachments("j1"))), (QStringList{"a3", "a1"}));
    EXPECT_EQ(localIds(wait(db->loadDirtyJournalAttachments())), (QStringList{"a1", "a3"}));
    EXPECT_EQ(wait(db->loadAllJournalAttachments()).last(), attachment("a1", "j1", 10, true));
}

TEST_F(LocalDbTest, OneUnreadableJournalRowDoesNotHideTheOthers) {
    auto db = openDb();
    ASSERT_TRUE(wait(db->saveJournalItem(item("j1", 1))));
    // A second connection writes what saveJournalItem would not, as SQLite keeps a blob as a blob
    // even in a text column. Row j2 has the later time, so a newest-first loader meets it first
    // and must carry on to j1.
    RawDb raw(dbPath());
    // A kind stored as bytes, not text.
    raw.exec(
        QStringLiteral("INSERT INTO journal_items (localId, kind, updatedAtMs) "
                       "VALUES ('j2', X'6E6F7465', 2)"));
    LogCapture log;
    EXPECT_EQ(localIds(wait(db->loadJournalItems())), (QStringList{"j1"}));
    EXPECT_TRUE(log.contains(QStringLiteral("LocalDb loadJournalItems failed: skipped 1 rows")));
}

TEST_F(LocalDbTest, JournalProfileIsEmptyUntilSaved) {
    auto db = openDb();
    // An empty table still yields a row with default values, not an empty optional.
    const auto empty = wait(db->loadJournalProfile());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, JournalProfileRow{});
    const JournalProfileRow saved{QStringLiteral("+36 30 123 4567"), QStringLiteral("Fő utca 1."),
                                  1234, true};
    ASSERT_TRUE(wait(db->saveJournalProfile(saved)));
    EXPECT_EQ(wait(db->loadJournalProfile()), saved);
    ASSERT_TRUE(wait(db->saveJournalProfile({QString(), QString(), 5, false})));
    EXPECT_EQ(wait(db->loadJournalProfile()), (JournalProfileRow{"", "", 5, false}));
    RawDb raw(dbPath());
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM journal_profile")).toInt(), 1);
}

TEST_F(LocalDbTest, JournalSyncMetaValues) {
    auto db = openDb();
    EXPECT_FALSE(wait(db->journalSyncMeta("journal_last_sync_ms")).has_value());
    ASSERT_TRUE(wait(db->setJournalSyncMeta("journal_last_sync_ms", "1700000000000")));
    ASSERT_TRUE(wait(db->setJournalSyncMeta("journal_last_sync_ms", "1700000000001")));
    EXPECT_EQ(wait(db->journalSyncMeta("journal_last_sync_ms")), QStringLiteral("1700000000001"));
}

TEST_F(LocalDbTest, PreUpdateReleaseKeepsTheRunningVersion) {
    auto db = openDb();
    EXPECT_FALSE(wait(db->loadPreUpdateRelease("windows")).has_value());
    ASSERT_TRUE(wait(db->savePreUpdateRelease(10603, "v1.6.3-260708", "windows")));
    const auto row = wait(db->loadPreUpdateRelease("windows"));
    ASSERT_TRUE(row.has_value());
    // The version is not passed as an argument of its own, so it is worked out from those that
    // were. savedAtMs can be compared exactly because the test clock stands still between the save
    // and this line.
    EXPECT_EQ(*row, (QJsonObject{{"platform", "windows"},
                                 {"version", "1.6.3"},
                                 {"buildNumber", 10603},
                                 {"label", "v1.6.3-260708"},
                                 {"savedAtMs", nowMs()}}));

    RawDb raw(dbPath());
    // SQLite lets text into a number column when it cannot convert it, so the row exists but has
    // no usable build number. It must read as no release, with a log line, not as build 0.
    raw.exec(QStringLiteral("UPDATE app_update_previous SET buildNumber = 'many'"));
    LogCapture log;
    EXPECT_FALSE(wait(db->loadPreUpdateRelease("windows")).has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("LocalDb loadPreUpdateRelease failed: ")));
}

TEST_F(LocalDbTest, PetHealthCacheStoresAnyJsonValue) {
    auto db = openDb();
    // QJsonDocument holds just an object or an array at its top level, so the bare number, string,
    // bool and null are the harder cases for the cache.
    const std::vector<QJsonValue> values = {
        QJsonObject{{"weight", 4.2}, {"name", "Cirmi"}},
        QJsonArray{1, "two", QJsonValue::Null},
        QJsonValue(3),
        QJsonValue(QStringLiteral("text")),
        QJsonValue(true),
        QJsonValue(QJsonValue::Null),
    };
    for (const QJsonValue& value : values) {
        // Moving the clock before each save gives the passes different times, so the updatedAtMs
        // check shows that overwriting the key also renews its time.
        m_clock.advance(1);
        ASSERT_TRUE(wait(db->saveKelvixCache("status", value)));
        const auto entry = wait(db->loadKelvixCache("status"));
        // A cached JSON null has a value here, which tells it apart from a key with no entry.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->json, value);
        EXPECT_EQ(entry->updatedAtMs, nowMs());
    }
    EXPECT_FALSE(wait(db->loadKelvixCache("other")).has_value());
    ASSERT_TRUE(wait(db->clearKelvixCache()));
    EXPECT_FALSE(wait(db->loadKelvixCache("status")).has_value());
}
