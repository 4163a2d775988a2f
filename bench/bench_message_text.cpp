// What a chat bubble's text costs: building its spans (parse, links, emoji)
// and laying them out, for a fresh text and for one whose spans are cached
// (a row scrolled back into view); a hostile text dense with markers; and
// shortening a very long link, which lays the link out about log2(n) times.
// A 400,000-character text in a window: the longest wait of the window's
// thread while it is laid out, and the frame times scrolling through it.

#include "core/message_text/chat_text_format.h"
#include "core/message_text/message_spans.h"
#include "widgets/message_text/message_paragraph.h"
#include "widgets/message_text/paragraph_layout.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

// Small builders make the input texts and one bubble style, and the benchmark loops hand them to
// the span cache, the parser and the paragraph layout. The cache is reached through free functions
// and outlives a single pass, so the place of clearMessageSpanCache() decides what is measured:
// inside a loop each pass starts cold, before it only the first one does. The last benchmark puts
// the text into a window, runs the event loop through waitUntil and reports its results as
// counters.
QString mixedMessage() {
    return QStringLiteral(
        "Hey *Anna*, the _vet_ said Mirci is ~fine~ *totally fine* :smile: \U0001F973 "
        "— results at https://clinic.example.com/results?pet=mirci&id=48213. "
        "Bring the `blue` carrier and the papers (https://example.org/papers/2024/form_b.pdf), "
        "we leave at 12:30:45 sharp :grin: and get back by six. *Don't forget* the treats!");
}

// The span benchmarks take only the font from here and pass 320 themselves, so a change of
// maxWidth has to be repeated in those calls, or spans and layouts would be measured for different
// widths.
ParagraphStyle bubbleStyle() {
    ParagraphStyle style;
    style.font.setFamily(QStringLiteral("DejaVu Sans"));
    style.font.setPixelSize(15);
    style.maxWidth = 320;
    style.trailingReserve = 56;
    return style;
}

void BM_MixedSpansFresh(benchmark::State& state) {
    const QString text = mixedMessage();
    const ParagraphStyle style = bubbleStyle();
    for (auto _ : state) {
        // Clearing is part of the timed pass. Without it, later passes would ask for the same
        // mode, text, font and width again and could be answered from the cache.
        clearMessageSpanCache();
        benchmark::DoNotOptimize(cachedMessageSpans(MessageTextMode::chat, text, style.font, 320));
    }
    // size() counts UTF-16 units, so the emoji outside the basic plane counts as two.
    state.SetLabel(QStringLiteral("%1 chars").arg(text.size()).toStdString());
}
BENCHMARK(BM_MixedSpansFresh);

void BM_MixedSpansCached(benchmark::State& state) {
    const QString text = mixedMessage();
    const ParagraphStyle style = bubbleStyle();
    clearMessageSpanCache();
    // Untimed call with the same arguments as the loop, so that even the first timed pass is a
    // repeat.
    cachedMessageSpans(MessageTextMode::chat, text, style.font, 320);
    for (auto _ : state)
        benchmark::DoNotOptimize(cachedMessageSpans(MessageTextMode::chat, text, style.font, 320));
}
BENCHMARK(BM_MixedSpansCached);

void BM_MixedSpansAndLayoutFresh(benchmark::State& state) {
    const QString text = mixedMessage();
    const ParagraphStyle style = bubbleStyle();
    for (auto _ : state) {
        clearMessageSpanCache();
        // The layout lives inside the loop body, so its construction, the width query and its
        // destruction are all timed.
        ParagraphLayout layout(MessageTextMode::chat, text, style);
        benchmark::DoNotOptimize(layout.longestLineWidth());
    }
}
BENCHMARK(BM_MixedSpansAndLayoutFresh);

void BM_MixedLayoutWithCachedSpans(benchmark::State& state) {
    const QString text = mixedMessage();
    const ParagraphStyle style = bubbleStyle();
    // Nothing fills the cache before the loop here: the first pass starts cold, and its extra cost
    // is spread over all the passes.
    clearMessageSpanCache();
    for (auto _ : state) {
        ParagraphLayout layout(MessageTextMode::chat, text, style);
        benchmark::DoNotOptimize(layout.longestLineWidth());
    }
}
BENCHMARK(BM_MixedLayoutWithCachedSpans);

QString denseMarkers() {
    QString text;
    const QString pieces[] = {QStringLiteral("*a _b "), QStringLiteral("~c~ "),
                              QStringLiteral("`d*e` "), QStringLiteral("_f*g_h* "),
                              QStringLiteral(":x: "),   QStringLiteral("**i** ")};
    // The 6 must match the number of pieces. One round is 34 characters, so 588 rounds give
    // 19,992; two more pieces make 20,002, and the cut to 20,000 leaves the text ending in an
    // unclosed "~c".
    for (int i = 0; text.size() < 20000; ++i) text += pieces[i % 6];
    return text.left(20000);
}

void BM_DenseMarkersParse20k(benchmark::State& state) {
    const QString text = denseMarkers();
    for (auto _ : state) benchmark::DoNotOptimize(parseChatFormatting(text));
}
BENCHMARK(BM_DenseMarkersParse20k)->Unit(benchmark::kMillisecond);

// Uses the same text as BM_DenseMarkersParse20k, so the difference between the two times is what
// building spans costs beyond parsing.
void BM_DenseMarkersSpans20k(benchmark::State& state) {
    const QString text = denseMarkers();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildMessageSpans(MessageTextMode::chat, text, nullptr, 0));
}
BENCHMARK(BM_DenseMarkersSpans20k)->Unit(benchmark::kMillisecond);

void BM_DenseMarkersLayout20k(benchmark::State& state) {
    const QString text = denseMarkers();
    const ParagraphStyle style = bubbleStyle();
    for (auto _ : state) {
        clearMessageSpanCache();
        ParagraphLayout layout(MessageTextMode::chat, text, style);
        benchmark::DoNotOptimize(layout.height());
    }
}
BENCHMARK(BM_DenseMarkersLayout20k)->Unit(benchmark::kMillisecond);

void BM_ShortenLongLink(benchmark::State& state) {
    // The fixed part is 20 characters long, so Arg(200) gives a link of 220 characters. The rest
    // is one unbroken run of the same letter.
    const QString url =
        QStringLiteral("https://example.com/") + QString(int(state.range(0)), QLatin1Char('q'));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    // Built once outside the loop, so setting up the measurer is not timed.
    const LayoutTextMeasurer measurer(font);
    for (auto _ : state) benchmark::DoNotOptimize(shortenUrlForDisplay(url, measurer, 280));
}
// With about log2(n) layouts per call, the shortest link needs about 8 and the longest about 14,
// so growth well beyond that comes from the layouts themselves.
BENCHMARK(BM_ShortenLongLink)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Takes a copy, so sorting leaves the caller's order alone. The index is p times the size, cut to
// a whole number and held to the last element: of 10 values, 0.5 picks index 5, 0.99 index 9, and
// 1.0 would be 10 but becomes 9, the maximum. The empty case must return first, as size() - 1
// would wrap around.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_LongTextInAWindow(benchmark::State& state) {
    QString text;
    // The limit is on length, not on the number of pieces; a piece has 18 or 19 characters, so the
    // text overshoots by at most 18.
    for (int i = 0; text.size() < 400'000; ++i)
        text += QStringLiteral("word%1 *some* text ").arg(i % 97);
    for (auto _ : state) {
        QQuickWindow window;
        window.resize(420, 800);
        window.show();
        auto* p = new MessageParagraph(window.contentItem());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        p->setFont(font);
        p->setMaxWidth(380);
        p->setMode(MessageParagraph::Mode::Formatted);
        // Once a size is set explicitly, Qt Quick no longer follows the implicit one, so each
        // change is copied here. The scroll range below is read from the resulting height.
        QObject::connect(p, &QQuickItem::implicitHeightChanged, p,
                         [p] { p->setSize(QSizeF(p->implicitWidth(), p->implicitHeight())); });
        // A condition that is never true makes this a plain wait with the event loop running, so
        // showing the window is not counted as layout.
        waitUntil([] { return false; }, 200);

        // The window's thread: the longest it was away from its event loop.
        QElapsedTimer clock;
        clock.start();
        double longest = 0;
        qint64 last = clock.elapsed();
        QTimer tick;
        // Measures the gap between two ticks of a 5 ms timer. Ticks at 5, 10 and 42 ms give a
        // longest wait of 32 ms; an idle thread still shows about 5 ms.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, double(now - last));
            last = now;
        });
        tick.start(5);
        p->setText(text);
        // The line count is asked for too, so that a complete() still true for the empty paragraph
        // cannot end the wait early.
        if (!waitUntil([p] { return p->complete() && p->lineCount() > 1000; }, 120000))
            state.SkipWithError("no layout");
        const double laidOutMs = double(clock.elapsed());
        // Stopped before the scrolling, so the longest wait covers the layout alone.
        tick.stop();

        // Scrolling through the text, 200 pixels a frame.
        std::vector<double> frames;
        QElapsedTimer frame;
        const double height = p->height();
        // In a window 800 pixels high, a step of 200 keeps a given line in view for about four
        // frames.
        for (double y = 0; y < height; y += 200) {
            frame.start();
            p->setY(-y);
            bool swapped = false;
            auto c =
                QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
            window.update();
            // If no frame comes, the wait ends after 5 s and the frame is recorded as about 5,000
            // ms.
            waitUntil([&] { return swapped; }, 5000, 1);
            // The handler refers to swapped, which ends with this turn of the loop, so it must not
            // stay connected.
            QObject::disconnect(c);
            frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }
        state.counters["layout_ms"] = laidOutMs;
        state.counters["longest_wait_ms"] = longest;
        state.counters["scroll_frame_p50_ms"] = percentile(frames, 0.5);
        state.counters["scroll_frame_p99_ms"] = percentile(frames, 0.99);
        state.counters["scroll_frame_max_ms"] = percentile(frames, 1.0);
        state.counters["bands_at_end"] = p->bandCount();
        state.counters["resident_mb"] = residentMb();
    }
}
// One pass only: the counters are set inside the loop, so a second pass would overwrite the first.
// The benchmark's own time also includes the waits and the scrolling.
BENCHMARK(BM_LongTextInAWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
