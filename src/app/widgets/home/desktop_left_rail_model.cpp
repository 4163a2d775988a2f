#include "widgets/home/desktop_left_rail_model.h"

#include "core/diagnostics/feedback_tickets.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"

namespace {
const TextPair kRailHome{"Home", "Kezdőlap"};
const TextPair kRailFeedback{"Bugs & feature requests", "Hibák és funkciókérések"};
const TextPair kRailSettings{"Settings", "Beállítások"};
const TextPair kRailMediaBank{"Media bank", "Médiatár"};
const TextPair kRailBoard{"Board", "Tábla"};
const TextPair kRailNotes{"Notes", "Jegyzetek"};
}  // namespace

DesktopLeftRailModel::DesktopLeftRailModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_body(new ChatAvatarRailModel(container, this)) {
    container.read(sessionProvider)
        .listen(this, [this](const SessionState& prev, const SessionState& next) {
            if (prev.me.has_value() != next.me.has_value()) emit signedInChanged();
        });
    container.read(feedbackTicketsProvider)
        .listen(this, [this](const FeedbackTicketsState& prev, const FeedbackTicketsState& next) {
            if (openFeedbackCounts(prev) != openFeedbackCounts(next)) emit countsChanged();
        });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

bool DesktopLeftRailModel::signedIn() const {
    return m_container.read(sessionProvider).state().me.has_value();
}

int DesktopLeftRailModel::openBugCount() const {
    return openFeedbackCounts(m_container.read(feedbackTicketsProvider).state()).bugs;
}

int DesktopLeftRailModel::openFeatureCount() const {
    return openFeedbackCounts(m_container.read(feedbackTicketsProvider).state()).features;
}

QString DesktopLeftRailModel::homeText() const {
    return m_container.read(appLocalizationsProvider).text(kRailHome);
}
QString DesktopLeftRailModel::feedbackText() const {
    return m_container.read(appLocalizationsProvider).text(kRailFeedback);
}
QString DesktopLeftRailModel::settingsText() const {
    return m_container.read(appLocalizationsProvider).text(kRailSettings);
}

QString DesktopLeftRailModel::titleOf(const QString& id) const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (id == QLatin1String(ChatAvatarRailModel::kMediaBankId)) return l10n.text(kRailMediaBank);
    if (id == QLatin1String(ChatAvatarRailModel::kBoardId)) return l10n.text(kRailBoard);
    if (id == QLatin1String(ChatAvatarRailModel::kNotesId)) return l10n.text(kRailNotes);
    for (int i = 0; i < m_body->rowCount(); ++i) {
        const QModelIndex index = m_body->index(i);
        if (m_body->data(index, ChatAvatarRailModel::EntryIdRole).toString() == id)
            return m_body->data(index, ChatAvatarRailModel::NameRole).toString();
    }
    return {};
}

void DesktopLeftRailModel::openFeedback() {
    m_container.read(appNavigatorProvider).push(AppPage{QStringLiteral("FeedbackScreen"), {}});
}

void DesktopLeftRailModel::openSettings() {
    m_container.read(appNavigatorProvider).push(AppPage{QStringLiteral("SettingsScreen"), {}});
}
