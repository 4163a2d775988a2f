/*
 * Loads the list of location peeks and turns it into display rows with a label, icon, colour and
 * age. load() starts a coroutine that gives back either entries or an error text; the answer is
 * stored, the rows are rebuilt by showRows(), and only then is the new state announced. The raw
 * entries are kept so that a language switch can rebuild the rows without another fetch. Ages are
 * worked out when the rows are built and do not advance by themselves.
 */
#include "screens/settings/nivora_location_peeks_screen.h"

#include "core/base/clock.h"
#include "core/net/api_errors.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "widgets/settings/settings_common.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace {
namespace PeekTexts {
const TextPair title{"Nivora's Location Peek History",
                     "Nivora helyellen\u0151rz\u00E9s napl\u00F3ja"};
const TextPair intro{"When Nivora checked your coarse location (city-level only).",
                     "Mikor n\u00E9zte meg Nivora a hozz\u00E1vet\u0151leges helyedet (v\u00E1ros "
                     "szint)."};
const TextPair empty{"Nivora has not peeked at your location yet.",
                     "Nivora m\u00E9g nem n\u00E9zte meg a helyedet."};
const TextPair retry{"Retry", "\u00DAjra"};
const TextPair refresh{"Refresh", "Friss\u00EDt\u00E9s"};
const TextPair justNow{"Just now", "\u00C9pp most"};
const TextPair weather{"Weather", "Id\u0151j\u00E1r\u00E1s"};
const TextPair outfit{"Outfit", "\u00D6lt\u00F6z\u00E9k"};
const TextPair nearby{"Nearby", "K\u00F6zeli helyek"};
const TextPair sync{"Sync", "Szinkron"};
}  // namespace PeekTexts

using PeekHistory = std::pair<QList<NivoraLocationPeekEntry>, QString>;

// The rows, or the text of the failure.
QCoro::Task<PeekHistory> fetchHistory(NivoraLocationPeekNotifier* notifier) {
    // Both the call and the wait stand inside the try, so a failure at either point becomes a text
    // in the second half of the pair. An empty text there means success, which is how empty()
    // tells a list without entries from a failed load.
    try {
        auto fetching = notifier->fetchPeekHistory();
        auto entries = co_await std::move(fetching);
        co_return PeekHistory{std::move(entries), QString()};
    } catch (const std::exception& e) {
        co_return PeekHistory{QList<NivoraLocationPeekEntry>{}, apiErrorMessage(e)};
    }
}

// Tests the same purposes as nivoraPeekIcon(), with the same fallback, so label and icon agree; a
// new purpose belongs in both. The returned reference is to a namespace-level text and stays
// valid.
const TextPair& purposeLabel(const QString& purpose) {
    if (purpose == u"weather") return PeekTexts::weather;
    if (purpose == u"avatar") return PeekTexts::outfit;
    if (purpose == u"nearby") return PeekTexts::nearby;
    return PeekTexts::sync;
}
}  // namespace

QString nivoraPeekAge(const QDateTime& peekedAt, const QDateTime& now, const QString& localeName,
                      const QString& justNow, const QTimeZone& zone) {
    // Negative when the peek lies ahead of now, and 0 when either time is invalid; both fall under
    // the first limit, so no negative age is ever shown.
    const qint64 seconds = peekedAt.secsTo(now);
    if (seconds < 120) return justNow;
    // Each division drops the remainder, so ages round down: 120 s gives "2m", 3599 s gives "59m",
    // and 3600 s becomes 1 hour and goes on to the clock time.
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QStringLiteral("%1m").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24) return formatSkeleton(peekedAt, QStringLiteral("Hm"), localeName, zone);
    // Counts full 24-hour spans, not calendar days: 47 hours gives "1d", and 167 hours gives "6d".
    // At 168 hours the count is 7 and the date is shown instead.
    const qint64 days = hours / 24;
    if (days < 7) return QStringLiteral("%1d").arg(days);
    return formatSkeleton(peekedAt, QStringLiteral("MMMd"), localeName, zone);
}

QString nivoraPeekIcon(const QString& purpose) {
    if (purpose == u"weather") return QStringLiteral("wb_sunny");
    if (purpose == u"avatar") return QStringLiteral("face_retouching");
    if (purpose == u"nearby") return QStringLiteral("place");
    return QStringLiteral("sync");
}

QColor nivoraPeekPastel(const QString& purpose) {
    // Takes the raw purpose, not the label, so two unknown purposes that both read "Sync" may
    // still differ in colour, and a language switch leaves the colour as it was.
    return settingsPastelColor(purpose);
}

int NivoraPeekListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NivoraPeekListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that are invalid, out of range or from another model, so at() below is
    // reached only with an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case PlaceRole:
            return row.place;
        case PurposeRole:
            return row.purpose;
        case IconRole:
            return row.icon;
        case PastelRole:
            return row.pastel;
        case WhenRole:
            return row.when;
        default:
            return {};
    }
}

QHash<int, QByteArray> NivoraPeekListModel::roleNames() const {
    return {{PlaceRole, "place"},
            {PurposeRole, "purpose"},
            {IconRole, "icon"},
            {PastelRole, "pastel"},
            {WhenRole, "when"}};
}

void NivoraPeekListModel::setRows(QList<Row> rows) {
    // Only the counts are compared. Going from 5 rows to 5 announces rows 0 to 4 as changed,
    // without a reset that would make views rebuild; going from 5 to 6 resets. An empty list must
    // take the reset path, since it has no first or last index to announce.
    if (rows.size() == m_rows.size() && !rows.isEmpty()) {
        m_rows = std::move(rows);
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

NivoraLocationPeeksScreenModel::NivoraLocationPeeksScreenModel(ProviderContainer& container,
                                                               QObject* parent)
    : QObject(parent), m_container(container), m_list(new NivoraPeekListModel(this)) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        showRows();
    });
    load();
}

QVariant NivoraLocationPeeksScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return QVariantMap{{QStringLiteral("title"), l10n.text(PeekTexts::title)},
                       {QStringLiteral("intro"), l10n.text(PeekTexts::intro)},
                       {QStringLiteral("empty"), l10n.text(PeekTexts::empty)},
                       {QStringLiteral("retry"), l10n.text(PeekTexts::retry)},
                       {QStringLiteral("refresh"), l10n.text(PeekTexts::refresh)}};
}

void NivoraLocationPeeksScreenModel::load() {
    // The flag is set before stateChanged goes out, so a handler that calls load() again returns
    // here instead of starting a second fetch. The old rows stay in the list during the load,
    // while the old error text is cleared at once.
    if (m_loading) return;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    // The notifier outlives the page; the answer is dropped when the page
    // has gone.
    QCoro::connect(fetchHistory(&m_container.read(nivoraLocationPeekProvider)), this,
                   [this](PeekHistory result) {
                       // A failure brings an empty entry list, so rows from an earlier load
                       // disappear when the error shows. The list is filled before stateChanged,
                       // so handlers of that signal find rows and flags in agreement.
                       m_loading = false;
                       m_entries = std::move(result.first);
                       m_error = std::move(result.second);
                       showRows();
                       emit stateChanged();
                   });
}

void NivoraLocationPeeksScreenModel::showRows() {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // One time and one zone serve the whole pass, so two entries with the same peek time cannot
    // end up with different ages.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<NivoraPeekListModel::Row> rows;
    rows.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        rows.append({entry.placeLabel, l10n.text(purposeLabel(entry.purpose)),
                     nivoraPeekIcon(entry.purpose), nivoraPeekPastel(entry.purpose),
                     nivoraPeekAge(entry.peekedAt, now, l10n.texts().localeName(),
                                   l10n.text(PeekTexts::justNow), zone)});
    m_list->setRows(std::move(rows));
}

namespace {
const PageRegistration peeksPage{
    {QStringLiteral("NivoraLocationPeeksScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/NivoraLocationPeeksScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new NivoraLocationPeeksScreenModel(c);
     }}};
}  // namespace
