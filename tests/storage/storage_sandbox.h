#pragma once
// A home folder of its own for the whole test program (HOME and the XDG
// folders point into it), holding the client's files of every storage
// bucket beside files of the user's own and of other programs. Tests check
// that after every clean-up each file that is not the client's is still there,
// byte for byte.

#include "services/storage/storage_service.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sandbox {

// Set once, before any test (and so before the caches pick their folders).
inline QString home() {
    static const QString path = [] {
        static QTemporaryDir dir;
        const QString h = dir.path();
        qputenv("HOME", h.toUtf8());
        qputenv("XDG_DATA_HOME", (h + "/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (h + "/.cache").toUtf8());
        qputenv("XDG_CONFIG_HOME", (h + "/.config").toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        return h;
    }();
    return path;
}

inline void writeFile(const QString& path, qint64 bytes, char fill = 'x') {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(QByteArray(bytes, fill)), bytes);
}

inline QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What each bucket holds after populate(), in bytes.
struct Placed {
    qint64 database = 1000;
    qint64 media = 2000 + 300 + 50;
    qint64 image = 4000 + 60;
    qint64 temporary = 5000 + 700 + 10;
    qint64 updates = 6000;
    qint64 avatars = 800;
    qint64 other = 90;
};

class Home {
public:
    Home() : m_home(home()) {}

    StoragePlaces places() const { return StoragePlaces::current(); }
    QString support() const { return places().support; }
    QString temporary() const { return places().temporary; }
    QString updates() const { return places().updates; }
    QString documents() const {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString path(const QString& relative) const { return m_home + "/" + relative; }

    // Empties the home and fills it again.
    void reset() {
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home);
        QDir().mkpath(m_home + "/systmp");
        m_foreign.clear();
    }

    // The client's files of every bucket (sizes as in Placed), links that
    // point at the user's files, and the user's and other programs' files.
    void populate(bool withDatabase = true) {
        const QDir s(support());
        if (withDatabase) writeFile(s.filePath("quillo.db"), 1000);
        writeFile(s.filePath("quillo_media/a1b2.jpg"), 2000);
        writeFile(s.filePath("quillo_media/sub/c3.mp4"), 300);
        writeFile(s.filePath("quillo_media.json"), 50);
        writeFile(s.filePath("libCachedImageData/p.png"), 4000);
        writeFile(s.filePath("libCachedImageData.json"), 60);
        writeFile(s.filePath("contact_avatars/u-bence.jpg"), 800);
        writeFile(s.filePath("notes_of_the_client.dat"), 90);
        const QDir t(temporary());
        writeFile(t.filePath("upload_1765700000000.mp4"), 5000);
        writeFile(t.filePath("transcode/part_1.bin"), 700);
        writeFile(t.filePath(".resume_1765700000001.json"), 10);
        writeFile(QDir(updates()).filePath("Quillo-setup-1.7.0.exe"), 6000);

        // The user's own files and other programs' files, beside the client's.
        const QDir d(documents());
        foreign(d.filePath("notes.txt"), 111);
        foreign(d.filePath("updates/my-installer.exe"), 2222);  // the user's own "updates"
        foreign(d.filePath("big-video.mp4"), 100000);
        foreign(path("systmp/other-program.tmp"), 333);
        foreign(path(".cache/otherapp/cache.bin"), 444);
        foreign(path(".local/share/otherapp/data.bin"), 555);
        foreign(QDir(support()).absoluteFilePath("../../OtherOrg/data.bin"), 666);
        foreign(QDir(temporary()).absoluteFilePath("../../OtherApp/tmp/x.bin"), 777);

        // Links from the client's folders to the user's files: never counted,
        // never followed when clearing.
        ASSERT_TRUE(
            QFile::link(d.filePath("big-video.mp4"), s.filePath("quillo_media/linked.mp4")));
        ASSERT_TRUE(QFile::link(documents(), t.filePath("documents-link")));
        ASSERT_TRUE(QFile::link(d.filePath("updates"), QDir(updates()).filePath("user-updates")));
        ASSERT_TRUE(QFile::link(documents(), s.filePath("contact_avatars/docs")));
    }

    // Every file of the user's or of other programs is still there, unchanged.
    void expectForeignIntact() const {
        for (auto it = m_foreign.begin(); it != m_foreign.end(); ++it)
            EXPECT_EQ(digest(it.key()), it.value())
                << "changed or gone: " << it.key().toStdString();
    }
    QStringList foreignFiles() const { return m_foreign.keys(); }

private:
    void foreign(const QString& path, qint64 bytes) {
        writeFile(path, bytes, 'u');
        m_foreign.insert(QFileInfo(path).absoluteFilePath(), digest(path));
    }

    QString m_home;
    QMap<QString, QByteArray> m_foreign;
};

}  // namespace sandbox
