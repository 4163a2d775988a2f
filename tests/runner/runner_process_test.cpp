// The real quillo executable: what the client receives, and the exit codes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/client_entry.h"
#include "runner_paths.h"

namespace {

struct ProcessRun {
    // Replaced by whatever QProcess reports after the run; meaningful only when finished is true.
    int exitCode = -1;
    bool finished = false;
    QString output;
};

// Runs the program to its end and returns its output, standard error included. The extra variables
// are merged last, so they override both the inherited environment and the Qt settings made here.
ProcessRun runQuillo(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessRun run;
    // False when 60 seconds pass or the program could not be started.
    run.finished = process.waitForFinished(60000);
    if (!run.finished) process.kill();
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// The client writes what it received as a JSON array to the file named in its environment. The
// file must be read before dir goes out of scope and deletes it.
QStringList argumentsSeenByClient(const QStringList& arguments) {
    QTemporaryDir dir;
    const QString file = dir.filePath("args.json");
    QProcessEnvironment env;
    env.insert(kTestArgsFileVariable, file);
    const ProcessRun run = runQuillo(quilloRunnerPath(), arguments, env);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // Reported separately, because an empty list is also the right answer for a run without
        // arguments.
        ADD_FAILURE() << "the client wrote no arguments: " << run.output.toStdString();
        return {};
    }
    QStringList seen;
    for (const auto& v : QJsonDocument::fromJson(f.readAll()).array()) seen << v.toString();
    return seen;
}

// A copy of the runner beside a client library of our choice.
class RunnerInstall {
public:
    // Creates the data folder but no library; the test puts its own there or leaves it missing.
    RunnerInstall() {
        QDir(m_dir.path()).mkpath("data");
        QFile::copy(quilloRunnerPath(), program());
    }
    QString program() const { return m_dir.filePath("quillo"); }
    QString library() const { return m_dir.filePath("data/app.so"); }

private:
    QTemporaryDir m_dir;
};

}  // namespace

TEST(RunnerProcess, HandsTheClientExactlyItsArguments) {
    EXPECT_EQ(argumentsSeenByClient({"a", "b"}), (QStringList{"a", "b"}));
    EXPECT_EQ(argumentsSeenByClient({}), QStringList{});
    // An empty argument, non-ASCII text and an argument with a space must arrive unsplit and
    // unchanged.
    EXPECT_EQ(argumentsSeenByClient({"", "árvíztűrő", "--flag=x y"}),
              (QStringList{"", "árvíztűrő", "--flag=x y"}));
}

TEST(RunnerProcess, EndsWithCodeOneWhenTheEngineCannotStart) {
    struct Case {
        const char* name;
        const char* stubMode;  // null: no stub copied
        bool garbageLibrary;
    };
    const std::vector<Case> cases = {
        {"no engine", "no-engine", false},
        {"engine without view", "no-view", false},
        {"view without native window", "ok", false},
        {"client library missing", nullptr, false},
        {"client library unreadable", nullptr, true},
    };
    for (const auto& c : cases) {
        RunnerInstall install;
        // With neither a stub nor garbage the data folder stays empty, which is the missing
        // library case.
        if (c.stubMode) {
            ASSERT_TRUE(QFile::copy(quilloStubEnginePath(), install.library()));
        }
        if (c.garbageLibrary) {
            // The file is closed when this block ends, so its bytes are written before the runner
            // starts.
            QFile f(install.library());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a library");
        }
        QProcessEnvironment env;
        if (c.stubMode) env.insert("QUILLO_STUB_ENGINE", c.stubMode);
        const ProcessRun run = runQuillo(install.program(), {"a"}, env);
        EXPECT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.output.toStdString();
    }
}
