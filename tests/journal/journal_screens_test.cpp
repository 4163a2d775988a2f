// The journal's screens in the app's page stack, offscreen, against the dev
// server: the notes screen's sections, cards and groups in two column
// counts, the editors, the ticket preview with picture, PDF, HEIC and
// damaged tiles, and the settings page, checked by what they show.

#include "chat_client_fixture.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_notifier.h"
#include "services/journal/journal_sync_service.h"
#include "widgets/journal/journal_image_reader.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Drives the journal's pages inside the app's page stack and checks them by the object names,
// texts and icons in the window. A fixture test calls start() first, which signs a client in,
// waits for the journal to load and shows the navigator's stack; items are then written through
// the journal notifier and pages are pushed on the navigator. Client, app root and view all work
// on one provider container, so a change made through the notifier shows up in pages that are
// already open. JournalImages stands apart and calls the image readers directly, with no window or
// server.
class JournalScreens : public DevServerViewTest {
protected:
    // Takes things down in the reverse order of start(): the view's pages use the app root and the
    // container, and the app root was built on the client's container. The base class comes last,
    // after everything this fixture added is gone.
    void TearDown() override {
        closeView();
        app.reset();
        client.reset();
        ViewTest::TearDown();
    }
    // Must run before the other helpers, since they go through the client or the view made here.
    // It returns void because the ASSERT macros need that.
    void start(const QString& locale = "en", QSize size = {480, 820}) {
        client = std::make_unique<ChatClient>(dir.path() + "/anna", server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
        auto& service = client->container.read(journalSyncServiceProvider);
        // Waits for the sync to end as well as for the first state: a sync still running could
        // change the journal while the test adds its own items.
        ASSERT_TRUE(waitFor([&] { return journal().state().hasValue() && !service.syncing(); }));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Set before the stack is shown, so that the first page is already built in the wanted
        // language.
        client->container.read(appLocalizationsProvider).setLocale(locale);
        showPageStack(navigator(), size);
    }
    // Switches the language with the pages left open, so it also checks that shown texts follow
    // the change. The pause lets them update before a test reads them.
    void setLocale(const QString& locale) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        settle(100);
    }
    // Looked up in the container on each call, so it works only once start() has built the client.
    JournalNotifier& journal() { return client->container.read(journalProvider); }
    AppNavigator& navigator() { return client->container.read(appNavigatorProvider); }
    // Waits until the stack is still, so that a following click or text lookup doesn't meet a page
    // halfway through its transition.
    void openPage(const AppPage& page) {
        navigator().push(page);
        pageStackStill();
    }
    // Creates an empty item of the kind and then saves the given fields over it. The returned item
    // is the one from before the save: its localId is right for opening pages or attaching files,
    // but its title, body and date are not the saved ones.
    JournalItem make(JournalKind kind, const QString& title, const QString& body = {},
                     std::optional<qint64> date = std::nullopt,
                     TicketCategory category = TicketCategory::other,
                     QList<JournalChecklistEntry> entries = {}) {
        JournalItem item = awaitTask(journal().createItem(kind));
        JournalItem::Changes changes;
        changes.title = title;
        changes.body = body;
        changes.ticketDateMs = date;
        changes.ticketCategory = category;
        changes.checklistItems = entries;
        awaitTask(journal().saveItem(item.copyWith(changes)));
        return item;
    }
    QString file(const QString& name) const { return files.path() + "/" + name; }
    // Writes two pages, which the viewer test later reads as "1 / 2". The dark square gives the
    // first page something visible even at tile size, and painter.end() completes the document
    // before its path is handed out.
    QString pdf(const QString& name) {
        QPdfWriter writer(file(name));
        QPainter painter(&writer);
        painter.setFont(QFont("DejaVu Sans", 28));
        painter.drawText(300, 800, "BOARDING PASS  BUD \u2192 SPU");
        painter.fillRect(300, 1200, 2400, 2400, QColor(0x22, 0x22, 0x22));
        writer.newPage();
        painter.drawText(300, 800, "Page two");
        painter.end();
        return file(name);
    }
    // The format is passed explicitly, so the name may carry any extension or none. The painter is
    // ended before the save, so that the white square is in the image when it is encoded.
    QString picture(const QString& name, const char* format, QColor colour) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.fillRect(40, 40, 120, 120, Qt::white);
        painter.end();
        EXPECT_TRUE(image.save(file(name), format));
        return file(name);
    }
    // Writes the bytes exactly as given under a name that may promise another format. The file is
    // closed when the local QFile goes out of scope, so the caller gets a complete file.
    QString damaged(const QString& name, const QByteArray& bytes) {
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file(name);
    }
    // A real HEIC photo made by libheif's own encoder.
    QString heic(const QString& name) {
        // The encoder reads its source from disk, so a PNG is written first beside the output, for
        // example IMG_0042.HEIC.png for IMG_0042.HEIC.
        const QString png = picture(name + ".png", "PNG", QColor(0x7C, 0x6F, 0xF0));
        const QString program = QStandardPaths::findExecutable("heif-enc");
        // An empty path stands for failure here and below; the caller has to check it before
        // attaching the file.
        if (program.isEmpty()) return {};
        QProcess encoder;
        encoder.start(program, {"-q", "50", "-o", file(name), png});
        // An encoder that fails to start, runs past a minute or exits with an error ends in the
        // same empty path.
        if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0) return {};
        return file(name);
    }
    // The type is declared by the caller and not taken from the bytes, which is how a few stray
    // bytes can be attached as a PDF or a HEIC photo. Note the notifier's argument order: the file
    // name comes before the ticket's id.
    JournalAttachment attach(const JournalItem& ticket, const QString& name, const QString& mime,
                             const QString& path) {
        return awaitTask(journal().addAttachment(name, ticket.localId, mime, path));
    }
    // The visible texts of the items of that name in the window (list rows
    // are in the visual tree only).
    QStringList shownTexts(const QString& objectName) {
        QStringList out;
        // A std::function, because the lambda has to call itself. An item under a hidden parent
        // counts as not visible, so the texts of hidden sections stay out. The result follows the
        // order of the tree, which need not be the order on the screen.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == objectName && at->isVisible())
                out << at->property("text").toString();
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(view->contentItem());
        return out;
    }
    // Reads the page's model property as a plain QObject; the caller casts it to the model class
    // it expects and checks the result.
    QObject* pageModel(const QString& objectName) {
        return item(objectName)->property("model").value<QObject*>();
    }

    // Holds the client's own data. It is declared before the client, so the folder is removed only
    // after the client is gone.
    QTemporaryDir dir;
    // Holds the source files for attachments, kept apart from the client's data folder.
    QTemporaryDir files;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
};

}  // namespace

// Checks the readers on files whose names give little or no hint of the format: good input comes
// back at the asked size, damaged input as a null image.
TEST(JournalImages, PdfPagesHeicAndDamagedFiles) {
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath("doc");
    {
        // The inner scope ends the painter and then the writer, so the PDF is complete on disk
        // before it is read.
        QPdfWriter writer(pdfPath);
        QPainter painter(&writer);
        painter.drawText(100, 100, "one");
        writer.newPage();
        painter.drawText(100, 100, "two");
    }
    // The writer's default A4 page is slightly narrower in shape than 240 by 320, yet the result
    // must have exactly the size asked for.
    const QImage page = renderJournalPdfFirstPage(pdfPath, QSize(240, 320));
    EXPECT_EQ(page.size(), QSize(240, 320));
    QFile broken(dir.filePath("broken"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Has the PDF signature and the start of an object, but no cross-reference table or trailer,
    // so a check of the first bytes alone would not reject it.
    broken.write("%PDF-1.7\n1 0 obj << /Type /Catalog >>\ngarbage");
    broken.close();
    EXPECT_TRUE(renderJournalPdfFirstPage(dir.filePath("broken"), QSize(240, 320)).isNull());

    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::red);
    // The name has no extension, so the format must be given here, and the reader has to find it
    // from the content.
    ASSERT_TRUE(big.save(dir.filePath("photo"), "WEBP"));
    EXPECT_EQ(readJournalImage(dir.filePath("photo"), 240).width(), 240);

    ASSERT_TRUE(big.save(dir.filePath("photo.png"), "PNG"));
    const QString encoder = QStandardPaths::findExecutable("heif-enc");
    // A missing encoder fails the test instead of skipping it, so HEIC reading can't go unchecked
    // unnoticed.
    ASSERT_FALSE(encoder.isEmpty()) << "heif-enc (libheif-examples) is needed";
    QProcess process;
    process.start(encoder,
                  {"-q", "40", "-o", dir.filePath("photo.heic"), dir.filePath("photo.png")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Stored without its extension, as the journal keeps its copies.
    ASSERT_TRUE(QFile::rename(dir.filePath("photo.heic"), dir.filePath("heicnoext")));
    EXPECT_TRUE(looksLikeHeif(dir.filePath("heicnoext")));
    const QImage heic = readJournalImage(dir.filePath("heicnoext"), 240);
    EXPECT_EQ(heic.width(), 240);
    // With its shape kept, 1200 by 800 becomes 240 by 160, so the point (100, 60) lies well
    // inside. The encoding is lossy, so the red only has to be strong, not exactly 255.
    EXPECT_GT(qRed(heic.pixel(100, 60)), 200);

    QFile cut(dir.filePath("heicnoext"));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Keeps the first third, so the start of the file is still that of a HEIC while picture data
    // is missing. The reader must give a null image, not a partial one.
    cut.resize(cut.size() / 3);
    cut.close();
    EXPECT_TRUE(readJournalImage(dir.filePath("heicnoext"), 240).isNull());
}

// Goes through the three sections empty and then filled. The page is open before the items are
// made, so the saves must reach a page already on show.
TEST_F(JournalScreens, TheSectionsShowCardsRowsGroupsAndEmptyStates) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    start("en", {700, 820});
    openPage(AppPage{"NotesScreen", {}});
    ASSERT_TRUE(waitFor([&] { return shown("notesGrid"); }));
    EXPECT_EQ(textOf("notesTitle"), "Notes and more");
    EXPECT_TRUE(shown("journalEmptyText"));
    grab("journal_notes_empty_en.png");
    click("notesSection1");
    settle(100);
    grab("journal_checklists_empty_en.png");
    click("notesSection2");
    settle(100);
    grab("journal_tickets_empty_en.png");

    // A note with no title, a first line of 60 letters without a break and a blank line further
    // down: the card has to find something to show and still fit its column.
    make(JournalKind::note, "", QString(60, 'L') + "\nsecond line\n\nthird");
    make(JournalKind::note, "Door code", "4711#");
    make(JournalKind::note, "Same", "Same");
    make(JournalKind::note, "Wifi", "quillo-guest / pass: tea-and-biscuits");
    // Two of the five entries are done, which gives the "2 / 5" looked for below; the checklist
    // after it has no entries and gives "No items yet".
    make(JournalKind::checklist, "Groceries", {}, std::nullopt, TicketCategory::other,
         {{"a", "milk", true},
          {"b", "tea", true},
          {"c", "eggs", false},
          {"d", "oats", false},
          {"e", "jam", false}});
    make(JournalKind::checklist, "");
    // A day is 86400000 ms, so the dates lie three and five days ahead and twenty days back from
    // now. The museum pass has no date and must join one of the two groups, as no third caption is
    // expected.
    make(JournalKind::ticket, "Flight to Split", {}, now + 3 * 86400000LL, TicketCategory::flight);
    make(JournalKind::ticket, "Ferry to Hvar", {}, now + 5 * 86400000LL, TicketCategory::ferry);
    make(JournalKind::ticket, "Museum pass");
    make(JournalKind::ticket, "Night train", {}, now - 20 * 86400000LL, TicketCategory::train);
    // A filled phone line is what makes quickRef_phone appear on the notes section later.
    awaitTask(journal().saveProfile(
        JournalProfile{"  +36 30 123 4567 ", "Fő utca 1, Budapest", 0, false}));
    settle(200);

    // Tickets: an upcoming group then a past one, each with its caption.
    ASSERT_TRUE(waitFor([&] { return shown("ticketsList"); }));
    grab("journal_tickets_en.png");
    QStringList captions = shownTexts("journalCaption");
    // Sorted because the tree order is not fixed. The comparison therefore proves that each
    // caption appears exactly once, not which group comes first.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (QStringList{"PAST", "UPCOMING"}));

    click("notesSection1");
    settle(100);
    grab("journal_checklists_en.png");
    const QStringList subtitles = shownTexts("journalRowSubtitle");
    EXPECT_TRUE(subtitles.contains("2 / 5"));
    EXPECT_TRUE(subtitles.contains("No items yet"));

    click("notesSection0");
    settle(200);
    // The column count is read from the page's model, as it can't be told from the texts. The
    // window is 700 wide here, which gives two columns; at 1000 it gives three.
    auto* model = qobject_cast<NotesScreenModel*>(pageModel("notesScreen"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->columns(), 2);
    EXPECT_TRUE(shown("quickRef_phone"));
    // The time chips in Hungarian: the same times, "Most" for "Now".
    const QStringList englishTimes = shownTexts("journalCardTime");
    // One time for each of the four notes; the checklists and tickets must add none while their
    // sections are hidden.
    ASSERT_EQ(englishTimes.size(), 4);
    QStringList hungarianTimes;
    for (const QString& time : englishTimes)
        hungarianTimes << (time == QLatin1String("Now") ? QStringLiteral("Most") : time);
    grab("journal_notes_two_columns_en.png");
    view->resize(1000, 820);
    settle(200);
    EXPECT_EQ(model->columns(), 3);
    grab("journal_notes_three_columns_en.png");
    setLocale("hu");
    EXPECT_EQ(textOf("notesTitle"), "Jegyzetek \u00E9s t\u00F6bb");
    EXPECT_EQ(shownTexts("journalCardTime"), hungarianTimes);
    grab("journal_notes_three_columns_hu.png");
    click("notesSection2");
    settle(100);
    grab("journal_tickets_hu.png");
}

// Follows one phone value through overlay, clipboard and editor. The outer spaces are there on
// purpose: showing and copying must keep them, while saving from the editor trims them.
TEST_F(JournalScreens, TheQuickReferenceOverlayShowsTheValueAsStored) {
    start("en", {480, 820});
    awaitTask(journal().saveProfile(JournalProfile{"  +36 30 123 4567 ", "", 0, false}));
    openPage(AppPage{"NotesScreen", {}});
    ASSERT_TRUE(waitFor([&] { return shown("quickRef_phone"); }));
    click("quickRef_phone");
    ASSERT_TRUE(waitFor([&] { return shown("quickRefOverlayValue"); }));
    EXPECT_EQ(textOf("quickRefOverlayValue"), "  +36 30 123 4567 ");
    settle(300);
    grab("journal_quick_ref_overlay_en.png");
    click("quickRefCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "  +36 30 123 4567 ");
    // Copying must leave the overlay open; only the edit button below closes it and puts the
    // editor in its place.
    EXPECT_TRUE(shown("quickRefOverlayValue"));
    click("quickRefEdit");
    ASSERT_TRUE(waitFor([&] { return shown("quickRefEditorField"); }));
    EXPECT_FALSE(shown("quickRefOverlayValue"));
    item("quickRefEditorField")->setProperty("text", "  +36 1 555 0000  ");
    settle(300);
    grab("journal_quick_ref_editor_en.png");
    click("quickRefEditorSave");
    // The save runs asynchronously, so the test waits for the state. The text entered with two
    // spaces at each end must arrive as "+36 1 555 0000".
    ASSERT_TRUE(
        waitFor([&] { return journal().state().value->profile.phone == "+36 1 555 0000"; }));

    // An empty line opens the editor straight away.
    click("quickRef_address");
    EXPECT_TRUE(waitFor([&] { return shown("quickRefEditorField"); }));
    EXPECT_FALSE(shown("quickRefOverlayValue"));
}

// Opens the note, checklist and ticket editors in turn, popping the first two before the next is
// pushed. The pages get only a localId and load the rest from the journal.
TEST_F(JournalScreens, EditorsInEveryMode) {
    start("en", {480, 820});
    // The body holds a web address, a word between asterisks and a time, so that the reading mode
    // has more than plain text to lay out.
    const JournalItem note = make(JournalKind::note, "Trip ideas",
                                  "Split old town, see https://quillo.example/split-guide\n"
                                  "*Ferry* at 9:30");
    openPage(AppPage{"JournalNoteEditorScreen", {{"localId", note.localId}}});
    ASSERT_TRUE(waitFor([&] { return shown("noteBodyText"); }));
    EXPECT_EQ(textOf("noteViewTitle"), "Trip ideas");
    // An existing note opens for reading; the input field appears only after the edit button.
    EXPECT_FALSE(shown("noteBodyField"));
    grab("journal_note_reading_en.png");
    click("noteEdit");
    ASSERT_TRUE(waitFor([&] { return shown("noteBodyField"); }));
    grab("journal_note_writing_en.png");
    navigator().popAppRoute();
    pageStackStill();

    // Every entry starts done, so the all-done mark shows at once with "3 / 3". Toggling a single
    // entry must be enough to remove it.
    const JournalItem list =
        make(JournalKind::checklist, "Packing", {}, std::nullopt, TicketCategory::other,
             {{"a", "Passport", true}, {"b", "Charger", true}, {"c", "Sunscreen", true}});
    openPage(AppPage{"JournalChecklistEditorScreen", {{"localId", list.localId}}});
    ASSERT_TRUE(waitFor([&] { return shown("checklistAllDone"); }));
    EXPECT_EQ(textOf("checklistProgressText"), "3 / 3");
    click("checklistEntry_1");
    ASSERT_TRUE(waitFor([&] { return !shown("checklistAllDone"); }));
    grab("journal_checklist_en.png");
    setLocale("hu");
    grab("journal_checklist_hu.png");
    setLocale("en");
    navigator().popAppRoute();
    pageStackStill();

    // Created directly and not through make(), so this is the ticket as the journal first creates
    // it: no date, no files.
    const JournalItem ticket = awaitTask(journal().createItem(JournalKind::ticket));
    openPage(AppPage{"JournalTicketDetailScreen", {{"localId", ticket.localId}}});
    ASSERT_TRUE(waitFor([&] { return shown("ticketNoAttachments"); }));
    EXPECT_EQ(textOf("ticketDateText"), "No date set");
    EXPECT_EQ(textOf("ticketAttachmentCount"), "0 files");
    grab("journal_ticket_new_en.png");
    click("ticketCategory_0");
    settle(300);
    click("ticketDateRow");
    ASSERT_TRUE(waitFor([&] { return shown("datePickerGrid"); }));
    settle(200);
    grab("journal_date_picker_en.png");
    // Today comes from the client's clock, not the system's. A ticket without a date must open the
    // picker on that month.
    const QDate today = client->clock.now().date();
    EXPECT_EQ(textOf("datePickerMonth"), QLocale("en_GB").standaloneMonthName(today.month()) + " " +
                                             QString::number(today.year()));
    click("datePickerOk");
    ASSERT_TRUE(waitFor([&] { return shown("timePickerHours"); }));
    settle(200);
    grab("journal_time_picker_en.png");
    // Confirming the date leads on to the time. Cancelling the time keeps the chosen day and
    // leaves it at midnight, hence the "00:00" below.
    click("timePickerCancel");
    ASSERT_TRUE(waitFor([&] { return shown("ticketDateClear"); }));
    EXPECT_TRUE(textOf("ticketDateText").endsWith("00:00"));
    grab("journal_ticket_flight_dated_en.png");
    setLocale("hu");
    grab("journal_ticket_flight_dated_hu.png");

    // In Hungarian the picker names the month and the weekdays in Hungarian,
    // the year first.
    click("ticketDateText");
    ASSERT_TRUE(waitFor([&] { return shown("datePickerGrid"); }));
    settle(200);
    const QLocale hu("hu_HU");
    // The order turns round between the languages: May 2030 would read "May 2030" in English and
    // "2030. május" in Hungarian.
    EXPECT_EQ(textOf("datePickerMonth"),
              QString::number(today.year()) + ". " + hu.standaloneMonthName(today.month()));
    // Day 1 is Monday in Qt, so the week must start there. value(0) gives an empty text if no
    // weekday is shown, so the check then fails without reading past the list.
    EXPECT_EQ(shownTexts("datePickerWeekday").value(0), hu.dayName(1, QLocale::ShortFormat));
    grab("journal_date_picker_hu.png");
    click("datePickerOk");
    ASSERT_TRUE(waitFor([&] { return shown("timePickerHours"); }));
    settle(200);
    grab("journal_time_picker_hu.png");
    click("timePickerCancel");
}

// Attaches seven files to one ticket: four readable, two damaged and one of a type with no
// preview. One bad file must not keep the others from rendering.
TEST_F(JournalScreens, ThePreviewShowsEveryKindOfTileAndOpensThePdfPage) {
    start("en", {480, 900});
    const qint64 when = QDateTime::currentMSecsSinceEpoch() + 2 * 86400000LL;
    const JournalItem ticket =
        make(JournalKind::ticket, "Ferry to Split", {}, when, TicketCategory::ferry);
    attach(ticket, "boarding.pdf", "application/pdf", pdf("boarding.pdf"));
    attach(ticket, "seat.jpg", "image/jpeg", picture("seat.jpg", "JPEG", QColor(0x5C, 0xCB, 0xB4)));
    attach(ticket, "qr.webp", "image/webp", picture("qr.webp", "WEBP", QColor(0x3B, 0xA8, 0x94)));
    const QString heicPath = heic("IMG_0042.HEIC");
    // heic() reports a missing or failed encoder by an empty path, so the test stops here and
    // doesn't attach nothing.
    ASSERT_FALSE(heicPath.isEmpty());
    attach(ticket, "IMG_0042.HEIC", "image/heic", heicPath);
    attach(ticket, "damaged.pdf", "application/pdf", damaged("damaged.pdf", "%PDF-1.4 nothing"));
    // The length 12 is needed because the bytes begin with zeros, where a plain C string would
    // end. The literal is split after \x18 because the f of ftyp is a hex digit and would join the
    // escape. The header announces a box of 0x18, or 24, bytes, but the file has only 12 + 3 = 15.
    attach(ticket, "broken.heic", "image/heic",
           damaged("broken.heic", QByteArray("\0\0\0\x18"
                                             "ftypheic",
                                             12) +
                                      "cut"));
    attach(ticket, "terms.docx", "application/octet-stream", damaged("terms.docx", "PK"));

    openPage(AppPage{"JournalTicketPreviewScreen", {{"ticketLocalId", ticket.localId}}});
    ASSERT_TRUE(waitFor([&] { return shown("ticketPreviewAttachments"); }));
    EXPECT_EQ(textOf("ticketPreviewName"), "Ferry to Split");
    EXPECT_EQ(textOf("ticketPreviewCategory"), "Ferry");
    // The readable tiles render, the damaged ones end with their icon.
    ASSERT_TRUE(waitFor(
        [&] {
            // Hidden loading marks stay in the object tree, so it is their visibility that tells
            // whether a tile is done. Decoding takes time, hence the long limit.
            for (QQuickItem* found : root->findChildren<QQuickItem*>("journalAttachmentLoading"))
                if (found->isVisible()) return false;
            return true;
        },
        20000));
    settle(200);
    // Tells three cases apart: an empty text when the icon is hidden because the picture took its
    // place, the icon's name when it shows, and "?" when the tile has no icon item at all.
    auto iconOf = [&](const QString& fileName) {
        QQuickItem* tile = item("journalAttachment_" + fileName);
        for (QQuickItem* icon : tile->findChildren<QQuickItem*>("journalAttachmentIcon"))
            return icon->isVisible() ? icon->property("name").toString() : QString();
        return QString("?");
    };
    EXPECT_EQ(iconOf("boarding.pdf"), "");
    EXPECT_EQ(iconOf("seat.jpg"), "");
    EXPECT_EQ(iconOf("qr.webp"), "");
    EXPECT_EQ(iconOf("IMG_0042.HEIC"), "");
    // The fallback depends on the declared type: a damaged PDF keeps the PDF icon, a damaged
    // picture gets the broken one, and other files get the general one.
    EXPECT_EQ(iconOf("damaged.pdf"), "picture_as_pdf");
    EXPECT_EQ(iconOf("broken.heic"), "broken_image");
    EXPECT_EQ(iconOf("terms.docx"), "insert_drive_file");
    grab("journal_ticket_preview_en.png");
    setLocale("hu");
    grab("journal_ticket_preview_hu.png");
    setLocale("en");

    click("journalAttachment_boarding.pdf");
    ASSERT_TRUE(waitFor([&] { return navigator().top().page.kind == "PdfViewerScreen"; }));
    pageStackStill();
    ASSERT_TRUE(waitFor([&] { return shown("pdfViewerPageLabel"); }, 20000));
    // Two pages, as pdf() wrote them.
    EXPECT_EQ(textOf("pdfViewerPageLabel"), "1 / 2");
    EXPECT_TRUE(shown("pdfViewerShare"));
    settle(300);
    grab("journal_pdf_page_en.png");
    navigator().popAppRoute();
    pageStackStill();

    // The ticket stays editable with its damaged tiles.
    click("ticketPreviewOpen");
    ASSERT_TRUE(
        waitFor([&] { return navigator().top().page.kind == "JournalTicketDetailScreen"; }));
    pageStackStill();
    ASSERT_TRUE(waitFor([&] { return shown("ticketAttachments"); }));
    // All seven are counted, whether or not they could be shown.
    EXPECT_EQ(textOf("ticketAttachmentCount"), "7 files");
    grab("journal_ticket_attachments_en.png");
    navigator().popAppRoute();
    pageStackStill();
    // Opening the ticket must replace the preview in the stack: going back from the ticket must
    // not land on it again.
    EXPECT_NE(navigator().top().page.kind, "JournalTicketPreviewScreen");
}

// Reaches the journal's settings by their row on the settings page, then puts the share list on
// top of the same stack.
TEST_F(JournalScreens, TheSettingsPageAndTheShareList) {
    start("en", {480, 820});
    openPage(AppPage{"SettingsScreen", {}});
    ASSERT_TRUE(waitFor([&] { return shown("settingsJournalRow"); }));
    click("settingsJournalRow");
    pageStackStill();
    ASSERT_TRUE(waitFor([&] { return shown("journalRemindersRow"); }));
    grab("journal_settings_en.png");
    setLocale("hu");
    grab("journal_settings_hu.png");
    setLocale("en");
    // The shared text has the form title, blank line, body.
    navigator().push(AppPage{"JournalShareToChatScreen", {{"shareText", "Door code\n\n4711#"}}});
    pageStackStill();
    ASSERT_TRUE(waitFor([&] { return shown("journalShareTargets"); }));
    settle(300);
    grab("journal_share_to_chat_en.png");
}
