/*
 * Translates the update notifier's snapshot into two maps for a QML page: texts() holds labels
 * that depend on the language alone, view() holds what depends on the update state. The model
 * stores no update data; each notifier change emits viewChanged(), and view() is then built afresh
 * from the current snapshot. The page's actions go the other way, as calls to the notifier, and
 * their effects come back through the listener rather than as return values.
 */
#include "screens/updates/app_update_screen.h"

#include "core/base/async.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/updates/app_update_errors.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/app_version.h"
#include "core/updates/changelog_groups.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace AppUpdateTexts {
// These constants are shared with other code, and a const at namespace scope is normally private
// to its source file. The extern declarations in the included header are what make them visible to
// the linker.
const TextPair screenTitle{"App updates", "Alkalmaz\u00E1sfriss\u00EDt\u00E9sek"};
const TextPair downloadingTitle{"Downloading update\u2026",
                                "Friss\u00EDt\u00E9s let\u00F6lt\u00E9se\u2026"};
const TextPair readyTitle{"Ready to restart", "\u00DAjraind\u00EDt\u00E1sra k\u00E9sz"};
const TextPair etaJoin{" \u00B7 ETA ", " \u00B7 h\u00E1tral\u00E9v\u0151 "};
const TextPair rowSubtitle{"Check for new sideload builds", "\u00DAj sideload build keres\u00E9se"};
}  // namespace AppUpdateTexts

namespace {
namespace UpdateScreenTexts {
const TextPair installedTitle{"Installed version", "Telep\u00EDtett verzi\u00F3"};
// The %1 here and in revertTo is filled by arg() in view(), so a translation has to keep it.
const TextPair build{"Build %1", "Buildsz\u00E1m: %1"};
const TextPair updatesTitle{"Updates", "Friss\u00EDt\u00E9sek"};
const TextPair idleText{"Tap check for updates below",
                        "Koppints a friss\u00EDt\u00E9sek keres\u00E9s\u00E9re lent"};
const TextPair checkingTitle{"Checking", "Ellen\u0151rz\u00E9s"};
const TextPair upToDateTitle{"Up to date", "Naprak\u00E9sz"};
const TextPair upToDateValue{"You have the latest build",
                             "A leg\u00FAjabb build van telep\u00EDtve"};
const TextPair installingTitle{"Installing", "Telep\u00EDt\u00E9s"};
const TextPair errorTitle{"Update failed", "Friss\u00EDt\u00E9s sikertelen"};
const TextPair whatsNew{"What's new", "\u00DAjdons\u00E1gok"};
const TextPair feature{"Feature", "Funkci\u00F3"};
const TextPair improvement{"Improvement", "Fejleszt\u00E9s"};
const TextPair bugfix{"Bugfix", "Hibajav\u00EDt\u00E1s"};
const TextPair previousSubtitle{"Installed before your last update",
                                "A legut\u00F3bbi friss\u00EDt\u00E9s el\u0151tt telep\u00EDtve"};
const TextPair revertTo{"Revert to %1", "Vissza\u00E1ll\u00EDt\u00E1s: %1"};
const TextPair checkButton{"Check for updates", "Friss\u00EDt\u00E9sek keres\u00E9se"};
}  // namespace UpdateScreenTexts

QString phaseName(AppUpdatePhase phase) {
    // There is no default case, so compilers that check enum switches can report a phase added
    // later without a name. The return after the switch covers values outside the enum.
    switch (phase) {
        case AppUpdatePhase::idle:
            return QStringLiteral("idle");
        case AppUpdatePhase::checking:
            return QStringLiteral("checking");
        case AppUpdatePhase::upToDate:
            return QStringLiteral("upToDate");
        case AppUpdatePhase::updateAvailable:
            return QStringLiteral("updateAvailable");
        case AppUpdatePhase::downloading:
            return QStringLiteral("downloading");
        case AppUpdatePhase::downloadComplete:
            return QStringLiteral("downloadComplete");
        case AppUpdatePhase::installing:
            return QStringLiteral("installing");
        case AppUpdatePhase::error:
            return QStringLiteral("error");
    }
    return QString();
}

}  // namespace

QString appUpdatePercentText(double progress) {
    // Clamping keeps the text between 0% and 100% whatever the share: 0.454 gives "45%" and 1.2
    // gives "100%". Because of the rounding, 0.996 already reads "100%", before the last byte is
    // in.
    const double percent = std::clamp(progress * 100.0, 0.0, 100.0);
    return QString::number(qint64(std::round(percent))) + QLatin1Char('%');
}

AppUpdateScreenModel::AppUpdateScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_l10n(container.read(appLocalizationsProvider))
    , m_updates(container.read(appUpdateProvider)) {
    m_l10n.onSwitch(this, [this] {
        // Both signals are needed on a language switch, since view() carries translated texts too,
        // such as the button and the changelog headings.
        emit textsChanged();
        emit viewChanged();
    });
    m_updates.listen(this, [this](const auto&, const auto&) { emit viewChanged(); });
}

QVariant AppUpdateScreenModel::texts() const {
    using namespace UpdateScreenTexts;
    return QVariantMap{
        {QStringLiteral("title"), m_l10n.text(AppUpdateTexts::screenTitle)},
        {QStringLiteral("installedTitle"), m_l10n.text(installedTitle)},
        {QStringLiteral("updatesTitle"), m_l10n.text(updatesTitle)},
        {QStringLiteral("idleText"), m_l10n.text(idleText)},
        {QStringLiteral("checkingTitle"), m_l10n.text(checkingTitle)},
        {QStringLiteral("upToDateTitle"), m_l10n.text(upToDateTitle)},
        {QStringLiteral("upToDateValue"), m_l10n.text(upToDateValue)},
        {QStringLiteral("installingTitle"), m_l10n.text(installingTitle)},
        {QStringLiteral("errorTitle"), m_l10n.text(errorTitle)},
        {QStringLiteral("whatsNew"), m_l10n.text(whatsNew)},
        {QStringLiteral("downloadingTitle"), m_l10n.text(AppUpdateTexts::downloadingTitle)},
        {QStringLiteral("readyTitle"), m_l10n.text(AppUpdateTexts::readyTitle)},
        {QStringLiteral("previousTitle"), m_l10n.texts().appUpdatesRollbackTitle()},
        {QStringLiteral("previousSubtitle"), m_l10n.text(previousSubtitle)},
        {QStringLiteral("check"), m_l10n.text(checkButton)}};
}

QVariant AppUpdateScreenModel::view() const {
    using namespace UpdateScreenTexts;
    // Everything below reads this one snapshot, so the cards of one map agree with each other.
    const AppUpdateSnapshot& s = m_updates.state();
    const AppLocalizations& l10n = m_l10n.texts();
    const AppUpdatePhase phase = s.phase;
    const bool newer = s.remoteIsNewer();

    // An empty label shows as a dash, and a build number below 1 leaves the subtitle empty. Number
    // 42 gives "Build 42".
    QVariantMap installed{
        {QStringLiteral("value"),
         s.installedLabel.isEmpty() ? QStringLiteral("\u2014") : s.installedLabel},
        {QStringLiteral("subtitle"),
         s.installedBuildNumber >= 1 ? m_l10n.text(build).arg(s.installedBuildNumber) : QString()}};

    // These flags start as false and the switch raises those its phase needs. Idle, checking,
    // upToDate and installing fall to the default case; their cards use the plain booleans in the
    // returned map.
    bool releaseShown = false;
    bool errorShown = false;
    bool changelogWanted = false;
    bool progressShown = false;
    bool readyShown = false;
    switch (phase) {
        case AppUpdatePhase::updateAvailable:
            releaseShown = true;
            // The release can stay on offer together with an error text, so a message is shown
            // here without the error phase.
            errorShown = s.errorMessage && !s.errorMessage->isEmpty();
            changelogWanted = true;
            break;
        case AppUpdatePhase::downloading:
            releaseShown = true;
            progressShown = true;
            changelogWanted = true;
            break;
        case AppUpdatePhase::downloadComplete:
            releaseShown = true;
            changelogWanted = true;
            readyShown = true;
            break;
        case AppUpdatePhase::error:
            errorShown = true;
            // In the error phase the release card stays only if the remote build is newer than the
            // installed one. It has no button then, as no branch below matches this phase.
            releaseShown = newer;
            break;
        default:
            break;
    }
    // The phase alone is not enough: without remote data there is nothing to put on the card.
    releaseShown = releaseShown && s.remote.has_value();

    // The action name and its caption are chosen together, so they cannot disagree. Both stay
    // empty in other phases, and also for updateAvailable in rollback mode, where "download" would
    // ask for the normal update instead of the previous build.
    QString button;
    QString buttonText;
    if (phase == AppUpdatePhase::updateAvailable && !s.rollbackMode) {
        button = QStringLiteral("download");
        buttonText = l10n.appUpdatesDownload();
    } else if (phase == AppUpdatePhase::downloadComplete) {
        button = QStringLiteral("restart");
        buttonText = l10n.appUpdatesRestartNow();
    } else if (phase == AppUpdatePhase::downloading) {
        button = QStringLiteral("cancel");
        buttonText = l10n.appUpdatesCancelDownload();
    }
    QVariantMap release{{QStringLiteral("shown"), releaseShown}};
    // The remaining keys exist only when there is a remote release, and they can be filled while
    // shown is false. The page therefore has to look at shown first.
    if (s.remote) {
        release.insert(QStringLiteral("title"), s.rollbackMode ? l10n.appUpdatesRollbackTitle()
                                                               : l10n.appUpdatesAvailableTitle());
        release.insert(QStringLiteral("value"), s.remote->label);
        release.insert(QStringLiteral("subtitle"), formatByteSize(s.remote->sizeBytes));
        release.insert(QStringLiteral("button"), button);
        release.insert(QStringLiteral("buttonText"), buttonText);
    }

    QVariantList groups;
    // A changelog needs a phase that wants it, a remote release with a non-empty text, and no
    // rollback: a return to the previous build is not presented as news.
    const bool changelogShown =
        changelogWanted && !s.rollbackMode && s.remote && !s.remote->changelog.isEmpty();
    if (changelogShown) {
        for (const ChangelogGroup& group : parseChangelogGroups(s.remote->changelog)) {
            // A category other than the three named ones gets the general "What's new" heading, so
            // its lines are still listed.
            const TextPair& heading = group.category == ChangelogCategory::feature ? feature
                                      : group.category == ChangelogCategory::improvement
                                          ? improvement
                                      : group.category == ChangelogCategory::bugfix ? bugfix
                                                                                    : whatsNew;
            groups.append(QVariantMap{{QStringLiteral("heading"), m_l10n.text(heading)},
                                      {QStringLiteral("lines"), group.lines}});
        }
    }

    // formatEta() is given milliseconds, and the cast drops any finer part. An unknown eta stays
    // empty instead of becoming zero, which would read as finished.
    std::optional<std::chrono::milliseconds> eta;
    if (s.eta) eta = std::chrono::duration_cast<std::chrono::milliseconds>(*s.eta);
    // The numbers are filled in every phase, but shown is true only during a download with remote
    // data. Percent is clamped and rounded for reading, while fraction is passed on as the
    // snapshot gives it.
    QVariantMap progress{
        {QStringLiteral("shown"), progressShown && s.remote.has_value()},
        {QStringLiteral("percent"), appUpdatePercentText(s.progress())},
        {QStringLiteral("received"), formatByteSizeProgress(s.bytesReceived).trimmed()},
        {QStringLiteral("total"), formatByteSizeProgress(s.totalBytes).trimmed()},
        {QStringLiteral("eta"), m_l10n.text(AppUpdateTexts::etaJoin) + formatEta(eta)},
        {QStringLiteral("fraction"), s.progress()}};

    // The subtitle is the path of the local file, or empty when there is none.
    QVariantMap ready{{QStringLiteral("shown"), readyShown && s.remote.has_value()},
                      {QStringLiteral("value"), s.remote ? s.remote->label : QString()},
                      {QStringLiteral("subtitle"), s.localFilePath.value_or(QString())}};

    // Going back is offered only to a lower build: previous 41 with 42 installed shows the card,
    // 42 with 42 does not. It is hidden in rollback mode and during a download or installation, so
    // a second operation is not offered on top of a running one.
    const bool rollbackShown = s.previousRelease &&
                               s.previousRelease->buildNumber < s.installedBuildNumber &&
                               !s.rollbackMode && phase != AppUpdatePhase::downloading &&
                               phase != AppUpdatePhase::installing;
    QVariantMap rollback{{QStringLiteral("shown"), bool(rollbackShown)}};
    // As with the release, value and buttonText are absent without a previous release, and present
    // even if the card is hidden for another reason.
    if (s.previousRelease) {
        rollback.insert(QStringLiteral("value"), s.previousRelease->label);
        rollback.insert(QStringLiteral("buttonText"),
                        m_l10n.text(revertTo).arg(s.previousRelease->label));
    }

    // At most one of idle, checking, upToDate and installing is true, since all four compare the
    // same phase. The check button is disabled only while a check runs, so it stays enabled during
    // a download.
    return QVariantMap{
        {QStringLiteral("phase"), phaseName(phase)},
        {QStringLiteral("installed"), installed},
        {QStringLiteral("idle"), phase == AppUpdatePhase::idle},
        {QStringLiteral("checking"), phase == AppUpdatePhase::checking},
        {QStringLiteral("upToDate"), phase == AppUpdatePhase::upToDate},
        {QStringLiteral("installing"), phase == AppUpdatePhase::installing},
        {QStringLiteral("release"), release},
        {QStringLiteral("error"),
         QVariantMap{{QStringLiteral("shown"), errorShown},
                     {QStringLiteral("text"), formatAppUpdateErrorMessage(l10n, s.errorMessage)}}},
        {QStringLiteral("changelog"), QVariantMap{{QStringLiteral("shown"), changelogShown},
                                                  {QStringLiteral("groups"), groups}}},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("ready"), ready},
        {QStringLiteral("rollback"), rollback},
        {QStringLiteral("checkEnabled"), phase != AppUpdatePhase::checking}};
}

void AppUpdateScreenModel::opened() {
    // The notifier is told once per model, however often the page calls this. The flag is set
    // before the call, so a nested call would return at once too.
    if (m_opened) return;
    m_opened = true;
    m_updates.onUpdateScreenOpened();
}

void AppUpdateScreenModel::download() {
    // The argument chooses the target: false here for the offered update, true in revert() for the
    // previous build. The task is not awaited, so progress and failure reach the page through
    // view().
    fireAndForget(m_updates.startDownload(false), QStringLiteral("AppUpdate download"));
}

void AppUpdateScreenModel::cancelDownload() {
    // Unlike the other actions this is a plain call with no task to run on; the page changes when
    // the notifier reports its new state.
    m_updates.cancelDownload();
}

void AppUpdateScreenModel::restartToUpdate() {
    // Meant for the downloadComplete phase, the only one in which view() names the "restart"
    // action. The phase is not tested again here.
    fireAndForget(m_updates.installUpdate(), QStringLiteral("AppUpdate install"));
}

void AppUpdateScreenModel::revert() {
    fireAndForget(m_updates.startDownload(true), QStringLiteral("AppUpdate rollback"));
}

void AppUpdateScreenModel::check() {
    // The phase is not tested here either; checkEnabled in view() is what tells the page when not
    // to ask.
    fireAndForget(m_updates.checkForUpdates(true), QStringLiteral("AppUpdate manual check"));
}

namespace {
// Links the page name to its QML address and its model. The factory ignores the page's arguments
// and returns a model without a parent, whose lifetime is up to the caller.
const PageRegistration appUpdatePage{
    {QStringLiteral("AppUpdateScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/updates/AppUpdateScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new AppUpdateScreenModel(c); }}};
}  // namespace
