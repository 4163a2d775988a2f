/*
 * Checks that an exception thrown by a detached coroutine after it has suspended arrives, with the
 * task's name, at the process-wide hook instead of ending the process.
 */
#include "core/base/async.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<void> failAfterTimer() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    throw std::runtime_error("boom");
}

}  // namespace

TEST(FireAndForget, ErrorsReachTheHookNotTheProcess) {
    QString seenContext, seenError;
    auto previous = setUncaughtErrorHook([&](const QString& ctx, const QString& err) {
        seenContext = ctx;
        seenError = err;
    });
    fireAndForget(failAfterTimer(), QStringLiteral("test.task"));
    EXPECT_TRUE(seenError.isEmpty());  // still waiting on the timer
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seenError.isEmpty(); }, 2000));
    EXPECT_EQ(seenContext, QStringLiteral("test.task"));
    EXPECT_EQ(seenError, QStringLiteral("boom"));
    // The hook holds references to this test's locals, so it must not stay installed once they are
    // gone.
    setUncaughtErrorHook(previous);
}
