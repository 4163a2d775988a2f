/*
 * Turns provider state into what the home's cards show: which cards are placed, the issue banner's
 * text and the chips of the activity bar. The model keeps no copy of that state; each getter reads
 * the providers at the moment of the call. The constructor ties the providers' changes to four
 * signals, grouped by the getters they affect, so a getter that starts to read another provider
 * also needs a connection there. The figures are not requested by building the model but by
 * loadStats.
 */
#include "screens/home/home_cards.h"

#include "core/diagnostics/app_stats.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/session/offline.h"
#include "core/shell/app_navigator.h"
#include "core/shell/home_module_slots.h"
#include "core/shell/localizations.h"
#include "screens/home/home_texts.h"
#include "services/diagnostics/device_issue_log_notifier.h"

QString compactCount(double value) {
    if (value >= 1000000) return QString::number(value / 1000000, 'f', 1) + QLatin1Char('M');
    if (value >= 1000) return QString::number(value / 1000, 'f', 1) + QLatin1Char('k');
    return QString::number(static_cast<qint64>(value));
}

HomeCardsModel::HomeCardsModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    connect(&container.read(homeModuleSlotsProvider), &NotifierBase::changed, this,
            &HomeCardsModel::slotsChanged);
    // Whether the tracker slot is shown depends on the slots and on the tracking state together,
    // so both providers lead to slotsChanged.
    connect(&container.read(kittenTrackingProvider), &NotifierBase::changed, this,
            &HomeCardsModel::slotsChanged);
    connect(&container.read(deviceIssueLogProvider), &NotifierBase::changed, this,
            &HomeCardsModel::issuesChanged);
    connect(&container.read(appStatsProvider), &NotifierBase::changed, this,
            &HomeCardsModel::statsChanged);
    connect(&container.read(isOfflineProvider), &NotifierBase::changed, this,
            &HomeCardsModel::statsChanged);
    // The issue text and the chip labels hold translated words as well as figures, so a language
    // switch has to announce them along with the plain texts. The slots carry no text and are left
    // alone.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit issuesChanged();
        emit statsChanged();
    });
}

bool HomeCardsModel::showKittenTrackerSlot() const {
    return m_container.read(homeModuleSlotsProvider)
        .state()
        .showKittenTrackerSlot(m_container.read(kittenTrackingProvider).state());
}

bool HomeCardsModel::kittenCardLoading() const {
    return m_container.read(kittenTrackingProvider).state().showHomeCardLoading();
}

bool HomeCardsModel::showHealthCard() const {
    return m_container.read(homeModuleSlotsProvider).state().showHealthCard;
}

bool HomeCardsModel::showActivityCard() const {
    return m_container.read(homeModuleSlotsProvider).state().showActivityCard;
}

bool HomeCardsModel::showGroupChatCard() const {
    return m_container.read(homeModuleSlotsProvider).state().showGroupChatCard;
}

QString HomeCardsModel::issuesText() const {
    const qsizetype n = m_container.read(deviceIssueLogProvider).state().size();
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (n == 0) return {};
    // One issue has its own wording because the plural text takes the count as an argument; two
    // issues put 2 into it.
    if (n == 1) return l10n.text(HomeTexts::oneIssue);
    return l10n.text(HomeTexts::manyIssues).arg(n);
}

QString HomeCardsModel::statsStatus() const {
    const AppStatsState& stats = m_container.read(appStatsProvider).state();
    // The value is tested before the error, so figures that are already there keep the bar on
    // "data" even if the state also carries an error. "loading" is what remains, which includes
    // the time before anyone has called loadStats.
    if (stats.value) return QStringLiteral("data");
    if (stats.hasError()) return QStringLiteral("failed");
    return QStringLiteral("loading");
}

bool HomeCardsModel::offline() const {
    return m_container.read(isOfflineProvider).state();
}

QString HomeCardsModel::activityTitle() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::activity);
}

QVariantList HomeCardsModel::activityChips() const {
    const AppStatsState& stats = m_container.read(appStatsProvider).state();
    // No chips at all until figures exist, rather than a row of zeros that would look like real
    // counts.
    if (!stats.value) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // A missing, null or non-numeric figure counts as 0.
    auto number = [&stats](const char* key) {
        const QVariant v = stats.value->value(QLatin1String(key));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0.0;
    };
    auto plain = [](double v) { return QString::number(static_cast<qint64>(v)); };
    // One row of the table below: key picks the figure from the stats, compact chooses between
    // "12.3k" and "12345" for 12,345. The suffix is held by reference, so it must name a text that
    // outlives the table, as the HomeTexts entries do.
    struct Chip {
        const char* key;
        bool compact;
        const TextPair& suffix;
        const char* icon;
        const char* color;
    };
    const Chip chips[] = {
        {"totalMessages", true, HomeTexts::messagesSuffix, "forum", "#7C6FF0"},
        {"messagesToday", false, HomeTexts::todaySuffix, "bolt", "#F6B964"},
        {"conversations", false, HomeTexts::chatsSuffix, "chat_bubble_outline", "#6FB1F0"},
        {"activeUsers", false, HomeTexts::membersSuffix, "people_outline", "#5CCBB4"},
        {"mediaShared", true, HomeTexts::mediaSuffix, "perm_media", "#F38FB6"},
    };
    QVariantList out;
    for (const Chip& chip : chips) {
        const double v = number(chip.key);
        // Adding 1 to the colour pointer skips its "#", so "#7C6FF0" becomes "#1F7C6FF0"; Qt reads
        // eight digits with the alpha first. The suffix is joined without a space, so any gap has
        // to be part of the translated text.
        out.append(QVariantMap{
            {QStringLiteral("icon"), QString::fromLatin1(chip.icon)},
            {QStringLiteral("color"), QString::fromLatin1(chip.color)},
            // The colour at 12 % ("#1F" alpha) for the pill.
            {QStringLiteral("tint"), QStringLiteral("#1F") + QString::fromLatin1(chip.color + 1)},
            {QStringLiteral("label"),
             (chip.compact ? compactCount(v) : plain(v)) + l10n.text(chip.suffix)},
        });
    }
    return out;
}

QString HomeCardsModel::newGroupTitle() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::newGroupTitle);
}

QString HomeCardsModel::newGroupBody() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::newGroupBody);
}

void HomeCardsModel::loadStats() {
    // The figures do not come back from this call: they arrive as a change of the stats provider,
    // which the constructor forwards as statsChanged.
    m_container.read(appStatsProvider).ensureLoaded();
}

void HomeCardsModel::openIssueLog() {
    m_container.read(appNavigatorProvider).pushPage(QStringLiteral("IssueLogScreen"));
}
