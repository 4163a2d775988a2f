/*
 * Checks how a container creates, shares and destroys the objects that providers describe, and how
 * notifiers tell listeners about new states. A provider is a constant recipe at file scope, while
 * the instance lives in the container that first read it. Family members differ: they exist per
 * key and only as long as someone holds a reference. Small types that count or record their own
 * creation and destruction make these lifetimes visible. Their counters are shared by the tests,
 * so some tests reset them first.
 */
#include "core/base/providers.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct CounterState {
    int value = 0;
    QString label;
    // An absent argument keeps the current value. Absence therefore cannot mean "no label", so
    // clearing has its own flag, which wins over l.
    CounterState copyWith(std::optional<int> v, std::optional<QString> l = {},
                          bool clearLabel = false) const {
        return {v.value_or(value), clearLabel ? QString() : l.value_or(label)};
    }
};

class CounterNotifier : public StateNotifier<CounterState> {
public:
    void increment() { setState(state().copyWith(state().value + 1)); }
    void label(const QString& l) { setState(state().copyWith({}, l)); }
    void clearLabel() { setState(state().copyWith({}, {}, true)); }
};

int createdCounters = 0;
const Provider<CounterNotifier> counterProvider{[](ProviderContainer&) {
    ++createdCounters;
    return std::make_unique<CounterNotifier>();
}};

struct Member {
    explicit Member(QString k) : key(std::move(k)) { ++alive; }
    ~Member() { --alive; }
    QString key;
    static inline int alive = 0;
};
const Family<Member, QString> memberFamily{
    [](ProviderContainer&, const QString& key) { return std::make_unique<Member>(key); }};

// A provider that reads another during its creation, to check teardown order.
std::vector<QString> destroyed;
struct Tracked {
    explicit Tracked(QString n) : name(std::move(n)) {}
    ~Tracked() { destroyed.push_back(name); }
    QString name;
};
const Provider<Tracked> baseProvider{
    [](ProviderContainer&) { return std::make_unique<Tracked>("base"); }};
// The base is read inside the creation function, so it is complete before the dependent exists.
// Destroying the newest first then means the dependent never outlives what it was built on.
const Provider<Tracked> dependentProvider{[](ProviderContainer& c) {
    c.read(baseProvider);
    return std::make_unique<Tracked>("dependent");
}};

}  // namespace

TEST(ProviderContainer, ReadCreatesOnceAndInvalidateRecreates) {
    createdCounters = 0;
    ProviderContainer c;
    EXPECT_FALSE(c.exists(counterProvider));
    auto& a = c.read(counterProvider);
    auto& b = c.read(counterProvider);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(createdCounters, 1);
    // Marks the first instance, so that the 0 read after the invalidation can only come from a new
    // one.
    a.increment();
    c.invalidate(counterProvider);
    EXPECT_EQ(c.read(counterProvider).state().value, 0);
    EXPECT_EQ(createdCounters, 2);
}

TEST(ProviderContainer, ContainersAreIndependent) {
    ProviderContainer one, two;
    // Both containers use the same provider constant, yet the increment in one must not show in
    // the other.
    one.read(counterProvider).increment();
    EXPECT_EQ(one.read(counterProvider).state().value, 1);
    EXPECT_EQ(two.read(counterProvider).state().value, 0);
}

TEST(ProviderContainer, ListenersSeePreviousAndNextUntilContextDies) {
    ProviderContainer c;
    auto& n = c.read(counterProvider);
    std::vector<std::pair<int, int>> seen;
    auto* context = new QObject;
    n.listen(context, [&](const CounterState& prev, const CounterState& next) {
        seen.emplace_back(prev.value, next.value);
    });
    n.increment();
    n.increment();
    n.label("x");
    n.clearLabel();
    EXPECT_TRUE(n.state().label.isEmpty());
    // The subscription ends with its context object. Five changes are made in all, and the last
    // one, after this line, is not recorded.
    delete context;
    n.increment();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(0, 1));
    EXPECT_EQ(seen[1], std::make_pair(1, 2));
    // Listeners hear each state that is set, even when the value is the same: here only the label
    // changed.
    EXPECT_EQ(seen[2], std::make_pair(2, 2));
}

// A state can be large (a chat's whole history): once every listener has
// heard a change, the notifier keeps only the new state. A listener that
// changes the state again still leaves the later listeners of the first
// change a previous state to compare with.
struct HeldState {
    // Copies of a state share the payload, so its use count shows whether a state is still being
    // kept somewhere.
    std::shared_ptr<int> payload = std::make_shared<int>(0);
};
class HeldNotifier : public StateNotifier<HeldState> {
public:
    void set(std::shared_ptr<int> payload) { setState({std::move(payload)}); }
};

TEST(ProviderContainer, TheNotifierHoldsNoPreviousStateOnceListenersHeardTheChange) {
    HeldNotifier n;
    QObject context;
    std::vector<std::pair<int, int>> seen;
    // Sets 3 while the change to 2 is still being delivered, before the second listener has heard
    // of it.
    n.listen(&context, [&](const HeldState&, const HeldState& next) {
        if (*next.payload == 2) n.set(std::make_shared<int>(3));
    });
    n.listen(&context, [&](const HeldState& previous, const HeldState& next) {
        seen.emplace_back(previous.payload ? *previous.payload : -1, *next.payload);
    });
    auto first = std::make_shared<int>(1);
    n.set(first);
    auto second = std::make_shared<int>(2);
    n.set(second);
    EXPECT_EQ(*n.state().payload, 3);
    // A count of 1 is the local variable alone: the notifier has let go of the old state.
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(second.use_count(), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(0, 1));
    // The nested change reaches the second listener first, as 2 to 3. When the outer delivery goes
    // on, the current state is already 3, so the listener gets the same pair again and never sees
    // 1 to 2.
    EXPECT_EQ(seen[1], std::make_pair(2, 3));
    EXPECT_EQ(seen[2], std::make_pair(2, 3));
}

TEST(ProviderContainer, FamilyMembersAreSharedPerKeyAndReleasedWhenUnused) {
    ProviderContainer c;
    {
        auto a1 = c.acquire(memberFamily, QStringLiteral("a"));
        auto a2 = c.acquire(memberFamily, QStringLiteral("a"));
        auto b = c.acquire(memberFamily, QStringLiteral("b"));
        EXPECT_EQ(a1.get(), a2.get());
        EXPECT_NE(a1.get(), b.get());
        EXPECT_EQ(Member::alive, 2);
        EXPECT_EQ(c.liveMemberCount(memberFamily), 2);
        // a2 still holds the member, so letting go of one reference releases nothing.
        a1.reset();
        EXPECT_TRUE(c.peek(memberFamily, QStringLiteral("a")));
    }
    EXPECT_EQ(Member::alive, 0);
    EXPECT_EQ(c.liveMemberCount(memberFamily), 0);
    // peek only looks: had it created the member, this would be true.
    EXPECT_FALSE(c.peek(memberFamily, QStringLiteral("a")));
    // A new holder gets a fresh member.
    auto again = c.acquire(memberFamily, QStringLiteral("a"));
    EXPECT_EQ(again->key, QStringLiteral("a"));
}

TEST(ProviderContainer, MemberMayOutliveContainer) {
    // Declared outside the block so that it outlives the container. The member dies with its last
    // holder, not with the container.
    FamilyRef<Member> kept;
    {
        ProviderContainer c;
        kept = c.acquire(memberFamily, QStringLiteral("late"));
    }
    EXPECT_EQ(kept->key, QStringLiteral("late"));
    kept.reset();
    EXPECT_EQ(Member::alive, 0);
}

TEST(ProviderContainer, TearsDownNewestFirst) {
    destroyed.clear();
    {
        ProviderContainer c;
        // Only the dependent is asked for; the base comes into being through it.
        c.read(dependentProvider);
    }
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0], QStringLiteral("dependent"));
    EXPECT_EQ(destroyed[1], QStringLiteral("base"));
}
