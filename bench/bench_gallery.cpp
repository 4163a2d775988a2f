// Paging through 200 photos of 24 megapixels in the full-screen gallery, as a
// user pressing the right arrow key: for each page the time from the key to
// the first frame that shows its picture, and the resident memory after the
// first, the hundredth and the last page (flat when the gallery keeps only the
// page in view and decodes at a bounded width).
//
// The photos are files of this computer (one JPEG of 6000 × 4000 under 200
// names), so what is measured is the gallery's own work: the aspect probe, the
// bounded decode and the paging. Under a display (DISPLAY set, e.g. xvfb-run)
// the window is a real X window, else offscreen with the software scene graph.

#include "core/base/providers.h"
#include "screens/media/media_gallery_screen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kPhotos = 200;

QQuickItem* findUnder(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findUnder(child, name)) return found;
    return nullptr;
}

void BM_GalleryPagesThroughLargePhotos(benchmark::State& state) {
    QTemporaryDir dir;
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(1, QColor(220, 170, 60));
        painter.fillRect(photo.rect(), gradient);
        for (int i = 0; i < 60; ++i)
            painter.fillRect(i * 100, (i * 137) % 3800, 90, 200, QColor::fromHsv(i * 6, 180, 200));
        painter.end();
        if (!photo.save(dir.filePath("photo.jpg"), "JPG", 88)) {
            state.SkipWithError("cannot write the photo");
            return;
        }
    }
    GalleryMediaItems items;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        QFile::link(dir.filePath("photo.jpg"), path);
        GalleryMediaItem item;
        item.messageId = QStringLiteral("m-%1").arg(i);
        item.localPath = path;
        items << item;
    }

    std::vector<double> firstFrameMs;
    double startMb = 0, middleMb = 0, endMb = 0;
    for (auto _ : state) {
        ProviderContainer container;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        auto* model = new MediaGalleryScreenModel(container, items, 0, {}, false);
        QQmlComponent component(&engine,
                                QUrl("qrc:/qt/qml/Quillo/screens/media/MediaGalleryScreen.qml"));
        auto* page = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        if (!page) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        model->setParent(page);
        page->setParentItem(view.contentItem());
        page->setSize(QSizeF(1280, 800));
        int frames = 0;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; });
        view.show();
        firstFrameMs.clear();
        QElapsedTimer clock;
        for (int i = 0; i < kPhotos; ++i) {
            clock.restart();
            if (i > 0) QMetaObject::invokeMethod(page, "goNext");
            const auto ready = [&] {
                QQuickItem* picture =
                    findUnder(page, QStringLiteral("galleryPage_%1").arg(i)) != nullptr
                        ? findUnder(findUnder(page, QStringLiteral("galleryPage_%1").arg(i)),
                                    QStringLiteral("galleryPicture"))
                        : nullptr;
                return model->index() == i && picture && picture->property("status").toInt() == 1;
            };
            if (!waitUntil(ready, 30000)) {
                state.SkipWithError("a page did not show its photo");
                return;
            }
            // The frame that shows it.
            frames = 0;
            view.update();
            if (!waitUntil([&] { return frames > 0; }, 10000)) {
                state.SkipWithError("no frame");
                return;
            }
            firstFrameMs.push_back(clock.nsecsElapsed() / 1e6);
            if (i == 0) startMb = residentMb();
            if (i == kPhotos / 2) middleMb = residentMb();
        }
        endMb = residentMb();
        delete page;
    }
    state.counters["pages"] = double(firstFrameMs.size());
    state.counters["page_first_frame_median_ms"] = percentile(firstFrameMs, 0.5);
    state.counters["page_first_frame_p95_ms"] = percentile(firstFrameMs, 0.95);
    state.counters["page_first_frame_max_ms"] = percentile(firstFrameMs, 1.0);
    state.counters["rss_after_first_mb"] = startMb;
    state.counters["rss_after_100_mb"] = middleMb;
    state.counters["rss_after_last_mb"] = endMb;
    std::printf("GALLERY per-page time to first frame (ms):");
    for (double ms : firstFrameMs) std::printf(" %.0f", ms);
    std::printf("\n");
}
BENCHMARK(BM_GalleryPagesThroughLargePhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
