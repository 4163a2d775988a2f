#pragma once
// A view test over the dev server: the server starts once per suite and is
// reset before each test.
#include "core/shell/app_navigator.h"
#include "dev_server.h"
#include "view_fixture.h"

#include <QQuickItem>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

class DevServerViewTest : public ViewTest {
protected:
    static void SetUpTestSuite() {
        server = new DevServer;
        ASSERT_TRUE(server->start()) << server->startError().toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        server->control("reset");
        ViewTest::SetUp();
    }

    // The app's page stack alone in a white window of `size`, driven by `navigator`.
    void showPageStack(AppNavigator& navigator, QSize size = {480, 820}) {
        view->setColor(Qt::white);
        view->resize(size);
        showText("import QtQuick\nimport Quillo\nAppPageStack {}\n",
                 {{"navigator", QVariant::fromValue(&navigator)}});
        view->resize(size);
        settle(100);
    }
    // Waits until the stack's transition is over: a moving stack takes no taps.
    void pageStackStill() {
        settle(50);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !item("appPageStack")->property("busy").toBool(); }, 10000));
        settle(50);
    }

    static inline DevServer* server = nullptr;
};
