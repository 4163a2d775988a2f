#ifdef _WIN32

#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>

// The application-data folder under the user's profile is the user's alone
// already: its inherited access list is what keeps others out.
bool makePrivateFolder(const QString& folder) {
    return QDir().mkpath(folder);
}

bool makePrivateFile(const QString& path, bool create) {
    Q_UNUSED(create);
    return QFileInfo::exists(path);
}

#endif  // _WIN32
