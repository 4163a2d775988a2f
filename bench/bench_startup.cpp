// Start-up as a user feels it: from starting the `quillo` process to its first
// frame, and to the sign-in screen on a fresh installation, with the private
// memory at the sign-in screen; beside it the same figures of a bare Qt Quick
// window (bare_quick_window). Under a display (DISPLAY set, e.g. xvfb-run) the
// real X window is used, else the offscreen platform.
//
// Both report their start-up phases ("QUILLO_PHASE <name> <monotonic ms>
// <private kB> <private dirty kB>"); the benchmark prints, per phase, the
// time since it started the process and the private memory then (averages of
// the runs), so the cost of each step before the first frame can be read off
// against the bare window's. The dirty part is shown apart: the clean part is
// mostly library pages, which count as private only while no other process
// maps them, so it swings with whatever else runs on the machine.
//
// QUILLO_BENCH_BIN_DIR names another build's bin folder (holding `quillo`,
// its data folder and `bare_quick_window`) to measure instead of this
// build's, so two builds can be compared in turns under the same load.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "build_paths.h"

namespace {

struct Phase {
    double ms = 0;  // since the process was started
    double privateKb = 0;
    double dirtyKb = 0;
};

struct Marks {
    QByteArray firstFrameSize;  // "<width>x<height>" of the first frame drawn
    double firstFrameMs = -1;
    double signInMs = -1;
    long privateKb = -1;
    std::vector<std::pair<std::string, Phase>> phases;  // in the order reported
};

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Sums of the phases over the runs, in the order first seen.
struct PhaseTable {
    std::vector<std::string> order;
    std::map<std::string, Phase> sum;
    std::map<std::string, int> count;

    void add(const Marks& marks) {
        for (const auto& [name, phase] : marks.phases) {
            if (!count.count(name)) order.push_back(name);
            sum[name].ms += phase.ms;
            sum[name].privateKb += phase.privateKb;
            sum[name].dirtyKb += phase.dirtyKb;
            ++count[name];
        }
    }
    void print(const char* title) const {
        std::printf("\n%s: start-up phases (mean of the runs; ms since the process was started)\n",
                    title);
        std::printf("  %-22s %10s %12s %10s\n", "phase", "ms", "private MB", "dirty MB");
        for (const std::string& name : order) {
            const Phase& total = sum.at(name);
            const int n = count.at(name);
            std::printf("  %-22s %10.1f %12.1f %10.1f\n", name.c_str(), total.ms / n,
                        total.privateKb / 1024.0 / n, total.dirtyKb / 1024.0 / n);
        }
        std::fflush(stdout);
    }
};

QString benchBinDir() {
    const QString other = qEnvironmentVariable("QUILLO_BENCH_BIN_DIR");
    return other.isEmpty() ? quilloBinDir() : other;
}

// The sizes the first frames were drawn at, over the runs.
std::map<std::string, int>& firstFrameSizes() {
    static std::map<std::string, int> sizes;
    return sizes;
}

PhaseTable& clientPhases() {
    static PhaseTable table;
    return table;
}

PhaseTable& barePhases() {
    static PhaseTable table;
    return table;
}

// The private dirty memory at the last phase reported.
double lastDirtyMb(const Marks& marks) {
    return marks.phases.empty() ? 0 : marks.phases.back().second.dirtyKb / 1024.0;
}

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
    const double startedAt = monotonicMs();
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
            if (line.startsWith("QUILLO_FIRST_FRAME_SIZE ")) marks.firstFrameSize = line.mid(24);
            if (line.startsWith("QUILLO_PRIVATE_KB ")) marks.privateKb = line.mid(18).toLong();
            if (line.startsWith("QUILLO_PHASE ")) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 5)
                    marks.phases.push_back({words.at(1).toStdString(),
                                            {words.at(2).toDouble() - startedAt,
                                             words.at(3).toDouble(), words.at(4).toDouble()}});
            }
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
    double dirtyTotal = 0;
    for (auto _ : state) {
        const Marks marks = runOnce(benchBinDir() + QStringLiteral("/quillo"));
        if (marks.firstFrameMs < 0 || marks.signInMs < 0) {
            state.SkipWithError("the client did not report its start-up marks");
            return;
        }
        state.SetIterationTime(marks.signInMs / 1000.0);
        clientPhases().add(marks);
        ++firstFrameSizes()[marks.firstFrameSize.isEmpty() ? std::string("unreported")
                                                           : marks.firstFrameSize.toStdString()];
        firstFrameTotal += marks.firstFrameMs;
        signInTotal += marks.signInMs;
        privateTotal += marks.privateKb / 1024.0;
        dirtyTotal += lastDirtyMb(marks);
    }
    state.counters["first_frame_ms"] = firstFrameTotal / double(state.iterations());
    state.counters["sign_in_ms"] = signInTotal / double(state.iterations());
    state.counters["private_mb"] = privateTotal / double(state.iterations());
    state.counters["private_dirty_mb"] = dirtyTotal / double(state.iterations());
}
BENCHMARK(BM_StartToFirstFrameAndSignIn)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_BareQuickWindowFirstFrame(benchmark::State& state) {
    double firstFrameTotal = 0;
    double privateTotal = 0;
    double dirtyTotal = 0;
    for (auto _ : state) {
        const Marks marks = runOnce(benchBinDir() + QStringLiteral("/bare_quick_window"));
        if (marks.firstFrameMs < 0) {
            state.SkipWithError("the bare window did not report its first frame");
            return;
        }
        state.SetIterationTime(marks.firstFrameMs / 1000.0);
        barePhases().add(marks);
        firstFrameTotal += marks.firstFrameMs;
        privateTotal += marks.privateKb / 1024.0;
        dirtyTotal += lastDirtyMb(marks);
    }
    state.counters["first_frame_ms"] = firstFrameTotal / double(state.iterations());
    state.counters["private_mb"] = privateTotal / double(state.iterations());
    state.counters["private_dirty_mb"] = dirtyTotal / double(state.iterations());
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
    if (!clientPhases().order.empty()) clientPhases().print("quillo");
    for (const auto& [size, runs] : firstFrameSizes())
        std::printf("quillo: first frame drawn at %s in %d run(s)\n", size.c_str(), runs);
    if (!barePhases().order.empty()) barePhases().print("bare Qt Quick window");
    return 0;
}
