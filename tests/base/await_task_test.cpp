// Every test waits for tasks through these helpers, so a task that throws must
// fail the test that waits for it, never hang it or pass it by.

#include "await_task.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QCoro::Task<void> briefly() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

QCoro::Task<int> answerLater(int value) {
    auto waiting = briefly();
    co_await waiting;
    co_return value;
}

QCoro::Task<int> failLater(const char* what) {
    auto waiting = briefly();
    co_await waiting;
    throw Refused(what);
}

QCoro::Task<void> failLaterWithoutValue() {
    auto waiting = briefly();
    co_await waiting;
    throw std::logic_error("no value either");
}

// The failure ends the waiting code as an assertion would; swallow that here
// so that only the recorded failure is checked.
template <class F>
void leaveOnFailure(F waiting) {
    try {
        waiting();
    } catch (const testing::AssertionException&) {
    }
}

}  // namespace

TEST(AwaitTask, GivesTheValue) {
    EXPECT_EQ(awaitTask(answerLater(42)), 42);
}

TEST(AwaitTask, AThrowingTaskFailsTheTestWithItsText) {
    EXPECT_FATAL_FAILURE(leaveOnFailure([] { awaitTask(failLater("server said no")); }),
                         "server said no");
    EXPECT_FATAL_FAILURE(leaveOnFailure([] { awaitTask(failLaterWithoutValue()); }),
                         "no value either");
}

TEST(AwaitFailure, GivesTheExpectedError) {
    EXPECT_STREQ(awaitFailure<Refused>(failLater("expected")).what(), "expected");
}

TEST(AwaitFailure, SuccessOrAnotherErrorFailsTheTest) {
    EXPECT_FATAL_FAILURE(leaveOnFailure([] { awaitFailure<Refused>(answerLater(1)); }),
                         "it succeeded");
    EXPECT_FATAL_FAILURE(leaveOnFailure([] { awaitFailure<Refused>(failLaterWithoutValue()); }),
                         "no value either");
}
