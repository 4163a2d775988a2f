// The host's engine handling against a stub engine: what the runner does
// when the engine works, and when it comes up without an engine or a view.

#include <gtest/gtest.h>

#include "host_core.h"

using namespace quillo::bridge;
using namespace quillo::runner;

namespace {

// One stub engine per test; its entry points are plain C functions, as the
// loaded library's would be.
struct StubEngine {
    // The stubs read these flags when they are called, so a test sets them before the call they
    // should affect. By default there is a controller, an engine and a view, and no window message
    // is consumed.
    bool giveController = true;
    bool giveEngine = true;
    bool giveView = true;
    // Only the address matters. stubNativeWindow returns it even when giveView is false, so a host
    // that skipped the view check would put it in the window and fail the test.
    int viewToken = 0;  // what the stub hands out as the native view
    bool consumeMessages = false;

    int created = 0;
    int destroyed = 0;
    int redraws = 0;
    int fontReloads = 0;
    int32_t width = 0, height = 0;
    // Copied out of the settings during stubCreate, so the checks do not depend on how long the
    // caller keeps its C strings.
    std::vector<std::string> arguments;
    std::string clientLibrary;
    QuilloFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;
    std::string channel;
    QuilloMessageHandler handler = nullptr;
    void* handlerUserData = nullptr;
    Bytes lastResponse;
    int responses = 0;
};

// Plain C functions cannot hold a reference to the fixture, so they reach its stub engine through
// this pointer, which must be set before any of them runs.
StubEngine* stub = nullptr;
// An arbitrary non-null handle; the stubs never dereference it.
QuilloViewController* const kController = reinterpret_cast<QuilloViewController*>(uintptr_t{64});

// Counts the call even when it returns null, and needs non-null settings because it reads them
// first.
QuilloViewController* stubCreate(int32_t w, int32_t h, const QuilloProjectSettings* p) {
    ++stub->created;
    stub->width = w;
    stub->height = h;
    stub->clientLibrary = p->clientLibraryPath;
    stub->arguments.assign(p->entrypointArgv, p->entrypointArgv + p->entrypointArgc);
    return stub->giveController ? kController : nullptr;
}
void stubDestroy(QuilloViewController*) {
    ++stub->destroyed;
}
int32_t stubHasEngine(QuilloViewController*) {
    return stub->giveEngine;
}
int32_t stubHasView(QuilloViewController*) {
    return stub->giveView;
}
void* stubNativeWindow(QuilloViewController*) {
    return &stub->viewToken;
}
// Keeps the callback instead of calling it, which lets a test decide when the first frame happens.
void stubNextFrame(QuilloViewController*, QuilloFrameCallback cb, void* ud) {
    stub->frameCallback = cb;
    stub->frameUserData = ud;
}
// A consumed message gives message + 1, so 5 comes back as 6 and the result can't be mistaken for
// the input. Otherwise the result is left untouched.
int32_t stubTopLevel(QuilloViewController*, void*, uint32_t message, uintptr_t, intptr_t,
                     intptr_t* result) {
    if (!stub->consumeMessages) return 0;
    *result = static_cast<intptr_t>(message) + 1;
    return 1;
}
void stubReloadFonts(QuilloViewController*) {
    ++stub->fontReloads;
}
void stubRedraw(QuilloViewController*) {
    ++stub->redraws;
}
// A null handler is stored like any other, which is how a test sees the host unregister.
void stubSetHandler(QuilloViewController*, const char* channel, QuilloMessageHandler h, void* ud) {
    stub->channel = channel;
    stub->handler = h;
    stub->handlerUserData = ud;
}
// The response handle is ignored, so tests can pass null. A reply of zero bytes still counts as a
// response and leaves lastResponse empty.
int32_t stubRespond(QuilloViewController*, QuilloResponseHandle*, const uint8_t* d, size_t n) {
    ++stub->responses;
    stub->lastResponse.assign(d, d + n);
    return 1;
}

EngineFunctions stubFunctions() {
    EngineFunctions f;
    f.createViewController = stubCreate;
    f.destroyViewController = stubDestroy;
    f.hasEngine = stubHasEngine;
    f.hasView = stubHasView;
    f.nativeWindow = stubNativeWindow;
    f.setNextFrameCallback = stubNextFrame;
    f.handleTopLevelWindowProc = stubTopLevel;
    f.reloadSystemFonts = stubReloadFonts;
    f.forceRedraw = stubRedraw;
    f.setMessageHandler = stubSetHandler;
    f.sendResponse = stubRespond;
    return f;
}

struct FakeWindow : HostWindowPort {
    void* content = nullptr;
    int shows = 0;
    void setContentWindow(void* view) override { content = view; }
    void showWindow() override { ++shows; }
};

struct NoProtection : CaptureProtection {
    bool hasWindow() const override { return false; }
    bool setDisplayAffinity(DisplayAffinity) override { return false; }
    std::optional<DisplayAffinity> currentDisplayAffinity() const override { return std::nullopt; }
};

class HostCoreTest : public ::testing::Test {
protected:
    void SetUp() override { stub = &engine; }
    // HostCore objects are locals of the test bodies, so their destructors have already run by now
    // and could still call the stub.
    void TearDown() override { stub = nullptr; }

    StubEngine engine;
    FakeWindow window;
    NoProtection protection;
    ProjectSettings project = makeProjectSettings(kDataFolder, {"a", "b"});
};

}  // namespace

TEST_F(HostCoreTest, StartsTheEngineFillsTheWindowAndShowsItAtTheFirstFrame) {
    HostCore core(stubFunctions(), project, window, protection);
    ASSERT_TRUE(core.start(1920, 1080));

    EXPECT_EQ(engine.created, 1);
    EXPECT_EQ(engine.width, 1920);
    EXPECT_EQ(engine.height, 1080);
    EXPECT_EQ(engine.clientLibrary, "data/app.so");
    EXPECT_EQ(engine.arguments, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(window.content, &engine.viewToken);
    EXPECT_EQ(engine.channel, "brontel.quillo/screen_security");
    EXPECT_NE(engine.handler, nullptr);
    EXPECT_EQ(engine.redraws, 1);

    // Hidden until the engine has drawn.
    EXPECT_EQ(window.shows, 0);
    ASSERT_NE(engine.frameCallback, nullptr);
    engine.frameCallback(engine.frameUserData);
    EXPECT_EQ(window.shows, 1);

    core.stop();
    EXPECT_EQ(engine.destroyed, 1);
    // The stub never clears the handler itself, so null here means that stop() unregistered it.
    EXPECT_EQ(engine.handler, nullptr);
    EXPECT_FALSE(core.running());
}

TEST_F(HostCoreTest, FailsWithoutAControllerAnEngineOrAView) {
    struct Case {
        const char* name;
        bool controller, hasEngine, hasView;
    };
    for (const Case& c :
         {Case{"no controller", false, true, true}, Case{"no engine", true, false, false},
          Case{"engine without view", true, true, false}}) {
        // Assigning in place keeps the stub pointer valid and zeroes the counters, so each case
        // counts its own calls.
        engine = {};
        engine.giveController = c.controller;
        engine.giveEngine = c.hasEngine;
        engine.giveView = c.hasView;
        window = {};
        {
            // The inner scope destroys the host before the release count is read. Whether start()
            // or the destructor releases the controller, the total must be one.
            HostCore core(stubFunctions(), project, window, protection);
            EXPECT_FALSE(core.start(800, 600)) << c.name;
            EXPECT_EQ(window.content, nullptr) << c.name;
            EXPECT_EQ(engine.handler, nullptr) << c.name;
            EXPECT_EQ(window.shows, 0) << c.name;
        }
        // Whatever was created is released with the host.
        EXPECT_EQ(engine.destroyed, c.controller ? 1 : 0) << c.name;
    }
}

TEST_F(HostCoreTest, AnswersTheScreenSecurityChannelThroughTheEngine) {
    HostCore core(stubFunctions(), project, window, protection);
    ASSERT_TRUE(core.start(100, 100));
    const Bytes call = encodeMethodCall({"stopScreenshotWatch", {}});
    engine.handler(call.data(), call.size(), nullptr, engine.handlerUserData);
    EXPECT_EQ(engine.responses, 1);
    EXPECT_EQ(decodeEnvelope(engine.lastResponse), MethodResult::success());

    // The method name is case sensitive. The second response shows that an unknown call is
    // answered with an empty reply, not left unanswered.
    const Bytes unknown = encodeMethodCall({"SetSecure", {}});
    engine.handler(unknown.data(), unknown.size(), nullptr, engine.handlerUserData);
    EXPECT_EQ(engine.responses, 2);
    EXPECT_TRUE(engine.lastResponse.empty());
}

TEST_F(HostCoreTest, OffersTopLevelMessagesToTheEngineFirst) {
    HostCore core(stubFunctions(), project, window, protection);
    EXPECT_EQ(core.offerTopLevelMessage(nullptr, 5, 0, 0), std::nullopt);  // not started
    ASSERT_TRUE(core.start(100, 100));
    EXPECT_EQ(core.offerTopLevelMessage(nullptr, 5, 0, 0), std::nullopt);
    engine.consumeMessages = true;
    EXPECT_EQ(core.offerTopLevelMessage(nullptr, 5, 0, 0), std::optional<intptr_t>(6));
    core.reloadSystemFonts();
    EXPECT_EQ(engine.fontReloads, 1);
}

// The second start releases the first controller. The new one is still held when the counts are
// compared, hence two created and one destroyed.
TEST_F(HostCoreTest, StartingAgainReplacesTheEarlierController) {
    HostCore core(stubFunctions(), project, window, protection);
    ASSERT_TRUE(core.start(100, 100));
    ASSERT_TRUE(core.start(200, 100));
    EXPECT_EQ(engine.created, 2);
    EXPECT_EQ(engine.destroyed, 1);
}
