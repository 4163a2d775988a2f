// Start-up as a user feels it: from starting the `quillo` process to its first
// frame, and to the sign-in screen on a fresh installation, with the private
// memory at the sign-in screen; beside it the same figures of a bare Qt Quick
// window (bare_quick_window). Under a display (DISPLAY set, e.g. xvfb-run) the
// real X window is used, else the offscreen platform.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "build_paths.h"

namespace {

struct Marks {
    double firstFrameMs = -1;
    double signInMs = -1;
    long privateKb = -1;
};

Marks runOnce(const QString& program) {
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLO_STARTUP_PROBE", "1");
    env.insert("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    // A fresh installation: no tokens, no saved settings.
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("HOME", home.path());
    env.insert("QUILLO_SERVER_URL", "http://127.0.0.1:9");
    process.setProcessEnvironment(env);
    process.setProgram(program);
    Marks marks;
    QElapsedTimer clock;
    clock.start();
    process.start();
    QByteArray pending;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardOutput();
        int newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline).trimmed();
            pending.remove(0, newline + 1);
            const double ms = clock.nsecsElapsed() / 1e6;
            if (line == "QUILLO_FIRST_FRAME") marks.firstFrameMs = ms;
            if (line == "QUILLO_SIGN_IN_SHOWN") marks.signInMs = ms;
            if (line.startsWith("QUILLO_PRIVATE_KB ")) marks.privateKb = line.mid(18).toLong();
        }
        if (clock.elapsed() > 30000) {
            process.kill();
            break;
        }
    }
    process.waitForFinished(5000);
    return marks;
}

void BM_StartToFirstFrameAndSignIn(benchmark::State& state) {
    double firstFrameTotal = 0;
    double signInTotal = 0;
    double privateTotal = 0;
    for (auto _ : state) {
        const Marks marks = runOnce(QStringLiteral(QUILLO_BIN_DIR "/quillo"));
        if (marks.firstFrameMs < 0 || marks.signInMs < 0) {
            state.SkipWithError("the client did not report its start-up marks");
            return;
        }
        state.SetIterationTime(marks.signInMs / 1000.0);
        firstFrameTotal += marks.firstFrameMs;
        signInTotal += marks.signInMs;
        privateTotal += marks.privateKb / 1024.0;
    }
    state.counters["first_frame_ms"] = firstFrameTotal / double(state.iterations());
    state.counters["sign_in_ms"] = signInTotal / double(state.iterations());
    state.counters["private_mb"] = privateTotal / double(state.iterations());
}
BENCHMARK(BM_StartToFirstFrameAndSignIn)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_BareQuickWindowFirstFrame(benchmark::State& state) {
    double firstFrameTotal = 0;
    double privateTotal = 0;
    for (auto _ : state) {
        const Marks marks = runOnce(QStringLiteral(QUILLO_BIN_DIR "/bare_quick_window"));
        if (marks.firstFrameMs < 0) {
            state.SkipWithError("the bare window did not report its first frame");
            return;
        }
        state.SetIterationTime(marks.firstFrameMs / 1000.0);
        firstFrameTotal += marks.firstFrameMs;
        privateTotal += marks.privateKb / 1024.0;
    }
    state.counters["first_frame_ms"] = firstFrameTotal / double(state.iterations());
    state.counters["private_mb"] = privateTotal / double(state.iterations());
}
BENCHMARK(BM_BareQuickWindowFirstFrame)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
