// The client's end of the method channels, against native handlers written
// as the runner writes them (C callbacks answering through the handle).

#include <gtest/gtest.h>

#include <QFuture>

#include "engine/engine_messenger.h"
#include "engine/method_channel.h"

using namespace quillo::bridge;

namespace {

// A scripted native handler. Set `messenger` before the first call, since handle() answers through
// it, and set `reply` to the encoded bytes it should send back.
struct NativeSide {
    EngineMessenger* messenger = nullptr;
    Bytes reply;
    bool answerNow = true;
    // Holds one handle only: a second unanswered call would overwrite it, and the first could then
    // no longer be answered from here.
    QuilloResponseHandle* held = nullptr;
    std::vector<MethodCall> calls;

    // Static because the messenger takes a plain function pointer. The object travels as userData,
    // so it must stay alive for as long as calls can reach the handler.
    static void handle(const uint8_t* message, size_t size, QuilloResponseHandle* response,
                       void* userData) {
        auto* self = static_cast<NativeSide*>(userData);
        self->calls.push_back(decodeMethodCall(ByteView(message, size)));
        if (self->answerNow) {
            // Answers before the handler returns, so the reply reaches the caller inside
            // invokeMethod(). Tests using this mode can check results on the next line without
            // running an event loop.
            self->messenger->respond(response, self->reply.data(), self->reply.size());
        } else {
            self->held = response;
        }
    }
};

constexpr char kChannel[] = "brontel.quillo/test";

}  // namespace

TEST(EngineMessenger, DeliversCallsAndRepliesThroughAChannel) {
    EngineMessenger messenger;
    NativeSide native;
    native.messenger = &messenger;
    native.reply = encodeSuccessEnvelope(42);
    messenger.setHandler(kChannel, &NativeSide::handle, &native);
    MethodChannel channel(&messenger, kChannel);

    std::vector<MethodResult> results;
    EncodableMap args;
    args.emplace_back("enabled", false);
    channel.invokeMethod("setSecure", args, [&](const MethodResult& r) { results.push_back(r); });

    ASSERT_EQ(native.calls.size(), 1u);
    EXPECT_EQ(native.calls[0].method, "setSecure");
    EXPECT_EQ(native.calls[0].arguments, EncodableValue(args));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], MethodResult::success(42));
    // A call that has been answered must not stay in the pending table.
    EXPECT_EQ(messenger.pendingCount(), 0u);
}

TEST(EngineMessenger, AnswersExactlyOnceAndIgnoresStaleHandles) {
    EngineMessenger messenger;
    NativeSide native;
    native.messenger = &messenger;
    native.reply = encodeSuccessEnvelope(true);
    native.answerNow = false;
    messenger.setHandler(kChannel, &NativeSide::handle, &native);
    MethodChannel channel(&messenger, kChannel);

    int replies = 0;
    channel.invokeMethod("later", {}, [&](const MethodResult&) { ++replies; });
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(messenger.pendingCount(), 1u);

    const Bytes reply = encodeSuccessEnvelope(true);
    // The first answer uses the handle up, so the same handle is refused the second time. The
    // made-up handle 999 was not issued by the messenger and must be looked up, not dereferenced.
    EXPECT_TRUE(messenger.respond(native.held, reply.data(), reply.size()));
    EXPECT_FALSE(messenger.respond(native.held, reply.data(), reply.size()));
    EXPECT_FALSE(messenger.respond(reinterpret_cast<QuilloResponseHandle*>(uintptr_t{999}),
                                   reply.data(), reply.size()));
    EXPECT_EQ(replies, 1);
}

TEST(EngineMessenger, ReportsMissingHandlersBadRepliesAndAGoneMessenger) {
    auto messenger = std::make_unique<EngineMessenger>();
    MethodChannel channel(messenger.get(), kChannel);

    // Starts as success so that the checks below can only pass if the callback really ran.
    MethodResult result = MethodResult::success();
    channel.invokeMethod("anything", {}, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(result.kind, MethodResult::Kind::NotImplemented);

    NativeSide native;
    native.messenger = messenger.get();
    // Byte 0 announces success, but 99 is not a known value type, so decoding fails. The channel
    // must turn that into an error result for the caller instead of letting the exception out.
    native.reply = Bytes{0, 99};
    messenger->setHandler(kChannel, &NativeSide::handle, &native);
    channel.invokeMethod("anything", {}, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(result.kind, MethodResult::Kind::Error);
    EXPECT_EQ(result.errorCode, "bad_reply");

    // Setting a null callback removes the handler.
    messenger->setHandler(kChannel, nullptr, nullptr);
    EXPECT_FALSE(messenger->hasHandler(kChannel));

    // The channel outlives its messenger here and must notice that, because the next call still
    // has to be answered, with "no_engine".
    messenger.reset();
    channel.invokeMethod("anything", {}, [&](const MethodResult& r) { result = r; });
    EXPECT_EQ(result.errorCode, "no_engine");
}

TEST(EngineMessenger, FutureFormResolvesWithTheReply) {
    EngineMessenger messenger;
    NativeSide native;
    native.messenger = &messenger;
    native.reply = encodeErrorEnvelope("nope", std::string("refused"), {});
    messenger.setHandler(kChannel, &NativeSide::handle, &native);
    MethodChannel channel(&messenger, kChannel);

    QFuture<MethodResult> future = channel.invokeMethod("x");
    // No event loop has run: the handler answered during the call, so the future is already
    // finished when invokeMethod() returns.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), MethodResult::error("nope", std::string("refused")));
}

TEST(EngineMessenger, FutureOfACallPendingWhenTheMessengerGoesAwayEndsWithAnError) {
    auto messenger = std::make_unique<EngineMessenger>();
    NativeSide native;
    native.messenger = messenger.get();
    native.answerNow = false;
    messenger->setHandler(kChannel, &NativeSide::handle, &native);
    MethodChannel channel(messenger.get(), kChannel);

    QFuture<MethodResult> future = channel.invokeMethod("later");
    EXPECT_FALSE(future.isFinished());
    // Destroying the messenger has to settle calls still in flight, or whoever waits on the future
    // would wait forever. Such a call ends with "no_reply", while one made after the messenger has
    // gone gets "no_engine".
    messenger.reset();
    ASSERT_TRUE(future.isFinished());
    // A cancelled future counts as finished too but may hold no result, so the count is checked
    // before result() is read.
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_EQ(future.result().errorCode, "no_reply");
}
