/*
 * Drives the screen security handler with a fake window that can refuse each affinity, and
 * compares both the calls made on the window and the reply returned. A setSecure call picks an
 * affinity from its argument and tries it on the window; the reply must then match the affinity
 * left in force. The last test goes through the byte-level entry point, which takes encoded calls
 * and returns encoded replies. Each table row gets a fresh fake, because the fake keeps its
 * affinity and call list.
 */
#include <gtest/gtest.h>

#include "screen_security.h"

using namespace quillo::bridge;
using namespace quillo::runner;

namespace {

// A window whose display affinity calls can be refused one by one.
struct FakeProtection : CaptureProtection {
    bool window = true;
    bool refuseExclude = false;
    bool refuseMonitor = false;
    bool refuseNone = false;
    DisplayAffinity current = DisplayAffinity::None;
    // Holds refused attempts too, in order, which is how the fallback sequence is checked.
    std::vector<DisplayAffinity> calls;

    bool hasWindow() const override { return window; }
    bool setDisplayAffinity(DisplayAffinity a) override {
        calls.push_back(a);
        const bool refused = (a == DisplayAffinity::ExcludeFromCapture && refuseExclude) ||
                             (a == DisplayAffinity::Monitor && refuseMonitor) ||
                             (a == DisplayAffinity::None && refuseNone);
        // A refused change leaves the earlier affinity in force, and currentDisplayAffinity() goes
        // on reporting it.
        if (!refused) current = a;
        return !refused;
    }
    std::optional<DisplayAffinity> currentDisplayAffinity() const override { return current; }
};

EncodableValue enabledArg(EncodableValue value) {
    EncodableMap map;
    map.emplace_back("enabled", std::move(value));
    return map;
}

EncodableValue protectionReply(bool isProtected, const char* mode) {
    EncodableMap map;
    map.emplace_back("protected", isProtected);
    map.emplace_back("mode", mode);
    return map;
}

using Calls = std::vector<DisplayAffinity>;
constexpr auto kExclude = DisplayAffinity::ExcludeFromCapture;
constexpr auto kMonitor = DisplayAffinity::Monitor;
constexpr auto kNone = DisplayAffinity::None;

}  // namespace

TEST(ScreenSecurity, SetSecureFollowsItsArgumentTable) {
    struct Case {
        const char* name;
        EncodableValue arguments;
        Calls expectedCalls;
    };
    // Holds false under the wrong key, so it must not switch protection off.
    EncodableMap wrongKey;
    wrongKey.emplace_back("enable", false);
    // Only a real bool false under "enabled" removes protection. A missing, mistyped or misplaced
    // value counts as true, so a malformed request errs towards protecting the window.
    const std::vector<Case> cases = {
        {"enabled false", enabledArg(false), {kNone}},
        {"enabled true", enabledArg(true), {kExclude}},
        {"no argument", EncodableValue(), {kExclude}},
        {"empty map", EncodableMap{}, {kExclude}},
        {"text instead of bool", enabledArg("false"), {kExclude}},
        {"number instead of bool", enabledArg(0), {kExclude}},
        {"key missing", wrongKey, {kExclude}},
        {"not a map", EncodableList{false}, {kExclude}},
    };
    for (const auto& c : cases) {
        FakeProtection protection;
        const MethodResult result =
            handleScreenSecurityCall({"setSecure", c.arguments}, protection);
        EXPECT_EQ(protection.calls, c.expectedCalls) << c.name;
        // Every row expects one call, so back() is valid here. The fake refuses nothing in this
        // test, so the last affinity requested is the one in force.
        const bool expectProtected = c.expectedCalls.back() != kNone;
        EXPECT_EQ(result, MethodResult::success(protectionReply(
                              expectProtected, expectProtected ? "excludeFromCapture" : "none")))
            << c.name;
    }
}

TEST(ScreenSecurity, ReplyTellsWhetherProtectionIsReallyInForce) {
    struct Case {
        const char* name;
        bool enabled;
        bool refuseExclude, refuseMonitor, refuseNone;
        DisplayAffinity before;
        Calls expectedCalls;
        EncodableValue expectedReply;
    };
    // In the second row both attempts fail, so the affinity stays at None and the reply is
    // unprotected. In the last row None is refused while exclusion is in force, so the reply still
    // says protected although the call asked for the opposite.
    const std::vector<Case> cases = {
        {"exclusion refused: monitor fallback",
         true,
         true,
         false,
         false,
         kNone,
         {kExclude, kMonitor},
         protectionReply(true, "monitor")},
        {"both refused: nothing protects the window",
         true,
         true,
         true,
         false,
         kNone,
         {kExclude, kMonitor},
         protectionReply(false, "none")},
        {"disabling never falls back",
         false,
         true,
         true,
         false,
         kExclude,
         {kNone},
         protectionReply(false, "none")},
        {"a refused removal leaves the window protected",
         false,
         false,
         false,
         true,
         kExclude,
         {kNone},
         protectionReply(true, "excludeFromCapture")},
    };
    for (const auto& c : cases) {
        FakeProtection protection;
        protection.refuseExclude = c.refuseExclude;
        protection.refuseMonitor = c.refuseMonitor;
        protection.refuseNone = c.refuseNone;
        protection.current = c.before;
        const MethodResult result =
            handleScreenSecurityCall({"setSecure", enabledArg(c.enabled)}, protection);
        EXPECT_EQ(protection.calls, c.expectedCalls) << c.name;
        EXPECT_EQ(result, MethodResult::success(c.expectedReply)) << c.name;
    }
}

TEST(ScreenSecurity, WithoutAWindowNothingIsProtectedButTheCallSucceeds) {
    FakeProtection protection;
    protection.window = false;
    const MethodResult result =
        handleScreenSecurityCall({"setSecure", enabledArg(true)}, protection);
    // No affinity call is even tried, and the missing window shows in the reply, not as an error.
    EXPECT_TRUE(protection.calls.empty());
    EXPECT_EQ(result, MethodResult::success(protectionReply(false, "none")));
}

TEST(ScreenSecurity, WatchCallsSucceedAndOtherMethodsAreNotImplemented) {
    for (const char* method : {"startScreenshotWatch", "stopScreenshotWatch"}) {
        FakeProtection protection;
        EXPECT_EQ(handleScreenSecurityCall({method, {}}, protection), MethodResult::success());
        EXPECT_TRUE(protection.calls.empty());
    }
    // Names must match exactly: case, a trailing space and the empty string all make a difference.
    // A valid argument is passed so that only the name can cause the refusal.
    for (const char* method : {"SetSecure", "setsecure", "setSecure ", "", "unknown"}) {
        FakeProtection protection;
        EXPECT_EQ(handleScreenSecurityCall({method, enabledArg(true)}, protection),
                  MethodResult::notImplemented())
            << method;
        EXPECT_TRUE(protection.calls.empty());
    }
}

TEST(ScreenSecurity, BytesInBytesOutIncludingUndecodableCalls) {
    FakeProtection protection;
    const Bytes reply =
        handleScreenSecurityMessage(encodeMethodCall({"setSecure", enabledArg(false)}), protection);
    EXPECT_EQ(decodeEnvelope(reply), MethodResult::success(protectionReply(false, "none")));

    // An empty reply is how "not implemented" looks in bytes.
    EXPECT_TRUE(
        handleScreenSecurityMessage(encodeMethodCall({"SetSecure", {}}), protection).empty());

    const Bytes garbage{7, 200, 's'};
    const MethodResult bad = decodeEnvelope(handleScreenSecurityMessage(garbage, protection));
    EXPECT_EQ(bad.kind, MethodResult::Kind::Error);
    EXPECT_EQ(bad.errorCode, "bad_message");
    // The fake is shared by all three messages, so a single None shows that the unknown and the
    // undecodable one never changed the window.
    EXPECT_EQ(protection.calls, Calls{kNone});
}
