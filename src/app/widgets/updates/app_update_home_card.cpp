/*
 * Derives the home card's visibility, texts and progress from the current update snapshot. Nothing
 * is read from the update provider until follow is called; before that the card is hidden, its
 * texts are empty and its fraction is 0. After that each getter fetches the snapshot afresh, and
 * the single changed signal makes QML read them all again. The constructor sends the same signal
 * when the language is switched.
 */
#include "widgets/updates/app_update_home_card.h"

#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/updates/app_update_notifier.h"
#include "core/updates/app_version.h"
#include "screens/updates/app_update_screen.h"

AppUpdateHomeCardModel::AppUpdateHomeCardModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
}

void AppUpdateHomeCardModel::follow() {
    // Later calls return here, so the listener is registered once.
    if (m_following) return;
    m_following = true;
    m_container.read(appUpdateProvider).listen(this, [this](const auto& before, const auto& after) {
        // A notification whose snapshot equals the one before is dropped, which spares QML a
        // needless pass over every property.
        if (!(before == after)) emit changed();
    });
    // The getters switch from their empty answers to the real snapshot at this point, with no
    // change in the provider to announce it.
    emit changed();
}

namespace {
// Returns null before follow, so that a getter bound early does not touch the provider. The
// pointer leads into the notifier's own state; use it within the getter and do not store it.
const AppUpdateSnapshot* followedSnapshot(ProviderContainer& c, bool following) {
    if (!following) return nullptr;
    return &c.read(appUpdateProvider).state();
}
}  // namespace

bool AppUpdateHomeCardModel::shown() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    if (!s) return false;
    return s->phase == AppUpdatePhase::updateAvailable || s->phase == AppUpdatePhase::downloading ||
           s->phase == AppUpdatePhase::downloadComplete;
}

QString AppUpdateHomeCardModel::title() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    if (!s) return QString();
    const auto& l10n = m_container.read(appLocalizationsProvider);
    switch (s->phase) {
        case AppUpdatePhase::updateAvailable:
            return l10n.texts().appUpdatesAvailableTitle();
        case AppUpdatePhase::downloading:
            return l10n.text(AppUpdateTexts::downloadingTitle);
        case AppUpdatePhase::downloadComplete:
            return l10n.text(AppUpdateTexts::readyTitle);
        // The phases without a title are the ones in which shown() is false.
        default:
            return QString();
    }
}

QString AppUpdateHomeCardModel::line() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    // Without remote details there is no label or size to show, so the line stays empty even in a
    // phase that shows the card.
    if (!s || !s->remote) return QString();
    switch (s->phase) {
        case AppUpdatePhase::updateAvailable:
            return s->remote->label + QStringLiteral(" \u00B7 ") +
                   formatByteSize(s->remote->sizeBytes);
        case AppUpdatePhase::downloading:
            // Gives percent, a dot, then received / total. No separator is added before the last
            // part because eta() brings its own joining text.
            return percent() + QStringLiteral(" \u00B7 ") + received() + QStringLiteral(" / ") +
                   total() + eta();
        case AppUpdatePhase::downloadComplete:
            return s->remote->label;
        default:
            return QString();
    }
}

bool AppUpdateHomeCardModel::downloading() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    return s && s->phase == AppUpdatePhase::downloading;
}

QString AppUpdateHomeCardModel::percent() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    return s ? appUpdatePercentText(s->progress()) : QString();
}

QString AppUpdateHomeCardModel::received() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    return s ? formatByteSizeProgress(s->bytesReceived).trimmed() : QString();
}

QString AppUpdateHomeCardModel::total() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    return s ? formatByteSizeProgress(s->totalBytes).trimmed() : QString();
}

QString AppUpdateHomeCardModel::eta() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    if (!s) return QString();
    std::optional<std::chrono::milliseconds> remaining;
    // Without an estimate, remaining stays empty and formatEta still receives it, so the joining
    // text is present either way.
    if (s->eta) remaining = std::chrono::duration_cast<std::chrono::milliseconds>(*s->eta);
    return m_container.read(appLocalizationsProvider).text(AppUpdateTexts::etaJoin) +
           formatEta(remaining);
}

double AppUpdateHomeCardModel::fraction() const {
    const AppUpdateSnapshot* s = followedSnapshot(m_container, m_following);
    return s ? s->progress() : 0.0;
}

void AppUpdateHomeCardModel::open() {
    m_container.read(appNavigatorProvider).push(AppPage{QStringLiteral("AppUpdateScreen"), {}});
}
