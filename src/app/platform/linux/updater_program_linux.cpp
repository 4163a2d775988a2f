#ifndef _WIN32
// No updater ships for Linux; the names are those a Linux installation
// would use, so the hand-off can be driven and tested here.

#include "platform/updater_program.h"

namespace updater_program {

QString updaterFileName() {
    return QStringLiteral("quillo_updater");
}

QString clientExecutableName() {
    return QStringLiteral("quillo");
}

QString copyFileName(qint64 msSinceEpoch) {
    return QStringLiteral("quillo_updater_%1").arg(msSinceEpoch);
}

}  // namespace updater_program
#endif
