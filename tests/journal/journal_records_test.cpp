// The journal's records: row conversions, copies, the view state's list
// operations, the share text and the local ids.

#include "models/journal_models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

JournalItem item(const QString& id, qint64 updatedAtMs, JournalKind kind = JournalKind::note) {
    JournalItem i;
    i.localId = id;
    i.kind = kind;
    i.updatedAtMs = updatedAtMs;
    return i;
}

QStringList ids(const QList<JournalItem>& items) {
    QStringList out;
    for (const JournalItem& i : items) out << i.localId;
    return out;
}

}  // namespace

TEST(JournalRecords, RowFlagsAndDatesReadAsStored) {
    // Both flags are stored as null here, and the loop checks that null reads as false for each
    // form of date.
    QVariantMap map{
        {"localId", "a"}, {"kind", "ticket"}, {"deleted", QVariant()}, {"dirty", QVariant()}};
    const struct {
        QVariant stored;
        std::optional<qint64> read;
    } dates[] = {
        {QStringLiteral("  1700000000000 "), 1700000000000LL},
        {QStringLiteral("12.5"), std::nullopt},
        {12.9, 12},
        {QVariant(), std::nullopt},
        {qint64(42), 42},
    };
    // Text is trimmed and has to be a whole number, so "12.5" gives no date, while a stored
    // floating-point 12.9 is cut to 12. Null gives no date, not 0, which would be a real moment in
    // 1970.
    for (const auto& c : dates) {
        map["ticketDateMs"] = c.stored;
        const JournalItemRow row = JournalItemRow::fromMap(map);
        EXPECT_EQ(row.ticketDateMs, c.read) << c.stored.toString().toStdString();
        EXPECT_FALSE(row.deleted);
        EXPECT_FALSE(row.dirty);
    }
}

TEST(JournalRecords, KindsAndCategoriesByName) {
    EXPECT_EQ(journalKindFromString("checklist"), JournalKind::checklist);
    EXPECT_EQ(journalKindFromString("ticket"), JournalKind::ticket);
    // Names are matched with their case, so "Ticket" is unknown and falls back to note, as an
    // empty name does. An unknown category falls back to other in the same way.
    EXPECT_EQ(journalKindFromString("Ticket"), JournalKind::note);
    EXPECT_EQ(journalKindFromString(QString()), JournalKind::note);
    EXPECT_EQ(ticketCategoryFromString("ferry"), TicketCategory::ferry);
    EXPECT_EQ(ticketCategoryFromString("bus"), TicketCategory::other);
    for (JournalKind k : {JournalKind::note, JournalKind::checklist, JournalKind::ticket})
        EXPECT_EQ(journalKindFromString(journalKindName(k)), k);
}

TEST(JournalRecords, CopyWithClearingTheDateWinsAndKeepsTheKey) {
    JournalItem ticket = item("t", 1, JournalKind::ticket);
    ticket.serverId = "s1";
    ticket.ticketDateMs = 10;
    // The new date and the clearing flag are given together on purpose: the flag wins over the 20,
    // and the earlier 10 does not survive either. Fields that are not named, such as the server id
    // and the kind, come over from the source.
    const JournalItem copy =
        ticket.copyWith({.title = "Flight", .ticketDateMs = 20, .clearTicketDate = true});
    EXPECT_FALSE(copy.ticketDateMs.has_value());
    EXPECT_EQ(copy.title, "Flight");
    EXPECT_EQ(copy.serverId, ticket.serverId);
    EXPECT_EQ(copy.kind, JournalKind::ticket);
    EXPECT_EQ(ticket.copyWith({.ticketDateMs = 20}).ticketDateMs, 20);
}

// upsertItem and removeItem return a new view and leave the old one as it was, so each check below
// starts again from b, a. An item keeps its place even with a newer stamp: "a" goes from 20 to 99
// and still stands second.
TEST(JournalRecords, UpsertReplacesInPlaceAppendsNewAndDropsDeleted) {
    JournalViewState view{{}, {item("b", 30), item("a", 20)}};
    JournalItem changed = item("a", 99);
    changed.title = "changed";
    EXPECT_EQ(ids(view.upsertItem(changed).items), (QStringList{"b", "a"}));
    EXPECT_EQ(view.upsertItem(changed).items.at(1).title, "changed");
    EXPECT_EQ(ids(view.upsertItem(item("c", 1)).items), (QStringList{"b", "a", "c"}));
    // A deleted item passed to upsertItem takes its entry out of the list instead of replacing it.
    JournalItem gone = item("b", 40);
    gone.deleted = true;
    EXPECT_EQ(ids(view.upsertItem(gone).items), (QStringList{"a"}));
    // Removing an id that is not in the list changes nothing.
    EXPECT_EQ(ids(view.removeItem("zzz").items), (QStringList{"b", "a"}));
}

TEST(JournalRecords, ItemsOfKindNewestFirst) {
    // The stored order has n1 (5) before n2 (9), so the expected n2, n1 can come only from sorting
    // by stamp.
    JournalViewState view{{},
                          {item("n1", 5), item("t1", 7, JournalKind::ticket), item("n2", 9),
                           item("c1", 1, JournalKind::checklist)}};
    EXPECT_EQ(ids(view.itemsOfKind(JournalKind::note)), (QStringList{"n2", "n1"}));
    EXPECT_EQ(ids(view.itemsOfKind(JournalKind::ticket)), (QStringList{"t1"}));
}

TEST(JournalRecords, ShareText) {
    const QTimeZone utc(QByteArrayLiteral("UTC"));
    // With neither title nor date the text is the category line alone, without blank lines in
    // front of it.
    JournalItem bareTicket = item("t", 1, JournalKind::ticket);
    JournalItem checklist = item("c", 1, JournalKind::checklist);
    checklist.title = "Packing";
    checklist.checklistItems = {{"1", "Passport", true}, {"2", "Charger", false}};
    // The text of a checklist is built from its title and entries, so this body must not turn up
    // in it.
    checklist.body = "not shown";
    JournalItem ticket = item("t2", 1, JournalKind::ticket);
    // Blanks are trimmed at the ends of the finished text and not from the title itself. The two
    // in front go because they open the text, and the two behind stay because the category line
    // follows them.
    ticket.title = "  Split  ";
    ticket.ticketCategory = TicketCategory::ferry;
    ticket.ticketDateMs = QDateTime(QDate(2026, 3, 14), QTime(7, 5), Qt::UTC).toMSecsSinceEpoch();
    ticket.attachments = {JournalAttachment{.fileName = "a.pdf"},
                          JournalAttachment{.fileName = "b.png"}};
    JournalItem note = item("n", 1);
    note.body = "\n  hello  \n";
    const struct {
        JournalItem item;
        const char* text;
    } cases[] = {
        {bareTicket, "Category: other"},
        {checklist, "Packing\n\n☑ Passport\n☐ Charger"},
        {ticket, "Split  \n\nCategory: ferry\nWhen: 2026-03-14 07:05\nAttachments: a.pdf, b.png"},
        {note, "hello"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.item.shareText(utc), QString::fromUtf8(c.text));
}

TEST(JournalRecords, ProfileOfBlanksIsEmpty) {
    // Only the two texts decide whether a profile is empty: the stamp 5 and the dirty flag do not
    // make it filled, and whitespace does not count as text.
    EXPECT_TRUE((JournalProfile{"  ", "\t", 5, true}).isEmpty());
    EXPECT_FALSE((JournalProfile{"", " x", 0, false}).isEmpty());
}

// Sixteen bytes make 22 base64 characters and two padding signs, 24 in all. Attachment copies are
// named by their local id, so the shape check also keeps path parts out of file names.
TEST(JournalRecords, LocalIdsAreUrlSafeSixteenBytesAndOnlyThatShapeIsTaken) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newJournalLocalId();
        EXPECT_EQ(id.size(), 24);
        EXPECT_TRUE(id.endsWith("=="));
        EXPECT_TRUE(isJournalLocalId(id)) << id.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
    // Besides the paths there are three near misses: a slash after a full id, a slash inside it,
    // which the URL-safe alphabet does not have, and one ending in "B==". The 22 characters hold
    // 132 bits for 128, so the last four must be zero; B is 000001 and leaves one set.
    for (const char* hostile : {"../../etc/passwd", "", "AAAAAAAAAAAAAAAAAAAAAA==/", "..",
                                "AAAAAAAAAAAAAAAAAAAAAB==", "AAAAAAAAAAAAAAAAAAAA/A=="})
        EXPECT_FALSE(isJournalLocalId(hostile)) << hostile;
}

// An entry needs an id that is a string, while text and checked may be missing. In the last row
// the number 1 and the bare "x" are skipped and "ok" stays, which gives 1. JSON that is not a list
// gives no entries.
TEST(JournalRecords, ChecklistOfTheWrongShapeIsEmptyNotAFailure) {
    const struct {
        const char* json;
        int entries;
    } cases[] = {
        {"[]", 0},
        {R"([{"id":"a","text":"x","checked":true},{"id":"b"}])", 2},
        {R"({"id":"a"})", 0},
        {R"("text")", 0},
        {"not json", 0},
        {R"([{"id":1},"x",{"id":"ok"}])", 1},
    };
    for (const auto& c : cases) {
        JournalItemRow row;
        row.localId = "x";
        row.kind = "checklist";
        row.checklistJson = c.json;
        EXPECT_EQ(JournalItem::fromRow(row).checklistItems.size(), c.entries) << c.json;
    }
    const QList<JournalChecklistEntry> read = journalChecklistFromText(R"([{"id":"b"}])");
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].text, "");
    EXPECT_FALSE(read[0].checked);
    // All three keys are written even though the source had the id alone. QJsonObject returns its
    // keys sorted, hence the alphabetical order here.
    EXPECT_EQ(read[0].toJson().keys(), (QStringList{"checked", "id", "text"}));
}

TEST(JournalRecords, ItemRoundTripsThroughItsRow) {
    // The fields set here differ from what an empty record holds, so a conversion that lost one of
    // them would break the equality at the end.
    JournalItem original = item("r", 77, JournalKind::checklist);
    original.serverId = "srv";
    original.title = "T";
    original.checklistItems = {{"e1", "one", false}};
    original.ticketDateMs = 5;
    original.dirty = true;
    EXPECT_EQ(JournalItem::fromRow(JournalItemRow::fromMap(original.toRow().toMap())), original);
}
