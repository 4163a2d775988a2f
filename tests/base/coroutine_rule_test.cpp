// Why coroutines name every task before awaiting it. GCC 12 destroys an
// aggregate temporary of a co_await full-expression twice: in
// `co_await f(Options{...})` ~Options runs for the object and again for a
// copy that was never constructed. With a member owning memory (a QString)
// that is a double free. Naming the task first ends the full-expression
// before the co_await, and the fault goes away.
//
// The inline case is kept as a test that passes while the fault is there and
// skips, saying so, once a compiler no longer has it: the suite stays green
// either way, and the day the rule stops being needed is visible.

#include "await_task.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

struct Ledger {
    std::set<const void*> live;
    int constructed = 0;
    int stray = 0;  // destructions of an address that was not alive
};
Ledger ledger;

// Its destructor reads none of its own memory, only its address, so a second
// destruction is counted instead of doing harm.
class LifeTracked {
public:
    LifeTracked() { born(); }
    LifeTracked(const LifeTracked&) { born(); }
    LifeTracked(LifeTracked&&) noexcept { born(); }
    ~LifeTracked() {
        if (ledger.live.erase(this) == 0) ++ledger.stray;
    }

private:
    void born() {
        ledger.live.insert(this);
        ++ledger.constructed;
    }
};

// An options struct as the app passes them: an aggregate.
struct Options {
    LifeTracked tracked;
    int id = 0;
};

QCoro::Task<int> consume(Options options) {
    QTimer timer;  // suspends, as a request would
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    co_return options.id;
}

QCoro::Task<int> awaitedInline() {
    const int id = co_await consume(Options{{}, 7});
    co_return id;
}

QCoro::Task<int> awaitedNamed() {
    auto consuming = consume(Options{{}, 7});
    const int id = co_await std::move(consuming);
    co_return id;
}

}  // namespace

TEST(CoroutineRule, NamedTaskDestroysEachTemporaryOnce) {
    ledger = {};
    EXPECT_EQ(awaitTask(awaitedNamed()), 7);
    EXPECT_GE(ledger.constructed, 2);  // the temporary and the parameter
    EXPECT_TRUE(ledger.live.empty());
    EXPECT_EQ(ledger.stray, 0);
}

TEST(CoroutineRule, InlineAwaitOfATemporaryDestroysItTwice) {
    ledger = {};
    EXPECT_EQ(awaitTask(awaitedInline()), 7);
    EXPECT_TRUE(ledger.live.empty());
    if (ledger.stray == 0) {
        GTEST_SKIP() << "This compiler destroys the temporaries of an inline co_await once: "
                        "the rule to name a task before awaiting it is no longer needed for it";
    }
    EXPECT_EQ(ledger.stray, 1) << "a fault other than the one the rule works around";
}
