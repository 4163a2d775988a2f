// A tap on a quote 20 pages back: the time from the tap until the quoted
// message is highlighted in view. The conversation is signed in from the
// local store (the server is not reachable), so each older page comes from
// the store; the time holds the 21 pages, the list's reveal and its 260 ms
// scroll animation.

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "household_snapshots.h"

namespace {

// Measures how long a jump from the newest message to the oldest one takes, and splits that time
// in two. JumpInstallation stores a history whose last message quotes its first and signs in, then
// the benchmark shows a ChatScreen and waits until the quoting message is in the list. It calls
// tapQuote and waits for the highlight, while the revealRequested signal marks where paging ends
// and the reveal begins. Installation, engine and screen are made anew per iteration, so no jump
// starts with older pages already loaded.
const QString kChat = QStringLiteral("c-jump");
// 20 pages of 50 behind the newest page.
constexpr int kHistory = 21 * 50 + 10;
const QString kQuoted = QStringLiteral("j0");
const QString kReply = QStringLiteral("j%1").arg(kHistory - 1);

QJsonObject jumpMessage(int i) {
    // Times count back from now, one minute per message: j0 is 1,060 minutes old and j1059 one
    // minute old, so none lies in the future.
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-(kHistory - i) * 60LL);
    QJsonObject m{
        {"id", QStringLiteral("j%1").arg(i)},
        {"conversationId", kChat},
        {"senderId", householdUserId(i % 2)},
        {"type", "text"},
        {"text", QStringLiteral("Line %1 of a long family chat about dinner and cats.").arg(i)},
        {"createdAt", at.toString(Qt::ISODateWithMs)},
        {"readBy",
         QJsonArray{QJsonObject{{"userId", householdUserId(0)}, {"at", at.toString(Qt::ISODate)}}}},
    };
    // Only the newest message carries the quote. Its index must stay the one kReply is built from,
    // because the benchmark taps the quote by that id.
    if (i == kHistory - 1)
        m.insert("replyTo", QJsonObject{{"messageId", kQuoted},
                                        {"senderId", householdUserId(0)},
                                        {"preview", "Line 0 of a long family chat"}});
    return m;
}

QList<QJsonObject> jumpHistory() {
    QList<QJsonObject> all;
    for (int i = 0; i < kHistory; ++i) all << jumpMessage(i);
    return all;
}

struct JumpInstallation : HouseholdInstallation {
    JumpInstallation()
        : HouseholdInstallation(householdPeople(2), householdDirectChat(kChat), jumpHistory()) {
        auto& conversations = container.read(conversationsProvider);
        // The conversations have to arrive through the event loop, so it is turned here before the
        // sign-in.
        waitUntil([&] { return conversations.state().hasValue(); });
        signInAs(householdUserId(0));
        QCoreApplication::processEvents();
    }
};

void BM_ChatJumpTwentyPagesBack(benchmark::State& state) {
    // Despite their names these two hold message rows, not pages, and keep the last iteration's
    // value, whereas the times below are summed over the runs.
    int pagesBefore = 0;
    int pagesAfter = 0;
    // Where the time goes: from the tap until the list is asked to show the
    // row (the paging), and from there until the highlight (the reveal).
    double pagingMs = 0;
    double revealMs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared first, so it outlives the engine, window and screen that use its data.
        auto app = std::make_unique<JumpInstallation>();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(720, 900);
        QQmlComponent component(&engine);
        // The conversation id is written out in the QML and must be kept equal to kChat.
        component.setData(R"(
            import QtQuick
            import Quillo
            ChatScreen { width: 720; height: 900; conversationId: "c-jump"; embedded: true })",
                          QUrl());
        // Creation is split in two so that the screen already has its parent in the window when
        // completeCreate finishes it.
        std::unique_ptr<QQuickItem> item(
            qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
        if (!item) {
            state.SkipWithError("the chat screen did not load");
            return;
        }
        item->setParentItem(window.contentItem());
        component.completeCreate();
        window.show();
        auto* model = item->property("model").value<ChatScreenModel*>();
        // The quoting message must be in the list, since the tap starts from it, and the list item
        // must exist.
        if (!model || !waitUntil([&] {
                return model->listSettled() && model->list() &&
                       model->list()->listIndexOf(kReply) >= 0 &&
                       item->findChild<QQuickItem*>("chatMessageList");
            })) {
            state.SkipWithError("the chat did not show its newest page");
            return;
        }
        // The condition never holds, so this is a plain pause that keeps the event loop turning,
        // letting work left over from the opening run before the clock starts.
        waitUntil([] { return false; }, 300);
        pagesBefore = int(model->list()->messageRows().size());
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        qint64 pagedAt = -1;
        // Connected before the tap, so a request made while tapQuote is still running is caught
        // too. If several come, the last one counts.
        const auto paged = QObject::connect(model, &ChatScreenModel::revealRequested, model,
                                            [&] { pagedAt = clock.elapsed(); });
        model->messages()->tapQuote(kReply, kQuoted, false);
        const bool highlighted =
            waitUntil([&] { return model->highlightedMessageId() == kQuoted; }, 120000, 1);
        const qint64 total = clock.elapsed();
        // The lambda refers to locals of this iteration, so the connection ends before they do.
        QObject::disconnect(paged);
        // With a request at 900 ms and the highlight at 1,300 ms, paging gets 900 and the reveal
        // 400.
        pagingMs += double(pagedAt);
        revealMs += double(total - pagedAt);
        ++runs;

        state.PauseTiming();
        if (!highlighted) {
            state.SkipWithError("the quoted message was not highlighted");
            return;
        }
        // Read before the screen is destroyed, because the model was obtained from it. The
        // teardown of the screen then happens with the timer paused.
        pagesAfter = int(model->list()->messageRows().size());
        item.reset();
        state.ResumeTiming();
    }
    state.counters["messages_before"] = pagesBefore;
    state.counters["messages_after"] = pagesAfter;
    // Without a completed run there is nothing to average, and the division would be by zero.
    if (runs > 0) {
        state.counters["paging_ms"] = pagingMs / runs;
        state.counters["reveal_ms"] = revealMs / runs;
    }
}
BENCHMARK(BM_ChatJumpTwentyPagesBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // A platform chosen in the environment is kept; the default has to be set before
    // QGuiApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
