// The update page offscreen in every phase of the update state, in English
// and Hungarian: which cards show, what they say, and which button the
// release card offers.

#include "screens/updates/app_update_screen.h"

#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/shell/localizations.h"
#include "core/updates/app_update_backend.h"
#include "core/updates/app_update_notifier.h"
#include "fake_clock.h"
#include "services/updates/app_update_service.h"
#include "view_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The state machine with its state set by the test: the page only shows it.
class ShownUpdateState : public AppUpdateNotifier {
public:
    using AppUpdateNotifier::AppUpdateNotifier;
    // Replaces the whole snapshot through the base class's setState, so a phase is reached without
    // the check or download that would normally lead to it.
    void show(AppUpdateSnapshot snapshot) { setState(std::move(snapshot)); }
};

// Just two builds give a label that fits: 10604 becomes v1.6.4, and every other number gets the
// v1.6.2 label, which suits the 10602 of the rollback test.
RemoteReleaseInfo shownRelease(int build = 10604) {
    RemoteReleaseInfo r;
    r.buildNumber = build;
    r.label = build == 10604 ? QStringLiteral("v1.6.4-260801") : QStringLiteral("v1.6.2-260601");
    r.file = QStringLiteral("quillo-v1.6.4.zip");
    // 48 MiB plus 300 KiB is 50638848 bytes, which the progress card shows as 48.29 MB (300 / 1024
    // = 0.29).
    r.sizeBytes = 48 * 1024 * 1024 + 300 * 1024;
    r.sha256 = QStringLiteral("00");
    // One tagged line, one with a tag in capitals and stray spaces, one without a tag and one
    // blank, so that grouping, trimming and dropping are all covered.
    r.changelog = {"[Feature] Dark mode", "[BUGFIX]  crash on start ", "Misc tweaks", ""};
    return r;
}

class AppUpdateScreenTest : public ViewTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The overrides go in before anything reads them: the notifier below takes its database from
    // the container, and the page's model is made last, on top of all of them.
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_container.overrideWith(clockProvider, std::make_unique<ClockHolder>(m_clock));
        // Nothing here talks to a server: the page is shown, not driven.
        m_container.overrideWith(apiProvider,
                                 std::make_unique<ApiClient>("https://quillo.invalid"));
        LocalDbOptions db;
        db.path = m_dir.filePath("q.db");
        m_container.overrideWith(localDbProvider, std::make_unique<LocalDb>(db));
        auto state = std::make_unique<ShownUpdateState>(m_container.read(appUpdateServiceProvider),
                                                        m_clock, m_container.read(localDbProvider));
        // The container takes ownership under the base type, so this plain pointer is what keeps
        // show() within reach. It is valid as long as m_container is.
        m_state = state.get();
        m_container.overrideWith<AppUpdateNotifier>(appUpdateProvider, std::move(state));
        m_container.read(appLocalizationsProvider).setLocale(QString::fromLatin1(GetParam()));
        // Checked just now: opening the page starts no check of its own.
        m_state->show(base());
        // The model has to exist before the page that gets it as a property, so it starts without
        // a parent and is handed to the root item once that is there.
        auto* model = new AppUpdateScreenModel(m_container);
        show("screens/updates/AppUpdateScreen.qml", {{"model", QVariant::fromValue(model)}});
        // From here the root item owns the model, and closing the view deletes both.
        model->setParent(view->rootObject());
        view->resize(480, 900);
        settle(50);
    }
    // The view and its model work on the container's objects, so they go first; the container
    // itself is destroyed later, with the fixture's members.
    void TearDown() override {
        closeView();
        ViewTest::TearDown();
    }
    bool hu() const { return QString::fromLatin1(GetParam()) == QLatin1String("hu"); }
    QString tr(const char* en, const char* hungarian) const {
        return QString::fromUtf8(hu() ? hungarian : en);
    }
    // The phase keeps its default, which the page shows as idle. Build 10603 lies between the two
    // builds of shownRelease(): 10604 is an update, 10602 a way back.
    AppUpdateSnapshot base() const {
        AppUpdateSnapshot s;
        s.installedBuildNumber = 10603;
        s.installedLabel = QStringLiteral("v1.6.3-260708");
        s.lastCheckedAt = m_clock.now();
        return s;
    }
    // The wait lets the change of cards finish before the test reads the page. The picture's name
    // holds phase and language, such as update_screen_idle_en.png.
    void showState(const AppUpdateSnapshot& s, const QString& shot) {
        m_state->show(s);
        settle(400);
        grab(QStringLiteral("update_screen_%1_%2.png").arg(shot, QString::fromLatin1(GetParam())));
    }
    // Every info card names its value text alike, so the search stays inside one card. The card
    // must exist; one without such a text gives an empty string.
    QString valueOf(const QString& card) const {
        for (QQuickItem* i : item(card)->findChildren<QQuickItem*>())
            if (i->objectName() == "infoCardValue") return i->property("text").toString();
        return {};
    }
    // The names come out in the order of this list, not by their place on the page, so expected
    // lists must follow it too. A new card has to be added here before the exact comparisons can
    // notice it.
    QStringList shownCards() const {
        QStringList out;
        for (const char* name :
             {"updatesIdleCard", "updatesCheckingCard", "updatesUpToDateCard", "updateReleaseCard",
              "updateErrorCard", "updateProgressCard", "updateChangelogCard", "updateReadyCard",
              "updatesInstallingCard", "updateRollbackCard"})
            if (shown(QString::fromLatin1(name))) out << QString::fromLatin1(name);
        return out;
    }

    // Members are destroyed from the last to the first: the container goes before the clock its
    // objects use and before the folder that holds the open database.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    ProviderContainer m_container;
    ShownUpdateState* m_state = nullptr;
};

}  // namespace

// One snapshot is changed step by step, so a field set for one phase is still set in the next ones
// until it is reset. Moving a step changes what the later ones show.
TEST_P(AppUpdateScreenTest, EveryPhaseShowsItsCards) {
    AppUpdateSnapshot s = base();
    showState(s, "idle");
    EXPECT_EQ(shownCards(), QStringList{"updatesIdleCard"});
    EXPECT_EQ(valueOf("installedVersionCard"), "v1.6.3-260708");
    EXPECT_EQ(textOf("checkForUpdatesButton"),
              tr("Check for updates", "Friss\u00EDt\u00E9sek keres\u00E9se"));

    s.phase = AppUpdatePhase::checking;
    showState(s, "checking");
    EXPECT_EQ(shownCards(), QStringList{"updatesCheckingCard"});
    EXPECT_FALSE(item("checkForUpdatesButton")->isEnabled());

    s.phase = AppUpdatePhase::upToDate;
    showState(s, "up_to_date");
    EXPECT_EQ(shownCards(), QStringList{"updatesUpToDateCard"});
    EXPECT_EQ(valueOf("updatesUpToDateCard"),
              tr("You have the latest build", "A leg\u00FAjabb build van telep\u00EDtve"));

    s.phase = AppUpdatePhase::updateAvailable;
    s.remote = shownRelease();
    showState(s, "available");
    EXPECT_EQ(shownCards(), (QStringList{"updateReleaseCard", "updateChangelogCard"}));
    EXPECT_EQ(valueOf("updateReleaseCard"), "v1.6.4-260801");
    EXPECT_EQ(textOf("updateReleaseButton"), tr("Download", "Let\u00F6lt\u00E9s"));

    // The phase is still updateAvailable: a failed download keeps the release on offer and adds
    // the error card between release and changelog.
    s.errorMessage = QStringLiteral("HttpError: connection closed while receiving data (x)");
    showState(s, "available_error");
    EXPECT_EQ(shownCards(),
              (QStringList{"updateReleaseCard", "updateErrorCard", "updateChangelogCard"}));
    EXPECT_EQ(valueOf("updateErrorCard"),
              tr("Download was interrupted. Check your connection and tap Download to try again.",
                 "A let\u00F6lt\u00E9s megszakadt. Ellen\u0151rizd a kapcsolatot, majd koppints "
                 "a Let\u00F6lt\u00E9s gombra."));

    s.errorMessage.reset();
    s.phase = AppUpdatePhase::downloading;
    // 12.5 of 48.29 MB is 25.88 percent, so the expected 26% needs rounding, not cutting off. The
    // 125 seconds below become 2m 5s.
    s.bytesReceived = 12 * 1024 * 1024 + 512 * 1024;
    s.totalBytes = s.remote->sizeBytes;
    s.eta = std::chrono::seconds(125);
    showState(s, "downloading");
    EXPECT_EQ(shownCards(),
              (QStringList{"updateReleaseCard", "updateProgressCard", "updateChangelogCard"}));
    EXPECT_EQ(valueOf("updateProgressCard"), "26%");
    EXPECT_EQ(textOf("updateBytesReceived"), "12.50 MB");
    EXPECT_EQ(textOf("updateBytesTotal"), "48.29 MB");
    EXPECT_EQ(textOf("updateEta"),
              tr(" \u00B7 ETA 2m 5s", " \u00B7 h\u00E1tral\u00E9v\u0151 2m 5s"));
    EXPECT_EQ(textOf("updateReleaseButton"), tr("Cancel", "M\u00E9gse"));

    s.phase = AppUpdatePhase::downloadComplete;
    s.bytesReceived = s.totalBytes;
    s.localFilePath = QStringLiteral("/home/anna/.local/share/Quillo/updates/quillo-v1.6.4.zip");
    showState(s, "ready");
    EXPECT_EQ(shownCards(),
              (QStringList{"updateReleaseCard", "updateChangelogCard", "updateReadyCard"}));
    EXPECT_EQ(textOf("updateReleaseButton"),
              tr("Restart to update", "\u00DAjraind\u00EDt\u00E1s a friss\u00EDt\u00E9shez"));

    // Release, file path and byte counts are all still set here, yet the installing card must
    // stand alone.
    s.phase = AppUpdatePhase::installing;
    showState(s, "installing");
    EXPECT_EQ(shownCards(), QStringList{"updatesInstallingCard"});

    s.phase = AppUpdatePhase::error;
    // In the error phase the changelog stays away although the release still carries one; without
    // a release, further down, the error card is left alone.
    s.errorMessage = QStringLiteral("HttpError: status 404 Not Found");
    showState(s, "error_with_release");
    EXPECT_EQ(shownCards(), (QStringList{"updateReleaseCard", "updateErrorCard"}));
    s.remote.reset();
    showState(s, "error");
    EXPECT_EQ(shownCards(), QStringList{"updateErrorCard"});
}

TEST_P(AppUpdateScreenTest, ChangelogGroupsUnderTheirHeadings) {
    AppUpdateSnapshot s = base();
    s.phase = AppUpdatePhase::updateAvailable;
    s.remote = shownRelease();
    showState(s, "changelog");
    // A Repeater's rows are the card's visual children, not its QObject ones.
    QStringList lines;
    // A std::function, because the lambda calls itself. It goes depth first and skips a hidden
    // item together with everything below it.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        for (QQuickItem* i : at->childItems()) {
            if (!i->isVisible()) continue;
            if (i->objectName() == "changelogLine") lines << i->property("text").toString();
            walk(i);
        }
    };
    // Stops the test here if the card is missing, since walk() uses its argument unchecked.
    ASSERT_TRUE(item("updateChangelogCard"));
    walk(item("updateChangelogCard"));
    EXPECT_EQ(lines, (QStringList{"Dark mode", "crash on start", "Misc tweaks"}));
}

TEST_P(AppUpdateScreenTest, RollbackCardOnlyForAnOlderPreviousBuild) {
    AppUpdateSnapshot s = base();
    s.phase = AppUpdatePhase::upToDate;
    // 10602 is below the installed 10603, so the way back is offered; the equal build at the end
    // of the test must not be.
    s.previousRelease = StoredInstallRelease{10602, QStringLiteral("v1.6.2-260601")};
    showState(s, "rollback_offered");
    ASSERT_TRUE(shown("updateRollbackCard"));
    EXPECT_EQ(textOf("updateRevertButton"),
              tr("Revert to v1.6.2-260601", "Vissza\u00E1ll\u00EDt\u00E1s: v1.6.2-260601"));

    // Going back: the release card is titled as the previous version, no
    // changelog, no second offer of the way back.
    s.phase = AppUpdatePhase::downloadComplete;
    s.rollbackMode = true;
    s.remote = shownRelease(10602);
    s.localFilePath = QStringLiteral("/tmp/u/quillo-v1.6.2.zip");
    showState(s, "rollback_ready");
    EXPECT_EQ(shownCards(), (QStringList{"updateReleaseCard", "updateReadyCard"}));

    // Starts afresh, as rollbackMode, the release and the file path of the step before would
    // otherwise still be set.
    s = base();
    s.phase = AppUpdatePhase::upToDate;
    s.previousRelease = StoredInstallRelease{10603, QStringLiteral("v1.6.3-260708")};
    showState(s, "rollback_same_build");
    EXPECT_FALSE(shown("updateRollbackCard"));
}

// The parameter is both the locale set in SetUp and the suffix of the screenshots, so each test
// runs once per language.
INSTANTIATE_TEST_SUITE_P(Languages, AppUpdateScreenTest, ::testing::Values("en", "hu"));
