// The journal as a user with a full journal feels it: reading the view of
// 2,000 items with 200 attachments from the local database, the first sync
// that pushes all of them sealed to the dev server on loopback, the pull of
// all of them by a second device of the same identity, and rebuilding the
// reminders of 500 dated tickets.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "bench_support.h"
#include "build_paths.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/journal/journal_repository.h"
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "e2e/device_key_store.h"
#include "platform/credential_store.h"
#include "platform/recording_notification_layer.h"
#include "services/journal/journal_reminders.h"
#include "services/journal/journal_sync_service.h"

namespace {

// Times a journal's view, push, pull and reminder scheduling with Google Benchmark, over on-disk
// databases and a local server process. main starts the server, then builds and fills the global
// writer device before the benchmarks run. The view, push and pull benchmarks share that writer,
// and order matters: the push puts on the server what new reader devices later pull. The reminder
// benchmark stands apart, with its own container and a recording notification layer. Asynchronous
// calls are driven to their end with QCoro::waitFor.
constexpr int kItems = 2000;
constexpr int kAttachments = 200;
constexpr int kAttachmentBytes = 64 * 1024;

QString serverUrl;
QTemporaryDir* scratch = nullptr;

// One device of Anna's: its own database, store and HTTP client, signed in.
struct Device {
    explicit Device(const QString& name, std::shared_ptr<CredentialStore> sharedStore = {}) {
        const QString dir = scratch->filePath(name);
        QDir().mkpath(dir);
        store = sharedStore ? sharedStore : createPlatformCredentialStore(dir + "/store.dat");
        container.overrideWith(appSecureStorageProvider, std::make_unique<AppSecureStorage>(store));
        // The key store gets its user from this callback; the fixed id gives the writer and the
        // readers the same one without asking the session.
        container.overrideWith(deviceKeyStoreProvider, std::make_unique<DeviceKeyStore>(store, [] {
                                   return std::optional<QString>("u-anna");
                               }));
        container.overrideWith(localDbProvider,
                               std::make_unique<LocalDb>(LocalDbOptions{.path = dir + "/q.db"}));
        // The session starts first: its start configures the HTTP client from
        // the (empty) store, which would drop the tokens set below.
        container.overrideWith(apiProvider, std::make_unique<ApiClient>(serverUrl));
        QCoro::waitFor(container.read(sessionProvider).whenStarted());
        ApiClient* api = &container.read(apiProvider);
        api->configure(std::nullopt, std::nullopt);
        auto login = api->post("/api/auth/login", QJsonObject{{"email", "anna@quillo.test"},
                                                              {"password", "quillo-demo"},
                                                              {"platform", "linux"},
                                                              {"deviceLabel", name},
                                                              {"clientLabel", "bench"}});
        const QJsonObject tokens = QCoro::waitFor(std::move(login)).data.toObject();
        api->configure(tokens.value("accessToken").toString(),
                       tokens.value("refreshToken").toString());
        QCoro::waitFor(container.read(localDbProvider).init());
    }
    JournalRepository& repo() { return container.read(journalRepositoryProvider); }
    void sync() { QCoro::waitFor(container.read(journalSyncServiceProvider).sync()); }

    // Members are destroyed in reverse order, so the container and the services in it go before
    // this reference to the store.
    std::shared_ptr<CredentialStore> store;
    ProviderContainer container;
};

// Works one item at a time, since createItem supplies the localId that the attachment refers to.
// The path is taken by value so that it lives in the coroutine frame across suspensions, while
// repo must outlive the task. Of 2,000 items, i % 3 gives 667 tickets, 667 checklists and 666
// notes; the first 200 get an attachment each, whatever their kind.
QCoro::Task<void> fill(JournalRepository* repo, QString source) {
    for (int i = 0; i < kItems; ++i) {
        const JournalKind kind = i % 3 == 0   ? JournalKind::ticket
                                 : i % 3 == 1 ? JournalKind::checklist
                                              : JournalKind::note;
        auto creating = repo->createItem(kind, QStringLiteral("Item %1").arg(i));
        JournalItem item = co_await std::move(creating);
        item = item.copyWith({.body = QStringLiteral("Body of item %1, a few words long.").arg(i),
                              .checklistItems =
                                  QList<JournalChecklistEntry>{
                                      {newJournalLocalId(), QStringLiteral("first"), true},
                                      {newJournalLocalId(), QStringLiteral("second"), false}},
                              .ticketDateMs = 1900000000000LL + i});
        auto saving = repo->saveItem(item);
        co_await std::move(saving);
        if (i < kAttachments) {
            auto adding = repo->addAttachment(QStringLiteral("scan-%1.pdf").arg(i), item.localId,
                                              QStringLiteral("application/pdf"), source);
            co_await std::move(adding);
        }
    }
}

// A global, so main has to reset it: static destruction would come only after the application
// object and the scratch directory are gone.
std::unique_ptr<Device> writer;

void BM_JournalLoadView(benchmark::State& state) {
    std::size_t items = 0;
    for (auto _ : state) {
        const JournalViewState view = QCoro::waitFor(writer->repo().loadView());
        items = std::size_t(view.items.size());
    }
    state.counters["items"] = double(items);
}

void BM_JournalFullPush(benchmark::State& state) {
    for (auto _ : state) writer->sync();
    state.counters["items"] = kItems;
    state.counters["attachments"] = kAttachments;
}

// Only reader->sync() is timed; the login, the key import, the check and the teardown fall in
// paused stretches.
void BM_JournalFullPull(benchmark::State& state) {
    // Numbers the readers, so that within a run each has its own directory and pulls into an empty
    // database: reader0, then reader1.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh device each time, with the writer's identity and vault.
        auto reader = std::make_unique<Device>(QStringLiteral("reader%1").arg(round++));
        // The import has to come before the sync: the items were pushed sealed, and the login
        // alone does not bring the writer's identity.
        reader->container.read(deviceKeyStoreProvider)
            .importIdentity(writer->container.read(deviceKeyStoreProvider).exportIdentitySeed());
        state.ResumeTiming();
        reader->sync();
        state.PauseTiming();
        const auto pulled = QCoro::waitFor(reader->repo().loadView()).items.size();
        reader.reset();
        if (pulled != kItems) {
            // SkipWithError marks the run as failed but does not leave a range-for loop, hence the
            // break.
            state.SkipWithError("the pull missed items");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_JournalReminderSync500(benchmark::State& state) {
    ProviderContainer container;
    container.overrideWith(appLocalizationsProvider,
                           std::make_unique<LocalizationsNotifier>(QStringLiteral("en")));
    // overrideWith hands back the object it now holds by its base type; the cast relies on that
    // object being created as a RecordingNotificationLayer in this same statement.
    auto& layer = static_cast<RecordingNotificationLayer&>(container.overrideWith(
        notificationLayerProvider,
        std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
    QList<JournalItem> tickets;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 500; ++i) {
        JournalItem t;
        t.localId = newJournalLocalId();
        t.kind = JournalKind::ticket;
        t.title = QStringLiteral("Ticket %1").arg(i);
        // Dates run from 5 to 504 hours ahead, 21 days at most, so no ticket is already past when
        // the sync starts.
        t.ticketDateMs = now + (i + 5) * 60 * 60 * 1000LL;
        tickets.append(t);
    }
    auto& reminders = container.read(journalTicketRemindersProvider);
    for (auto _ : state) QCoro::waitFor(reminders.sync(true, tickets));
    state.counters["scheduled"] = double(layer.scheduledIds().size());
}

BENCHMARK(BM_JournalLoadView)->Unit(benchmark::kMillisecond);
// One iteration only, because a second sync would find the items already pushed. Benchmarks run in
// the order registered, and this one must precede the pull, which would otherwise find no items on
// the server.
BENCHMARK(BM_JournalFullPush)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JournalFullPull)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JournalReminderSync500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    QProcess server;
    const int port =
        startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
    if (port == 0) {
        fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    serverUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QFile source(dir.filePath("scan.pdf"));
    source.open(QIODevice::WriteOnly);
    // The 65,536 bytes are filled as 16,384 quint32 values; the size must stay a multiple of 4, or
    // the last bytes would be left uninitialised.
    QByteArray bytes(kAttachmentBytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    source.write(bytes);
    source.close();
    writer = std::make_unique<Device>(QStringLiteral("writer"));
    QCoro::waitFor(fill(&writer->repo(), source.fileName()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    writer.reset();
    // Closes the server's standard input and gives it up to 5 seconds to exit; if it is still
    // running after that, the QProcess destructor kills it.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
