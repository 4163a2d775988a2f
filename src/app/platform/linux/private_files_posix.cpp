/*
 * Creates folders and files that only their owner may use, with mode 0700 for a folder and 0600
 * for a file.
 */
#if !defined(_WIN32)

#include "platform/private_files.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

bool makePrivateFile(const QString& path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        // O_EXCL: never truncate or follow into a file someone else made.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    // Also reached when the exclusive create fails, so an existing file gets its mode tightened.
    return ::chmod(native.constData(), S_IRUSR | S_IWUSR) == 0;
}

#endif
