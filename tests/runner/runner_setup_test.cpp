/*
 * Checks the parts of starting the runner that need no real window: scaling the first window for a
 * monitor, building the project settings and their C form, and the order of startup steps with the
 * exit code. The startup tests pass a fake host that records each call in place of a real message
 * loop. Scaling is compared against a table of expected rectangles.
 */
#include <gtest/gtest.h>

#include "runner_setup.h"

using namespace quillo::runner;

TEST(RunnerSetup, ScalesTheFirstWindowForTheMonitorDpi) {
    struct Case {
        uint32_t dpi;
        WindowRect expected;
    };
    const std::vector<Case> cases = {
        {96, {{10, 10}, {1280, 720}}},
        {144, {{15, 15}, {1920, 1080}}},
        {120, {{12, 12}, {1600, 900}}},
        {168, {{17, 17}, {2240, 1260}}},  // 17.5 truncates toward zero
        {0, {{10, 10}, {1280, 720}}},     // unknown DPI counts as 96
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaleForDpi(kWindowOrigin, kWindowSize, c.dpi), c.expected) << c.dpi;
    }
    // Each value is multiplied by 144 / 96 and truncated toward zero, negatives too: -7 gives
    // -10.5 and then -10, 101 gives 151.5 and then 151.
    EXPECT_EQ(scaleForDpi({-7, 3}, {101, 1}, 144), (WindowRect{{-10, 4}, {151, 1}}));
}

TEST(RunnerSetup, ProjectSettingsPointIntoTheDataFolder) {
    const ProjectSettings s = makeProjectSettings(kDataFolder, {"a", "", "c"});
    EXPECT_EQ(s.clientLibraryPath, "data/app.so");
    EXPECT_EQ(s.icuDataPath, "data/icudtl.dat");
    EXPECT_EQ(s.assetsPath.rfind("data/", 0), 0u);
    EXPECT_EQ(s.entrypointArguments, (std::vector<std::string>{"a", "", "c"}));

    const CProjectSettings c(s);
    // Asserted, not just expected, because the lines below index argv up to 2.
    ASSERT_EQ(c.get()->entrypointArgc, 3);
    EXPECT_STREQ(c.get()->clientLibraryPath, "data/app.so");
    EXPECT_STREQ(c.get()->entrypointArgv[0], "a");
    EXPECT_STREQ(c.get()->entrypointArgv[1], "");
    EXPECT_STREQ(c.get()->entrypointArgv[2], "c");
}

namespace {

struct FakeStartupHost : StartupHost {
    bool createSucceeds = true;
    int loopResult = 0;
    std::vector<std::string> steps;
    std::string title;
    Point origin;
    Size size;

    bool createWindow(const std::string& t, Point o, Size s) override {
        steps.push_back("create");
        title = t;
        origin = o;
        size = s;
        return createSucceeds;
    }
    // The flag is folded into the step name, so comparing the steps checks its value as well.
    void setQuitWhenClosed(bool quit) override {
        steps.push_back(quit ? "quitWhenClosed" : "stayWhenClosed");
    }
    int runMessageLoop() override {
        steps.push_back("loop");
        return loopResult;
    }
};

}  // namespace

TEST(RunnerSetup, StartupCreatesTheWindowThenRunsTheLoop) {
    FakeStartupHost host;
    EXPECT_EQ(runStartup(host), 0);
    EXPECT_EQ(host.steps, (std::vector<std::string>{"create", "quitWhenClosed", "loop"}));
    EXPECT_EQ(host.title, "Quillo");
    EXPECT_EQ(host.origin, (Point{10, 10}));
    EXPECT_EQ(host.size, (Size{1280, 720}));
}

TEST(RunnerSetup, StartupEndsWithCodeOneWhenTheWindowCannotBeCreated) {
    FakeStartupHost host;
    host.createSucceeds = false;
    // The fake's loopResult is 0, so the 1 comes from runStartup itself, which neither sets the
    // quit behaviour nor enters the loop.
    EXPECT_EQ(runStartup(host), 1);
    EXPECT_EQ(host.steps, (std::vector<std::string>{"create"}));
}
