// The journal's screens as a user with a full journal feels them: the notes
// screen's first frame over 2,000 items read from the local database, and
// the frame times of a ticket's page while 20 PDF first pages render off the
// UI thread. Prints numbers; passes or fails nothing.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "bench_support.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/journal/journal_repository.h"
#include "core/net/api_client.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_notifier.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Measures two pages in a Qt Quick window and prints a line of figures for each. notesFirstFrame
// fills a database through the repository, waits for the journal to load, then times the notes
// page up to its first swapped frame and a switch of section. pdfThumbnails writes PDF files,
// shows them in an attachment grid and records the gaps between frames until the thumbnails are
// done. Each returns 0, or 1 when a step fails, and main runs the second only if the first
// succeeded.
constexpr int kItems = 2000;
constexpr int kPdfs = 20;

QCoro::Task<void> fill(JournalRepository* repo) {
    for (int i = 0; i < kItems; ++i) {
        const JournalKind kind = i % 3 == 0   ? JournalKind::ticket
                                 : i % 3 == 1 ? JournalKind::checklist
                                              : JournalKind::note;
        auto creating = repo->createItem(kind, QStringLiteral("Item %1").arg(i));
        JournalItem item = co_await std::move(creating);
        // Dates lie an hour apart, so the tickets, every third item, are 3 hours apart and spread
        // over about 83 days. The qint64 cast is needed: 1999 * 3,600,000 is about 7.2 billion,
        // beyond a 32-bit int.
        item = item.copyWith(
            {.body = QStringLiteral("Body of item %1\nwith a second line and a third.").arg(i),
             .checklistItems =
                 QList<JournalChecklistEntry>{{newJournalLocalId(), QStringLiteral("a"), true},
                                              {newJournalLocalId(), QStringLiteral("b"), false}},
             .ticketDateMs = 1900000000000LL + qint64(i) * 3600000});
        auto saving = repo->saveItem(item);
        co_await std::move(saving);
    }
}

int notesFirstFrame(const QString& dir) {
    ProviderContainer container;
    container.overrideWith(localDbProvider,
                           std::make_unique<LocalDb>(LocalDbOptions{.path = dir + "/q.db"}));
    // No server: the journal works from its local store.
    container.overrideWith(apiProvider, std::make_unique<ApiClient>("http://127.0.0.1:9"));
    QCoro::waitFor(container.read(localDbProvider).init());
    QCoro::waitFor(fill(&container.read(journalRepositoryProvider)));
    // First read after the fill, so that the journal's load starts with the complete set in the
    // database.
    auto& journal = container.read(journalProvider);
    if (!waitUntil([&] { return journal.state().hasValue(); }, 60000)) {
        std::fprintf(stderr, "the journal did not load\n");
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Creating one small item from the module beforehand keeps the engine's first-use cost of
    // loading it out of the first-frame time.
    QQmlComponent warm(&engine);
    warm.setData("import QtQuick\nimport Quillo\nItem { JournalEmptyState {} }", QUrl());
    delete warm.create();

    QElapsedTimer clock;
    clock.start();
    auto* model = new NotesScreenModel(container);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 800);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Quillo/screens/journal/NotesScreen.qml"));
    // Initial properties are set before creation completes, so the page's bindings do not first
    // run without a model.
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"model", QVariant::fromValue(model)}, {"embedded", true}}));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // From here on, deleting the page deletes the model too.
    model->setParent(page);
    // This sets the visual parent only, which does not own the page; hence the delete at the end,
    // while the view and the engine still exist.
    page->setParentItem(view.contentItem());
    page->setSize(QSizeF(1000, 800));
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    view.show();
    if (!waitUntil([&] { return frames > 0; }, 30000)) {
        std::fprintf(stderr, "no first frame\n");
        return 1;
    }
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;
    // The tickets section: 667 rows in their groups.
    clock.restart();
    // Reset before the switch, so that frames already counted cannot end the wait.
    frames = 0;
    model->selectSection(2);
    if (!waitUntil([&] { return frames > 0; }, 30000)) return 1;
    const double ticketsMs = clock.nsecsElapsed() / 1e6;
    std::printf("NOTES_SCREEN ITEMS %d NOTES %d FIRST_FRAME_MS %.1f TICKETS_SWITCH_MS %.1f\n",
                kItems, model->notes()->count(), firstFrameMs, ticketsMs);
    std::fflush(stdout);
    delete page;
    return 0;
}

int pdfThumbnails(const QString& dir) {
    QVariantList tiles;
    for (int i = 0; i < kPdfs; ++i) {
        const QString path = dir + QStringLiteral("/ticket%1").arg(i);
        QPdfWriter writer(path);
        writer.setResolution(300);
        QPainter painter(&writer);
        for (int y = 0; y < 60; ++y)
            painter.drawText(200, 200 + y * 50,
                             QStringLiteral("Line %1 of ticket %2").arg(y).arg(i));
        painter.fillRect(400, 3400, 1600, 1600, Qt::black);
        // Ending the painter completes the PDF, which must be whole before the grid opens its
        // path.
        painter.end();
        tiles.append(QVariantMap{{"attachmentId", QString::number(i)},
                                 {"fileName", QStringLiteral("ticket-%1.pdf").arg(i)},
                                 {"path", path},
                                 {"isImage", false},
                                 {"isPdf", true},
                                 {"exists", true}});
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(600, 2400);
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Quillo
Rectangle {
    property var tiles: []
    color: "white"
    JournalAttachmentGrid { width: 560; x: 20; y: 20; tiles: parent.tiles }
    // Keeps the window drawing, as a scrolling user would.
    AppLoader { x: 10; y: 10; size: 24 }
})",
                      QUrl());
    auto* page =
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"tiles", tiles}}));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(view.contentItem());
    page->setSize(QSizeF(600, 2400));
    QList<qint64> gaps;
    QElapsedTimer clock;
    clock.start();
    // -1 means no frame yet, so the first swap only sets the starting point. Swaps at 10, 26 and
    // 43 ms give the gaps 16 and 17.
    qint64 last = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) gaps << now - last;
        last = now;
    });
    view.show();
    // Polled by waitUntil, so it collects the thumbnails afresh each time while the grid is still
    // creating them.
    const auto ready = [&] {
        // Repeater rows live in the visual tree.
        QList<QQuickItem*> thumbs;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == QLatin1String("journalAttachmentPicture")) thumbs << at;
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(page);
        // The count comes first: with no thumbnails created yet, the loop below would find none
        // unfinished and report success.
        if (thumbs.size() < kPdfs) return false;
        for (QQuickItem* t : thumbs)
            if (t->property("status").toInt() != 2) return false;
        return true;
    };
    if (!waitUntil(ready, 60000)) {
        std::fprintf(stderr, "the thumbnails did not render\n");
        return 1;
    }
    const double allMs = clock.nsecsElapsed() / 1e6;
    // With fewer than two swaps there is no gap, and last() needs a non-empty list; the single 0
    // then shows up as 1 in FRAMES.
    if (gaps.isEmpty()) gaps << 0;
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.last() / 1e6;
    // An even count takes the upper of the two middle values: sorted gaps of 16, 16, 17 and 40
    // give index 2, so a median of 17 and a worst of 40.
    const double median = gaps.at(gaps.size() / 2) / 1e6;
    std::printf(
        "PDF_THUMBS %d ALL_RENDERED_MS %.1f FRAMES %lld MEDIAN_FRAME_MS %.1f "
        "WORST_FRAME_MS %.1f\n",
        kPdfs, allMs, qint64(gaps.size()), median, worst);
    std::fflush(stdout);
    delete page;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    int result = notesFirstFrame(dir.path());
    if (result == 0) result = pdfThumbnails(dir.path());
    // The override is dropped while the temporary directory still exists; dir removes it when main
    // returns.
    Prefs::overridePath({});
    return result;
}
