#pragma once
// The installation's updater program as this system names it: the file
// beside our executable, the executable it starts again, and the folder its
// temporary copy is started from (outside the installation it replaces).

#include <QString>

namespace updater_program {

// "quillo_updater" here, "quillo_updater.exe" on Windows.
QString updaterFileName();
// The client's executable the updater starts again ("quillo", "quillo.exe").
QString clientExecutableName();
// The copy's file name for the given moment: "quillo_updater_<ms>" (".exe").
QString copyFileName(qint64 msSinceEpoch);

}  // namespace updater_program
