// What the journal's screens show and do, as tables: note card texts and
// colours, columns, ticket groups, the date picker's range and a dismissed
// time, attachment kinds and where a tap leads, the names of the copies
// handed to other applications, and when a right click opens an item's menu.

#include "core/prefs/window_prefs.h"
#include "screens/journal/journal_card_rules.h"
#include "screens/journal/journal_share_to_chat_screen.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_share_copies.h"
#include "services/upload/upload_video_prepare.h"
#include "widgets/journal/journal_attachment_viewer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds hand-made journal items and attachments to the rule functions behind the journal's screens
// and compares the answers with written-out values. The small builders fill a few fields and leave
// the rest at their defaults, so a case shows just what its rule looks at. Tables of cases are
// walked in a loop, with the failing case's input printed. Two tests also write real files to a
// temporary folder, because the answer depends on what is on disk. The upload temp folder and the
// preloaded layout preference outlive a test, so the tests that set them hand back a neutral value
// at the end.
JournalItem note(const QString& title, const QString& body) {
    JournalItem item;
    item.kind = JournalKind::note;
    item.title = title;
    item.body = body;
    return item;
}

// The id doubles as a label, so an expected order reads as a list of names. No date means an
// undated ticket; the update time matters in the grouping test only for those.
JournalItem ticket(const QString& id, std::optional<qint64> date, qint64 updated = 0) {
    JournalItem item;
    item.localId = id;
    item.kind = JournalKind::ticket;
    item.ticketDateMs = date;
    item.updatedAtMs = updated;
    return item;
}

JournalAttachment attachment(const QString& id, const QString& name, const QString& mime,
                             const QString& path = {}) {
    JournalAttachment a;
    a.localId = id;
    a.fileName = name;
    a.mimeType = mime;
    a.localPath = path;
    return a;
}

// Keeps the order, so one comparison with a list of ids catches a missing, extra or misplaced
// item.
QStringList ids(const QList<JournalItem>& items) {
    QStringList out;
    for (const JournalItem& item : items) out << item.localId;
    return out;
}

}  // namespace

TEST(JournalCardRules, NoteCardTitleAndSubtitle) {
    // Sixty characters are over the limit for a title taken from the body and are cut to 45 plus
    // an ellipsis. The 48 characters of the last case stay whole, so the limit and the cut length
    // are different numbers.
    const QString sixty(60, QLatin1Char('x'));
    struct Case {
        QString title, body, cardTitle, cardSubtitle;
    };
    // A title wins and is trimmed; the body is then trimmed only at its ends, so "pack socks \n
    // and tea" keeps its inner spaces. Without a title the body's first line moves up, and the
    // rest loses its blank lines and the spaces around each line: "  second  \n third" becomes
    // "second\nthird". A body that merely repeats the title gives no subtitle.
    const Case cases[] = {
        {"", "", "Untitled", ""},
        {"  Shopping  ", "", "Shopping", ""},
        {"Same", "  Same \n", "Same", ""},
        {"Trip", " pack socks \n and tea", "Trip", "pack socks \n and tea"},
        {"", "first line\n\n  second  \n third", "first line", "second\nthird"},
        {"", "only one line  ", "only one line", ""},
        {"", sixty + "\nrest\n\n more", QString(45, QLatin1Char('x')) + "\u2026", "rest\nmore"},
        {"", QString(48, QLatin1Char('y')), QString(48, QLatin1Char('y')), ""},
    };
    for (const Case& c : cases) {
        const JournalItem item = note(c.title, c.body);
        // The fallback wording is passed in by the caller. It appears only in the first case,
        // where title and body are both empty.
        EXPECT_EQ(journalNoteCardTitle(item, "Untitled"), c.cardTitle) << c.body.toStdString();
        EXPECT_EQ(journalNoteCardSubtitle(item), c.cardSubtitle) << c.body.toStdString();
    }
}

TEST(JournalCardRules, PastelsAreStableAndFromTheFive) {
    // The values include the alpha byte, as QColor::rgba() does, so a half-transparent pastel
    // would not match.
    const QList<QRgb> pastels{0xFFFDEAF2, 0xFFEDE9FF, 0xFFE8F2FE, 0xFFE6F7F2, 0xFFFFF3E0};
    QSet<QRgb> seen;
    for (int i = 0; i < 40; ++i) {
        const QString title = QStringLiteral("Note %1").arg(i);
        const QColor colour = journalNoteCardColor(title);
        EXPECT_TRUE(pastels.contains(colour.rgba()));
        EXPECT_EQ(journalNoteCardColor(title), colour);
        seen.insert(colour.rgba());
    }
    // At least three different colours must turn up among forty titles. A function that returned
    // one constant pastel would pass the checks in the loop but fail here.
    EXPECT_GT(seen.size(), 2);
}

TEST(JournalCardRules, ThreeColumnsFrom720WindowPixels) {
    EXPECT_EQ(journalNoteColumns(0), 2);
    EXPECT_EQ(journalNoteColumns(719), 2);
    // Just under the limit still means two columns; rounding 719.9 to 720 before comparing would
    // give three.
    EXPECT_EQ(journalNoteColumns(719.9), 2);
    EXPECT_EQ(journalNoteColumns(720), 3);
    EXPECT_EQ(journalNoteColumns(1600), 3);
}

TEST(JournalCardRules, TicketGroupsAndOrder) {
    const qint64 now = 1'000'000;
    // The input order matches neither expected list, so a grouping that kept the order it was
    // given would fail.
    const QList<JournalItem> tickets{
        ticket("undated-old", std::nullopt, 10),
        ticket("later", now + 500),
        ticket("now", now),
        ticket("undated-new", std::nullopt, 20),
        ticket("past-long", now - 900),
        ticket("past-recent", now - 1),
    };
    const JournalTicketGroups groups = groupJournalTickets(tickets, now);
    // A ticket dated exactly now still counts as upcoming. Dated tickets come first, soonest at
    // the top, then the undated ones by latest update: 20 before 10.
    EXPECT_EQ(ids(groups.upcoming), (QStringList{"now", "later", "undated-new", "undated-old"}));
    // Past tickets run the other way, the most recent first: now - 1 before now - 900.
    EXPECT_EQ(ids(groups.past), (QStringList{"past-recent", "past-long"}));
}

TEST(JournalCardRules, ChecklistProgress) {
    JournalItem list;
    list.kind = JournalKind::checklist;
    // The last value of an entry is its ticked state. Milk and eggs are ticked, which gives 2 of
    // 5.
    list.checklistItems = {{"a", "milk", true},
                           {"b", "tea", false},
                           {"c", "eggs", true},
                           {"d", "oats", false},
                           {"e", "jam", false}};
    EXPECT_EQ(journalChecklistProgress(list), "2 / 5");
}

TEST(JournalCardRules, DatePickerRangeAndTimes) {
    // Seen from December 2026, the range opens on 1 January of the year before and closes on 1
    // January five years ahead.
    const JournalDateRange range = journalTicketPickerRange(QDate(2026, 12, 17));
    EXPECT_EQ(range.first, QDate(2025, 1, 1));
    EXPECT_EQ(range.last, QDate(2031, 1, 1));
    // A date stored long ago still opens the picker, on its first day.
    EXPECT_EQ(journalTicketPickerStart(QDate(2019, 5, 5), range), QDate(2025, 1, 1));
    EXPECT_EQ(journalTicketPickerStart(QDate(2035, 5, 5), range), QDate(2031, 1, 1));
    EXPECT_EQ(journalTicketPickerStart(QDate(2027, 3, 4), range), QDate(2027, 3, 4));

    // The same named zone is used to make the time and to read it back, so the result does not
    // depend on the machine's own zone.
    const QTimeZone zone("Europe/Budapest");
    // An hour of -1 stands for a dismissed time picker: the chosen day is kept and the time
    // becomes midnight in the given zone.
    const qint64 dismissed = journalTicketDateMs(QDate(2027, 3, 4), -1, 0, zone);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dismissed, zone),
              QDateTime(QDate(2027, 3, 4), QTime(0, 0), zone));
    const qint64 chosen = journalTicketDateMs(QDate(2027, 3, 4), 18, 45, zone);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(chosen, zone),
              QDateTime(QDate(2027, 3, 4), QTime(18, 45), zone));
}

TEST(JournalAttachmentRules, KindsByTypeThenName) {
    struct Case {
        const char* name;
        const char* mime;
        bool image, pdf;
    };
    // The type and the name's last extension each count, whatever the extension's case.
    // "a.pdf.txt" is therefore no PDF, while "boarding.pdf" sent as image/png is both a picture
    // and a PDF, so code that must pick one needs an order of its own.
    const Case cases[] = {
        {"SCAN.PDF", "application/octet-stream", false, true},
        {"photo.HEIC", "application/octet-stream", true, false},
        {"a.pdf.txt", "application/octet-stream", false, false},
        {"boarding.pdf", "image/png", true, true},
        {"pass", "application/pdf", false, true},
        {"x.JPEG", "", true, false},
        {"x.webp", "", true, false},
        {"notes.docx", "application/vnd.openxmlformats", false, false},
    };
    for (const Case& c : cases) {
        const JournalAttachment a = attachment("id", c.name, c.mime);
        EXPECT_EQ(journalAttachmentIsImage(a), c.image) << c.name;
        EXPECT_EQ(journalAttachmentIsPdf(a), c.pdf) << c.name;
    }
}

TEST(JournalAttachmentRules, ATapOpensTheTicketsPicturesThePdfPageOrTheSystem) {
    QTemporaryDir dir;
    // The stored file has no extension, so its kind has to come from the attachment's name and
    // type. Of the six paths below, only this one exists on disk.
    const QString pdfPath = dir.filePath("b");
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4");
    pdf.close();
    const QList<JournalAttachment> list{
        attachment("A", "a.jpg", "image/jpeg", dir.filePath("a")),
        attachment("B", "b.pdf", "application/pdf", pdfPath),
        attachment("C", "c.png", "image/png", dir.filePath("c")),
        attachment("D", "d.heic", "image/heic", dir.filePath("d")),
        attachment("E", "e.docx", "application/octet-stream", dir.filePath("e")),
        attachment("F", "gone.pdf", "application/pdf", dir.filePath("gone")),
    };
    // The gallery gathers the pictures A, C and D in list order and leaves out the rest. C is at
    // position 2 of the list but at index 1 of the gallery, and the viewer needs the latter.
    const JournalAttachmentOpenPlan gallery = planJournalAttachmentOpen(list, list[2]);
    ASSERT_EQ(gallery.kind, JournalAttachmentOpenPlan::Kind::gallery);
    ASSERT_EQ(gallery.gallery.size(), 3);
    EXPECT_EQ(gallery.index, 1);
    EXPECT_EQ(*gallery.gallery[0].localPath, dir.filePath("a"));
    EXPECT_EQ(*gallery.gallery[2].media.name, "d.heic");
    EXPECT_TRUE(gallery.gallery[1].messageId.isEmpty());

    const JournalAttachmentOpenPlan page = planJournalAttachmentOpen(list, list[1]);
    EXPECT_EQ(page.kind, JournalAttachmentOpenPlan::Kind::pdf);
    EXPECT_EQ(page.path, pdfPath);
    // A PDF whose file is not on disk leads nowhere. The pictures above are planned without their
    // files existing.
    EXPECT_EQ(planJournalAttachmentOpen(list, list[5]).kind,
              JournalAttachmentOpenPlan::Kind::nothing);
    const JournalAttachmentOpenPlan other = planJournalAttachmentOpen(list, list[4]);
    EXPECT_EQ(other.kind, JournalAttachmentOpenPlan::Kind::system);
    EXPECT_EQ(other.fileName, "e.docx");
}

TEST(JournalAttachmentRules, CopiesForOtherAppsAreNamedAndStayInTheirFolder) {
    struct Case {
        const char* name;
        const char* mime;
        const char* expected;
    };
    // Slashes, backslashes and colons become underscores and leading dots go, so
    // "../../etc/passwd" ends as "_.._etc_passwd". A name with nothing left becomes "attachment".
    // A missing extension is taken from the type where it gives one: "pass" becomes "pass.pdf",
    // while "." without a type stays "attachment".
    const Case cases[] = {
        {"boarding pass.pdf", "application/pdf", "boarding pass.pdf"},
        {"pass", "application/pdf", "pass.pdf"},
        {"../../etc/passwd", "text/plain", "_.._etc_passwd"},
        {"..", "image/jpeg", "attachment.jpg"},
        {".", "", "attachment"},
        {".hidden.png", "image/png", "hidden.png"},
        {"a\\b:c.jpg", "image/jpeg", "a_b_c.jpg"},
        {"", "image/png", "attachment.png"},
    };
    for (const Case& c : cases) {
        const QString name = journalShareFileName(c.name, c.mime);
        EXPECT_EQ(name, c.expected) << c.name;
        // A slash left in the name would make the joined path point into another folder.
        EXPECT_FALSE(name.contains('/')) << c.name;
    }
}

TEST(JournalAttachmentRules, TheShareCopyHasTheAttachmentsNameAndBytes) {
    QTemporaryDir dir;
    setUploadTempFolder(dir.filePath("tmp"));
    // The stored name shares nothing with the shown one, so the copy's name can come only from the
    // name and type passed along.
    const QString stored = dir.filePath("AAAAAAAAAAAAAAAAAAAAAA==");
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ticket bytes");
    file.close();
    const QString copy = makeJournalShareCopy(stored, "Ferry/Booking", "application/pdf");
    EXPECT_EQ(QFileInfo(copy).fileName(), "Ferry_Booking.pdf");
    QFile read(copy);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "ticket bytes");
    // The slash at the end matters: without it a neighbouring folder whose name starts with "tmp"
    // would match too.
    EXPECT_TRUE(copy.startsWith(dir.filePath("tmp") + "/"));
    // A missing source is reported by an exception, not by an empty path, so callers have to catch
    // it.
    EXPECT_THROW(makeJournalShareCopy(dir.filePath("missing"), "x.pdf", "application/pdf"),
                 std::runtime_error);
    setUploadTempFolder({});
}

TEST(JournalAttachmentRules, ChatMessageTypeOfAnAttachment) {
    EXPECT_EQ(journalShareMessageType("video/mp4"), "video");
    EXPECT_EQ(journalShareMessageType("application/pdf"), "document");
    EXPECT_EQ(journalShareMessageType("image/heic"), "image");
    // An attachment without a type is sent as an image, not as a document.
    EXPECT_EQ(journalShareMessageType(""), "image");
}

TEST(JournalCardRules, ARightClickOpensTheMenuInEveryLayoutOfTheDesktop) {
    const struct {
        AppLayoutPreference preference;
        bool menu;
    } cases[] = {
        {AppLayoutPreference::automatic, true},
        {AppLayoutPreference::mobile, true},
        {AppLayoutPreference::desktop, true},
    };
    for (const auto& c : cases) {
        // Set before the container is made, and each round makes a new one, so no state from the
        // previous preference is carried over.
        setPreloadedAppLayoutPreference(c.preference);
        ProviderContainer container;
        EXPECT_EQ(notesDesktopMenu(&container), c.menu) << int(c.preference);
    }
    setPreloadedAppLayoutPreference(AppLayoutPreference::automatic);
    // Nothing to read the preference from: the menu still opens.
    EXPECT_TRUE(notesDesktopMenu(nullptr));
}
