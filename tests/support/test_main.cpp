#include "dev_server.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// Every test program runs inside one QGuiApplication on the offscreen
// platform, with Qt's test-mode folders so no real user data is touched.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Qt's test-mode folders lie under the home, and programs run side by
    // side: a program's other shards, other programs, other checkouts. With
    // one home they would share one store, and one emptying the picture
    // cache would pull the folder from under another's download. Each
    // process keeps a home of its own, which the programs it starts inherit.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("quillo-test-home-XXXXXX")));
    if (!home.isValid()) {
        fprintf(stderr, "no home folder for the tests: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName("Quillo");
    QGuiApplication::setApplicationName("QuilloTests");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's shared dev server ends with its tests, while Qt still runs.
    struct SharedServer : ::testing::Environment {
        void TearDown() override { DevServer::releaseShared(); }
    };
    ::testing::AddGlobalTestEnvironment(new SharedServer);
    return RUN_ALL_TESTS();
}
