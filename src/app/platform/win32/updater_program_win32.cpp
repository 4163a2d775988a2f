/*
 * Gives the Windows file names of updater and client; a copy's name carries a millisecond count,
 * so copies from different moments differ.
 */
#ifdef _WIN32
#include "platform/updater_program.h"

namespace updater_program {

QString updaterFileName() {
    return QStringLiteral("quillo_updater.exe");
}

QString clientExecutableName() {
    return QStringLiteral("quillo.exe");
}

QString copyFileName(qint64 msSinceEpoch) {
    return QStringLiteral("quillo_updater_%1.exe").arg(msSinceEpoch);
}

}  // namespace updater_program
#endif
