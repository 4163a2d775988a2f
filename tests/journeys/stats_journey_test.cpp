// The server's statistics: from the settings' Server row as a page, and in
// the home's Server tab; polling stops once the page is left.

#include "journey.h"

#include <QJsonObject>
#include <QQuickWindow>
#include <QWheelEvent>

namespace {

// Reads the whole request log anew on each call, so the count covers every status request logged
// so far. The tests therefore compare two counts and never expect a fixed number.
int statusPolls(DevServer& server) {
    int n = 0;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == "GET" && o.value("path").toString() == "/api/status")
            ++n;
    }
    return n;
}

// The parameter is the language code, so each TEST_P below runs once in English and once in
// Hungarian.
class StatsJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    // Turns the mouse wheel over the page a notch at a time until `shown` holds.
    bool scrollUntil(const std::function<bool()>& shown) {
        // Each try turns one notch at most, and none if the item already shows. The scrolling ends
        // when waitFor gives up, whatever the page's height.
        return waitFor([&] {
            if (shown()) return true;
            QQuickItem* page = find(QStringLiteral("statsScreen"));
            if (!page) return false;
            const QPointF at = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
            // An angle of -120 is one notch towards the page's end; the pixel delta stays empty,
            // as with a plain mouse wheel.
            QWheelEvent wheel(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent delivers before it returns, so the event can live on the stack and the
            // next check already sees what it changed.
            QCoreApplication::sendEvent(window(), &wheel);
            return shown();
        });
    }
};

}  // namespace

TEST_P(StatsJourney, TheServerPageShowsLiveFiguresAndStopsPollingWhenLeft) {
    const QString language = QString::fromLatin1(GetParam());
    const bool hu = language == QLatin1String("hu");
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollIntoView(QStringLiteral("settingsList"), QStringLiteral("settingsServerRow")));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsServerRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("statsStatusGrid")));
    EXPECT_TRUE(waitForText(hu ? QStringLiteral("El\u00E9rhet\u0151") : QStringLiteral("Online"),
                            QStringLiteral("statsCardValue")));
    EXPECT_TRUE(scrollUntil([&] {
        return findText(QStringLiteral("22.8k"), QStringLiteral("statsCardValue")) != nullptr;
    })) << "the token use did not show";
    // The requests that filled the page are already in this count, so one more is needed to show
    // that it polls.
    const int first = statusPolls(server());
    ASSERT_TRUE(waitFor([&] { return statusPolls(server()) >= first + 1; }))
        << "the page does not poll";
    screenshot(QStringLiteral("stats_page_%1.png").arg(language));

    click(QStringLiteral("statsBack"));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsServerRow")));
    // An answer on its way when the page went may still land; after it the
    // log stays still for longer than two polls would take.
    const int left = statusPolls(server());
    // With 5 requests at leaving, a sixth is allowed and a seventh fails. A pass takes the whole
    // wait, since only its running out shows the silence.
    EXPECT_FALSE(waitFor([&] { return statusPolls(server()) > left + 1; }, 6000))
        << "polling went on after the page was left";
}

TEST_P(StatsJourney, TheHomesServerTabShowsTheFiguresAndGoesBackHome) {
    const QString language = QString::fromLatin1(GetParam());
    startApp(language);
    signIn(QString::fromLatin1(demo::kBenceEmail));
    click(QStringLiteral("navItem1"));
    ASSERT_TRUE(waitShown(QStringLiteral("statsStatusGrid")));
    EXPECT_TRUE(waitForText(QStringLiteral("v2.4.0"), QStringLiteral("statsCardValue")));
    screenshot(QStringLiteral("stats_home_tab_%1.png").arg(language));
    click(QStringLiteral("statsBack"));
    ASSERT_TRUE(waitGone(QStringLiteral("statsStatusGrid")));
    // Looked up once without waiting: the home content must be there as soon as the grid is gone.
    EXPECT_TRUE(find(QStringLiteral("homeTabContent")));
}

// The name generator makes the tests end in /en and /hu instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Languages, StatsJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
