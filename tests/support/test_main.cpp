#include "dev_server.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test program runs inside one QGuiApplication on the offscreen
// platform, with Qt's test-mode folders so no real user data is touched.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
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
