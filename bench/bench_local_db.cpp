// Storing a conversation of 10,000 messages and reading one page of 50 from it.

#include "core/db/local_db.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Stored in every generated message and asked for again by loadMessages; both sides need the same
// id.
const QString kConv = QStringLiteral("c1");
// Creation time of message 0. Message i is dated i seconds later, and BM_ReadPageOfFifty computes
// its cursor by the same rule, so the two must change together.
constexpr qint64 kBaseMs = 1'714'557'600'000;

QList<QJsonObject> conversation(int count) {
    QList<QJsonObject> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list << QJsonObject{
            {"id", QStringLiteral("m%1").arg(i)},
            {"conversationId", kConv},
            {"senderId", i % 2 ? "u1" : "u2"},
            {"type", "text"},
            {"text", QStringLiteral("A message of an ordinary length, number %1.").arg(i)},
            {"createdAt", QDateTime::fromMSecsSinceEpoch(kBaseMs + i * 1000LL, Qt::UTC)
                              .toString(Qt::ISODateWithMs)},
            {"readBy", QJsonArray{QJsonObject{{"userId", "u1"}, {"at", "2024-05-01T10:00:00Z"}}}},
        };
    }
    return list;
}

// Waits until init has finished, so callers get a database that has been through its set-up. The
// file lies in the caller's directory, which has to outlive the returned object.
std::unique_ptr<LocalDb> openDb(const QTemporaryDir& dir) {
    LocalDbOptions options;
    options.path = dir.filePath(QStringLiteral("quillo.db"));
    auto db = std::make_unique<LocalDb>(options);
    QCoro::waitFor(db->init());
    return db;
}

void BM_StoreTenThousandMessages(benchmark::State& state) {
    const QList<QJsonObject> messages = conversation(10'000);
    for (auto _ : state) {
        // Each round writes into a new, empty database. With a reused one, the second round would
        // meet the ids of the first.
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = openDb(dir);
        state.ResumeTiming();
        if (!QCoro::waitFor(db->upsertMessages(messages))) {
            state.SkipWithError("store failed");
        }
        state.PauseTiming();
        // Closes the database with the clock stopped, and before the temporary directory that
        // holds its file is removed.
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
}
// Wall time, because what the main thread spends waiting in waitFor would be missing from its CPU
// time.
BENCHMARK(BM_StoreTenThousandMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: how many messages newer than the page (0 = the newest page).
void BM_ReadPageOfFifty(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = openDb(dir);
    QCoro::waitFor(db->upsertMessages(conversation(10'000)));
    const int skip = static_cast<int>(state.range(0));
    std::optional<qint64> before;
    if (skip > 0) {
        // The time of message 10,000 - skip. With 9,950 that is message 50, which leaves exactly
        // 50 older ones, 0 to 49: the last full page.
        before = kBaseMs + (10'000 - skip) * 1000LL;
    }
    for (auto _ : state) {
        const auto page = QCoro::waitFor(db->loadMessages(kConv, 50, before));
        if (page.size() != 50) {
            state.SkipWithError("short page");
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ReadPageOfFifty)
    ->Arg(0)
    ->Arg(5'000)
    ->Arg(9'950)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

// The database answers through the event loop, so the benchmarks run inside
// a QCoreApplication.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over, such as a mistyped flag, ends the
    // run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
