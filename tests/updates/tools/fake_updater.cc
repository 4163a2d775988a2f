// A stand-in for the installation's updater program. It appends to the file
// named by QUILLO_FAKE_UPDATER_RECORD:
//   "exe <its own path>"
//   "args <argument>|<argument>|..."
//   "client ended" once the process given by --pid is gone, or
//   "client still running" when QUILLO_FAKE_UPDATER_WAIT_MS (default 60000)
//   passed first.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

void noteLine(const QByteArray& line) {
    QFile record(qEnvironmentVariable("QUILLO_FAKE_UPDATER_RECORD"));
    if (!record.open(QIODevice::Append)) return;
    record.write(line + '\n');
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    noteLine("exe " + QCoreApplication::applicationFilePath().toUtf8());
    noteLine("args " + args.join(QLatin1Char('|')).toUtf8());
    const qsizetype at = args.indexOf(QStringLiteral("--pid"));
    const QString pid = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    bool ok = false;
    const int waitMs = qEnvironmentVariableIntValue("QUILLO_FAKE_UPDATER_WAIT_MS", &ok);
    QElapsedTimer waited;
    waited.start();
    while (!pid.isEmpty() && QFileInfo::exists(QStringLiteral("/proc/") + pid)) {
        if (waited.elapsed() > (ok ? waitMs : 60000)) {
            noteLine("client still running");
            return 0;
        }
        QThread::msleep(20);
    }
    noteLine("client ended");
    return 0;
}
