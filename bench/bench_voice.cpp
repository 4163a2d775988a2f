// Voice messages: a chat of 500 voice messages scrolled from the newest to
// the oldest, every bubble that comes into view asked to seek (which makes
// its player), with the private memory the scroll added and the most players
// alive at once (they go with their bubbles); and a 30-minute recording on
// the fake microphone in virtual time (36,000 level samples) with the CPU
// time and memory it cost the voice sheet.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/base/clock.h"
#include "core/capture/voice_record_pull_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"
#include "services/upload/upload_video_prepare.h"
#include "widgets/capture/audio_message_player.h"
#include "widgets/capture/voice_record_sheet.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <functional>

#include "bench_support.h"
#include "household_snapshots.h"

namespace {

const QString kVoiceConv = QStringLiteral("c-voice");
constexpr int kVoiceMessages = 500;

QList<QJsonObject> voiceMessages() {
    QList<QJsonObject> all;
    for (int i = 0; i < kVoiceMessages; ++i) {
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-(kVoiceMessages - i) * 60LL);
        all << QJsonObject{
            {"id", QStringLiteral("v%1").arg(i)},
            {"conversationId", kVoiceConv},
            {"senderId", i % 2 ? "u1" : "u0"},
            {"type", "audio"},
            {"media", QJsonObject{{"url", QStringLiteral("/api/media/file/v%1.m4a").arg(i)},
                                  {"durationMs", 4000 + i * 37}}},
            {"createdAt", at.toString(Qt::ISODateWithMs)}};
    }
    return all;
}

// The players of the bubbles on screen: a list's rows are in the visual
// tree only (not QObject children of the chat), each player a child of its
// bubble's item.
QList<VoiceMessagePlayer*> shownVoicePlayers(QQuickItem* root) {
    QList<VoiceMessagePlayer*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        out << item->findChildren<VoiceMessagePlayer*>(Qt::FindDirectChildrenOnly);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return out;
}

double voiceCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void BM_VoiceChatScrollThrough500(benchmark::State& state) {
    HouseholdInstallation app(householdPeople(2), householdDirectChat(kVoiceConv), voiceMessages());
    auto& conversations = app.container.read(conversationsProvider);
    waitUntil([&] { return conversations.state().hasValue(); });
    app.signInAs(householdUserId(0));
    auto& players = static_cast<RecordingAudioPlayerFactory&>(app.container.overrideWith(
        audioPlayerFactoryProvider,
        std::unique_ptr<AudioPlayerFactory>(std::make_unique<RecordingAudioPlayerFactory>())));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(720, 900);
    engine.setIncubationController(window.incubationController());
    window.show();
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillo
        ChatScreen { width: 720; height: 900; conversationId: "c-voice"; embedded: true })",
                      QUrl());
    std::unique_ptr<QQuickItem> chat(qobject_cast<QQuickItem*>(component.create()));
    if (!chat) {
        state.SkipWithError("the chat did not show");
        return;
    }
    chat->setParentItem(window.contentItem());
    auto* model = chat->property("model").value<ChatScreenModel*>();
    QQuickItem* list = nullptr;
    if (!waitUntil([&] {
            list = chat->findChild<QQuickItem*>("chatMessageList");
            return list && model && model->listSettled();
        })) {
        state.SkipWithError("the list did not settle");
        return;
    }
    const double before = privateMb();
    int peakAlive = 0;
    int steps = 0;
    for (auto _ : state) {
        // Towards the oldest message a screen at a time, until no older page is left.
        double lastY = 1e18;
        for (int guard = 0; guard < 2000; ++guard) {
            for (VoiceMessagePlayer* p : shownVoicePlayers(chat.get()))
                if (!p->loaded()) p->seekToRatio(0.3);
            waitUntil([] { return false; }, 15);
            peakAlive = std::max(peakAlive, players.alive());
            const double y = list->property("contentY").toDouble();
            const double origin = list->property("originY").toDouble();
            if (y <= origin + 1 && std::abs(y - lastY) < 1) break;
            lastY = y;
            scrollTo(list, std::max(origin, y - 700));
            ++steps;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["scroll_steps"] = steps;
    state.counters["players_made"] = players.made;
    state.counters["players_peak_alive"] = peakAlive;
    state.counters["players_alive_at_end"] = players.alive();
    state.counters["private_added_mb"] = privateMb() - before;
    chat.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_VoiceChatScrollThrough500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

class VoiceBenchClock : public Clock {
public:
    qint64 monotonicMs() const override { return m_ms; }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_ms, Qt::UTC); }
    std::unique_ptr<AppTimer> createTimer(QObject* parent) override {
        return Clock::system().createTimer(parent);
    }
    qint64 m_ms = 1'000'000;
};

// Thirty minutes of level samples, 20 a second, as the microphone sends
// them, and the elapsed time every second.
void BM_VoiceRecordingThirtyMinutes(benchmark::State& state) {
    QTemporaryDir dir;
    setUploadTempFolder(dir.path());
    ProviderContainer container;
    VoiceBenchClock clock;
    container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
    container.overrideWith(
        audioRecorderFactoryProvider,
        std::unique_ptr<AudioRecorderFactory>(
            std::make_unique<FakeAudioRecorderFactory>(clock, QString(), QList<double>{})));
    VoiceRecordPullController pull(clock);
    VoiceRecordSheetModel sheet(
        container, &pull, [] { return kVoiceConv; }, [] { return std::optional<QString>(); });
    pull.snapOpen();
    sheet.startRecording();
    waitUntil([&] { return pull.phase() == VoiceRecordPullController::Recording; });
    AudioRecorder* recorder = sheet.recorder();
    const double beforeMb = privateMb();
    const double beforeCpu = voiceCpuMs();
    constexpr int kSamples = 30 * 60 * 20;
    for (auto _ : state) {
        // The level signal of the sheet's recorder, as the microphone sends
        // it every 50 ms, and what the live waveform reads at each.
        for (int i = 0; i < kSamples; ++i) {
            clock.m_ms += 50;
            emit recorder->level(-30.0 + (i % 30));
            benchmark::DoNotOptimize(sheet.liveLevels());
        }
    }
    state.counters["cpu_ms"] = voiceCpuMs() - beforeCpu;
    state.counters["cpu_us_per_sample"] = (voiceCpuMs() - beforeCpu) * 1000 / kSamples;
    state.counters["private_added_mb"] = privateMb() - beforeMb;
    state.counters["levels_kept"] = sheet.levelCount();
    pull.dispose();
    setUploadTempFolder({});
}
BENCHMARK(BM_VoiceRecordingThirtyMinutes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
