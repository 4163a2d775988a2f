// What one edit costs in the composer's field: typing a letter and deleting
// one (a plain letter, or a whole emoji token) in a 5,000-character text that
// holds 300 tokens, through the model's edit path (token protection,
// placeholder expansion, mention check, timers).

#include "core/base/providers.h"
#include "core/emoji/emoji_catalog.h"
#include "widgets/composer/composer_model.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

// 300 tokens of the built-in ids spread through plain words, 5,000 units.
QString longText() {
    const QStringList ids = EmojiCatalog::fallbackIds();
    QString text;
    int tokens = 0;
    while (text.size() < 5000) {
        if (tokens < 300 && text.size() >= tokens * 16) {
            text += EmojiCatalog::tokenFor(ids[tokens % ids.size()]);
            ++tokens;
        } else {
            text += QStringLiteral("word ");
        }
    }
    return text.left(5000);
}

struct Field {
    ProviderContainer container;
    ComposerModel model{container, QString()};
};

void BM_TypeALetterInTheMiddle(benchmark::State& state) {
    Field f;
    const QString text = longText();
    const int mid = int(text.size()) / 2;
    f.model.setFieldValue(ComposerTextValue::caretAt(text, mid));
    QString typed = text;
    typed.insert(mid, QLatin1Char('x'));
    for (auto _ : state) {
        f.model.userEdited(typed, mid + 1, mid + 1);                // the field typed a letter
        f.model.handleKey(Qt::Key_Backspace, 0, QString(), false);  // and it goes again
    }
    state.SetLabel("type + backspace, 5000 chars, 300 tokens");
    state.counters["s_per_edit"] = benchmark::Counter(
        2 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BackspaceDeletesAWholeToken(benchmark::State& state) {
    Field f;
    const QString text = longText();
    // Behind the last token before the middle.
    int caret = int(text.lastIndexOf(QLatin1Char(':'), text.size() / 2)) + 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.model.setFieldValue(ComposerTextValue::caretAt(text, caret));
        state.ResumeTiming();
        f.model.handleKey(Qt::Key_Backspace, 0, QString(), false);
    }
    if (f.model.text().size() >= text.size() - 2) state.SkipWithError("the token stayed");
    state.SetLabel("one token removed, 5000 chars, 300 tokens");
}

}  // namespace

BENCHMARK(BM_TypeALetterInTheMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackspaceDeletesAWholeToken)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
