/*
 * Checks how connectivity results turn into a link state, and the payloads built for battery and
 * timezone reports. The link tests put a fake source into a provider container, read the notifier
 * and let the event loop turn, because the first check is queued and does not run inside the read.
 * Later changes come in through the source's changed signal.
 */
#include "core/net/network_link.h"
#include "await_task.h"
#include "core/base/device_battery.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using R = ConnectivityResult;

// Answers from its public fields, so a test must set them before the queued check runs.
class FakeConnectivity : public ConnectivitySource {
public:
    QList<R> initial{R::ethernet};
    bool fail = false;
    int checks = 0;
    QCoro::Task<QList<R>> check() override {
        ++checks;
        // check() is a coroutine, so the exception is stored in the returned task and reaches
        // whoever awaits it, not the plain caller.
        if (fail) throw std::runtime_error("no backend");
        co_return initial;
    }
};

// The container takes ownership of source. A test may use its raw pointer while the container
// lives, but must not delete it.
NetworkLinkNotifier& startedLink(ProviderContainer& c, FakeConnectivity* source) {
    c.overrideWith<ConnectivitySource>(connectivitySourceProvider,
                                       std::unique_ptr<ConnectivitySource>(source));
    auto& link = c.read(networkLinkProvider);
    EXPECT_FALSE(link.state().known);
    // Until the event loop turns the state is unknown, as checked above; these two calls give the
    // queued check its chance to finish.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    return link;
}

}  // namespace

TEST(NetworkLink, ResultsHaveLinkTable) {
    EXPECT_FALSE(networkResultsHaveLink({}));
    EXPECT_FALSE(networkResultsHaveLink({R::none}));
    EXPECT_TRUE(networkResultsHaveLink({R::wifi, R::none}));
    EXPECT_TRUE(networkResultsHaveLink({R::vpn}));
}

TEST(NetworkLink, FirstResultMakesTheLinkKnown) {
    ProviderContainer c;
    auto& link = startedLink(c, new FakeConnectivity);
    EXPECT_EQ(link.state(), (NetworkLinkState{true, true}));
    EXPECT_FALSE(link.state().isKnownDown());
}

TEST(NetworkLink, ChangesAreAppliedAndDuplicatesNotifyOnce) {
    ProviderContainer c;
    auto* source = new FakeConnectivity;
    source->initial = {R::none};
    auto& link = startedLink(c, source);
    EXPECT_TRUE(link.state().isKnownDown());
    QSignalSpy changed(&link, &NotifierBase::changed);
    emit source->changed({R::wifi});
    // Wi-Fi alone and Wi-Fi with VPN both mean a known, present link. The first signal moves the
    // state from down to up, the second leaves it equal, so the count stays at 1.
    emit source->changed({R::wifi, R::vpn});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(link.state(), (NetworkLinkState{true, true}));
}

TEST(NetworkLink, FailingServiceLeavesTheLinkUnknown) {
    ProviderContainer c;
    auto* source = new FakeConnectivity;
    source->fail = true;
    auto& link = startedLink(c, source);
    EXPECT_FALSE(link.state().known);
    EXPECT_FALSE(link.started());
    EXPECT_FALSE(link.state().isKnownDown());
}

TEST(NetworkLink, HeldCheckRunsOnceReleasedAndTheLinkStaysUnknownUntilThen) {
    ProviderContainer c;
    auto* source = new FakeConnectivity;
    source->initial = {R::none};
    c.overrideWith<ConnectivitySource>(connectivitySourceProvider,
                                       std::unique_ptr<ConnectivitySource>(source));
    auto& link = c.read(networkLinkProvider);
    link.holdCheck();
    // The turn the check was queued for, and more, pass.
    QTest::qWait(20);
    EXPECT_EQ(source->checks, 0);
    EXPECT_FALSE(link.state().known);
    EXPECT_FALSE(link.state().isKnownDown());

    link.releaseCheck();
    // The second release must not queue another check, which is why the count below is still 1
    // after a further wait.
    link.releaseCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.state().known; }, 5000));
    EXPECT_TRUE(link.state().isKnownDown());
    QTest::qWait(20);
    EXPECT_EQ(source->checks, 1);
}

TEST(DeviceBattery, NoReadingOnThisPlatform) {
    DeviceBatteryService s;
    EXPECT_FALSE(awaitTask(s.readForPing()).has_value());
    EXPECT_EQ(DeviceBatterySnapshot({42, true, false}).toPingPayload(),
              (QJsonObject{{"level", 42}, {"charging", true}, {"mobile", false}}));
}

TEST(TimezoneSync, BodyTable) {
    // A December date keeps Budapest on standard time, one hour ahead of UTC, hence 60. QTimeZone
    // takes seconds, so -210 * 60 is three and a half hours behind, reported as -210 minutes.
    const QDateTime t(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(timezoneSyncBody(t.toTimeZone(QTimeZone("Europe/Budapest")), "CET"),
              (QJsonObject{{"offsetMinutes", 60}, {"abbrev", "CET"}}));
    EXPECT_EQ(timezoneSyncBody(t.toTimeZone(QTimeZone(-210 * 60)), "NST"),
              (QJsonObject{{"offsetMinutes", -210}, {"abbrev", "NST"}}));
    EXPECT_EQ(timezoneSyncBody(t, QString()), (QJsonObject{{"offsetMinutes", 0}}));
}
