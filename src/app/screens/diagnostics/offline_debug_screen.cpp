/*
 * Shows the current connection state and the recorded offline log as a list. The screen model
 * listens to the log, the connection state and the language; a log change is passed to the row
 * model, which works out whether rows were added on top or the list must be reset. Clearing goes
 * the same way round: it acts on the log, and the rows follow through the listener. Row texts are
 * made on request in the current language, so a switch only has to announce that they changed.
 */
#include "screens/diagnostics/offline_debug_screen.h"

#include "core/session/offline.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QLocale>

namespace {
const TextPair kOfflineScreenTitle{"Offline states", "Offline \u00E1llapotok"};
const TextPair kOnline{"Currently online", "Jelenleg online"};
const TextPair kOffline = TextPair::englishOnly("Offline");
const TextPair kOfflineScreenEmpty{
    "No connection changes logged yet.",
    "M\u00E9g nincs r\u00F6gz\u00EDtett kapcsolatv\u00E1ltoz\u00E1s."};
const TextPair kOfflineScreenClear{"Clear log", "Napl\u00F3 t\u00F6rl\u00E9se"};
const TextPair kOfflineScreenClearBody{
    "Remove all recorded offline and online transitions from this device.",
    "T\u00F6rli az offline \u00E9s online \u00E1tmenetek \u00F6sszes bejegyz\u00E9s\u00E9t "
    "ezen az eszk\u00F6z\u00F6n."};
const TextPair kOfflineScreenCancel{"Cancel", "M\u00E9gse"};
const TextPair kWentOffline{"Went offline", "Offline lett"};
const TextPair kBackOnline{"Back online", "Visszaj\u00F6tt online"};
}  // namespace

OfflineLogListModel::OfflineLogListModel(LocalizationsNotifier& l10n, QObject* parent)
    : QAbstractListModel(parent), m_l10n(l10n) {}

int OfflineLogListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant OfflineLogListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, rows out of range and indexes of another model before at(),
    // which requires a row inside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OfflineDebugLogEntry& e = m_entries.at(index.row());
    switch (role) {
        case TitleRole:
            // A recorded detail replaces the title altogether and is shown as stored, so it stays
            // the same when the language changes.
            if (e.detail) return *e.detail;
            return m_l10n.text(e.wentOffline ? kWentOffline : kBackOnline);
        case TimeTextRole: {
            // The app's language picks the locale, not the system's, so month names match the
            // other texts. Anything but "hu" is formatted as English.
            const bool hu = m_l10n.texts().localeName() == QLatin1String("hu");
            const QLocale locale(hu ? QLocale::Hungarian : QLocale::English);
            return locale.toString(e.at.toLocalTime(), hu ? QStringLiteral("yyyy. MMM d. HH:mm:ss")
                                                          : QStringLiteral("MMM d, yyyy HH:mm:ss"));
        }
        case WentOfflineRole:
            return e.wentOffline;
        default:
            return {};
    }
}

QHash<int, QByteArray> OfflineLogListModel::roleNames() const {
    return {{TitleRole, "title"}, {TimeTextRole, "timeText"}, {WentOfflineRole, "wentOffline"}};
}

// Looks for the old list at the end of the new one. With [B, A] shown and [C, B, A] coming in,
// added is 1 and the tail from index 1 equals the old list, so row 0 is inserted and the view
// keeps its place. An empty old list matches too, making all rows insertions. A shorter list, one
// of equal length or a different tail takes the reset below.
void OfflineLogListModel::setEntries(const OfflineDebugLogState& entries) {
    const qsizetype added = entries.size() - m_entries.size();
    if (added > 0 && entries.mid(added) == m_entries) {
        // The range is inclusive, hence added - 1. The assignment has to stand between the begin
        // and end calls, since views rely on rowCount() changing exactly there.
        beginInsertRows({}, 0, int(added - 1));
        m_entries = entries;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

// The rows stay and only their wording changes, so a data change for the two language-dependent
// roles is enough. Without entries there is no valid first or last index to name.
void OfflineLogListModel::textsChanged() {
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size() - 1)), {TitleRole, TimeTextRole});
}

OfflineDebugScreenModel::OfflineDebugScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_log(container.read(offlineDebugLogProvider))
    , m_offline(container.read(isOfflineProvider))
    , m_l10n(container.read(appLocalizationsProvider))
    , m_list(m_l10n) {
    // Fills the rows before listening, so the list is complete as soon as the model exists.
    m_list.setEntries(m_log.state());
    m_log.listen(this, [this](const auto&, const auto&) {
        m_list.setEntries(m_log.state());
        emit changed();
    });
    // Forwards signal to signal, since offline() and statusText() read the connection state afresh
    // on each call.
    connect(&m_offline, &NotifierBase::changed, this, &OfflineDebugScreenModel::changed);
    m_l10n.onSwitch(this, [this] {
        m_list.textsChanged();
        emit changed();
    });
}

bool OfflineDebugScreenModel::empty() const {
    return m_log.state().isEmpty();
}
bool OfflineDebugScreenModel::offline() const {
    return m_offline.state();
}
QString OfflineDebugScreenModel::title() const {
    return m_l10n.text(kOfflineScreenTitle);
}
QString OfflineDebugScreenModel::statusText() const {
    return m_l10n.text(offline() ? kOffline : kOnline);
}
QString OfflineDebugScreenModel::emptyText() const {
    return m_l10n.text(kOfflineScreenEmpty);
}
QString OfflineDebugScreenModel::clearText() const {
    return m_l10n.text(kOfflineScreenClear);
}
QString OfflineDebugScreenModel::clearBody() const {
    return m_l10n.text(kOfflineScreenClearBody);
}
QString OfflineDebugScreenModel::cancelText() const {
    return m_l10n.text(kOfflineScreenCancel);
}

// m_list is not touched here. The log's change reaches it through the listener, where the shorter
// list leads to a reset.
void OfflineDebugScreenModel::clear() {
    m_log.clear();
}

namespace {
// The page takes no arguments, so the factory ignores its AppPage and passes on only the
// container.
const PageRegistration offlineDebugPage{
    {QStringLiteral("OfflineDebugScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/OfflineDebugScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new OfflineDebugScreenModel(c);
     }}};
}  // namespace
