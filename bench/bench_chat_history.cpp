// A conversation of 10,000 cached messages: opening it to its first page
// (time and memory added), paging back through all of it offline, and
// merging one message into a list of that size.

#include "core/base/prefs.h"
#include "core/chat/chat_controller.h"
#include "core/chat/message_merge.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"
#include "platform/credential_store.h"
#include "screens/chat/chat_message_list_model.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

// Three benchmarks share one synthetic conversation made by messageMap. The two that open a
// conversation create an Installation per iteration, which writes the messages to a LocalDb in a
// temporary directory and puts that store into a ProviderContainer, from which the model or
// controller under test is then built. The merge benchmark needs no store and works on a plain
// list in memory. Setup and checks run with the timer paused, and a run that misses its expected
// message count ends with an error instead of a figure.
const QString kConv = QStringLiteral("c-bench");
constexpr int kMessages = 10'000;
constexpr qint64 kBaseMs = 1'714'557'600'000;

// A higher i means a newer message: createdAt advances one second per step from kBaseMs, so m0
// lies at the base and m9999 lies 9,999 seconds later. No two messages share a time, which leaves
// their order unambiguous.
QJsonObject messageMap(int i) {
    return QJsonObject{
        {"id", QStringLiteral("m%1").arg(i)},
        {"conversationId", kConv},
        {"senderId", i % 2 ? "u1" : "u2"},
        {"type", "text"},
        {"text", QStringLiteral("A message of an ordinary length, number %1.").arg(i)},
        {"createdAt",
         QDateTime::fromMSecsSinceEpoch(kBaseMs + i * 1000LL, Qt::UTC).toString(Qt::ISODateWithMs)},
        {"readBy", QJsonArray{QJsonObject{{"userId", "u1"}, {"at", "2024-05-01T10:00:00Z"}}}},
    };
}

// An installation whose local store holds the conversation; the server is
// not reachable, so everything comes from the store.
struct Installation {
    // Declared before the container, so it is destroyed after it: the store the container owns
    // goes before the directory holding its file is removed.
    QTemporaryDir dir;
    ProviderContainer container;

    Installation() {
        // The override is static state, not part of this object, so only one Installation should
        // be alive at a time.
        Prefs::overridePath(dir.filePath("prefs.ini"));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        auto db = std::make_unique<LocalDb>(options);
        QCoro::waitFor(db->init());
        QList<QJsonObject> all;
        all.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i) all << messageMap(i);
        // The whole history is written before the container takes the store over; after the move
        // below, db is null and must not be used.
        QCoro::waitFor(db->upsertMessages(all));
        container.overrideWith(localDbProvider, std::move(db));
        container.overrideWith(apiProvider, std::make_unique<ApiClient>("http://127.0.0.1:9"));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                                   dir.filePath("secure_storage.dat"))));
    }
    // The body runs before the members are destroyed, so the preferences stop pointing into the
    // directory before it disappears.
    ~Installation() { Prefs::overridePath({}); }
};

void BM_OpenTenThousandCachedToTheFirstPage(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<Installation>();
        // Read after the store is filled, so what the setup took stays out of the difference.
        const double before = residentMb();
        state.ResumeTiming();

        // Declared after app, so it is destroyed before the container it was built on.
        ChatMessageListModel model(app->container, kConv);
        const bool shown = waitUntil([&] { return model.rowCount() == ChatController::kPageSize; });

        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the first page did not show");
            return;
        }
        rssDelta += residentMb() - before;
        state.ResumeTiming();
    }
    state.counters["rss_added_mb"] = rssDelta / double(state.iterations());
}
// The iteration count is fixed because every iteration writes 10,000 messages off the clock; a
// count chosen from the timed part alone could make that setup dominate the run.
BENCHMARK(BM_OpenTenThousandCachedToTheFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_PageBackThroughAllOfItOffline(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<Installation>();
        FamilyRef<ChatController> chat = app->container.acquire(chatProvider, kConv);
        // Paging starts only once the controller has started, so the opening is not part of the
        // measured time.
        if (!waitUntil([&] { return chat->started(); })) {
            state.SkipWithError("the conversation did not open");
            return;
        }
        const double before = residentMb();
        state.ResumeTiming();

        while (chat->state().hasMore) QCoro::waitFor(chat->loadMore());

        state.PauseTiming();
        // hasMore turning false only ends the loop; the size proves that the paging reached the
        // far end. A list that stopped at 9,950 messages would be reported as an error.
        if (chat->state().messages.size() != kMessages) {
            state.SkipWithError("not every message was loaded");
            return;
        }
        rssDelta += residentMb() - before;
        state.ResumeTiming();
    }
    state.counters["rss_added_mb"] = rssDelta / double(state.iterations());
}
BENCHMARK(BM_PageBackThroughAllOfItOffline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Argument 0: a new message at the top; 1: a later copy of a message in the
// middle, merged in place.
void BM_MergeOneMessageIntoTenThousand(benchmark::State& state) {
    QList<Message> list;
    list.reserve(kMessages);
    // Filled newest first: index 0 holds m9999 and the last index holds m0.
    for (int i = kMessages - 1; i >= 0; --i)
        list << Message::fromJson(JsonNode::fromQJson(messageMap(i)));
    // Argument 0 gives m10000, one second newer than the first entry. Argument 1 gives the entry
    // at index 5,000, which is m4999 (9,999 - 5,000), so its id is already in the list.
    const Message incoming = state.range(0) == 0
                                 ? Message::fromJson(JsonNode::fromQJson(messageMap(kMessages)))
                                 : list.at(kMessages / 2);
    for (auto _ : state) {
        // The result goes into a new variable rather than back into list, so the list does not
        // grow from one iteration to the next.
        auto merged = message_merge::upsert(list, incoming, QStringLiteral("u1"));
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeOneMessageIntoTenThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin on construction. A value
    // already in the environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so a mistyped one is still there and stops
    // the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
