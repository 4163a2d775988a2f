#pragma once
// A view test over the dev server: the server starts once per suite and is
// reset before each test.
#include "dev_server.h"
#include "view_fixture.h"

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

    static inline DevServer* server = nullptr;
};
