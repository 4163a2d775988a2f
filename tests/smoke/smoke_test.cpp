/*
 * Checks that the tests run on Qt's offscreen platform, needing no display.
 */
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(Smoke, RunsOnOffscreenPlatform) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
