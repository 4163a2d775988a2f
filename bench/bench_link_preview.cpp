// What reading a downloaded page costs at the size the on-device fetch cuts
// it to (900,000 bytes): the meta tags at the head of a page (the usual
// case), a page whose tags come only after the filler, and one without any
// tag, where every pattern scans the whole text. Also the targets of a
// message text with many links, which the bubble asks for on every build.

#include "core/link_preview/link_preview_text.h"
#include "core/link_preview/page_meta.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCut = 900000;

QString head() {
    return QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Lake walk</title>"
        "<meta property=\"og:title\" content=\"Lake walk in autumn\">"
        "<meta property=\"og:description\" content=\"Ten photos &amp; a map\">"
        "<meta property=\"og:image\" content=\"/img/lake.png\">"
        "<meta property=\"og:site_name\" content=\"Walks Weekly\"></head><body>");
}

// Markup-like filler: many "<meta" and "<" starts without a match, the
// patterns' costly case.
QString filler(int size) {
    const QString unit = QStringLiteral(
        "<div class=\"post\"><p>Walking around the lake, <a href=\"/x\">more</a></p>"
        "<meta itemprop=\"position\" content=\"3\"></div>\n");
    QString out;
    out.reserve(size);
    while (out.size() + unit.size() <= size) out += unit;
    return out;
}

QString pageAtCut(bool tagsFirst, bool withTags) {
    const QString tags = withTags ? head() : QStringLiteral("<html><body>");
    const QString body = filler(kCut - tags.size());
    return tagsFirst ? tags + body : body + tags;
}

void runExtraction(benchmark::State& state, const QString& page) {
    for (auto _ : state) {
        PageMeta meta = extractOgMeta(page, QStringLiteral("https://walks.example/news/lake"));
        benchmark::DoNotOptimize(meta);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_MetaAtTheHead(benchmark::State& state) {
    runExtraction(state, pageAtCut(true, true));
}
BENCHMARK(BM_MetaAtTheHead)->Unit(benchmark::kMillisecond);

void BM_MetaAfterTheFiller(benchmark::State& state) {
    runExtraction(state, pageAtCut(false, true));
}
BENCHMARK(BM_MetaAfterTheFiller)->Unit(benchmark::kMillisecond);

void BM_NoMetaAtAll(benchmark::State& state) {
    runExtraction(state, pageAtCut(true, false));
}
BENCHMARK(BM_NoMetaAtAll)->Unit(benchmark::kMillisecond);

void BM_TargetsOfALinkHeavyText(benchmark::State& state) {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(
                    "see https://site%1.example/a/long-slug-%1, and https://youtu.be/"
                    "dQw4w9WgXcQ and https://www.imdb.com/title/tt0133093/ ")
                    .arg(i);
    for (auto _ : state) {
        bool visible = messageTextHasVisibleLinkPreview(text, true, true, true);
        QString shown = stripRichLinks(text);
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_TargetsOfALinkHeavyText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
