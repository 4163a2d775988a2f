/*
 * Turns a kitten's daily activities and weight records into one flat list of month headers, age
 * headers and day rows for each of two periods. The screen model owns two table models and refills
 * both through rebuild(), which runs at construction, when the kitten's detail changes and when
 * the language switches. Data flows one way: detail state, then comparison rows, then entries,
 * then setEntries(). The pages' map pairs each table with its label and day count, so QML learns
 * of new counts through changed() while the table announces its own resets.
 */
#include "screens/pet_health/kitten_weight_activity_data_screen.h"

#include "core/base/calendar_days.h"
#include "core/base/clock.h"
#include "core/base/rounding.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

namespace {

namespace CD = KittenComparisonDataTexts;

// Registered while static objects are initialised, before any screen is opened. The factory gives
// the model no parent, so its lifetime is up to the caller. A missing "initialPage" converts to 0,
// the two-month page.
const PageRegistration kittenWeightActivityDataPage{
    {QStringLiteral("KittenWeightActivityDataScreen"),
     QUrl(QStringLiteral(
         "qrc:/qt/qml/Quillo/screens/pet_health/KittenWeightActivityDataScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new KittenWeightActivityDataScreenModel(
             c, page.args.value(QStringLiteral("kittenId")).toString(),
             page.args.value(QStringLiteral("initialPage")).toInt());
     }}};

// Serves both as the text of an empty cell and as the marker by which the entry builder recognises
// an age it should not show.
const QString kComparisonDash = QStringLiteral("—");

}  // namespace

// A lone value is printed without a slash, so the cell does not tell which of the two was present:
// 71.5 and 54.6 give "72/55", while 54.6 alone gives "55" in either position.
QString kittenComparisonPairCell(std::optional<double> first, std::optional<double> second) {
    const auto whole = [](double v) { return QString::number(roundHalfAwayFromZeroToInt(v)); };
    if (first && second) return whole(*first) + QLatin1Char('/') + whole(*second);
    if (first) return whole(*first);
    if (second) return whole(*second);
    return kComparisonDash;
}

// Walks the rows once and remembers the month and age last announced, adding a header when either
// differs. It relies on the input order, since rows of one month that are not adjacent would open
// that month's header twice.
QList<KittenComparisonTableEntry> kittenComparisonTableEntries(
    const QList<KelvixWeightActivityDataRow>& rows, const std::optional<QDateTime>& birthDate,
    const AppLocalizations& l10n, const QDateTime& now, const QTimeZone& zone) {
    using Kind = KittenComparisonTableEntry::Kind;
    // Collected before the main loop because the month header formatter takes the dates of the
    // whole table, not just the row at hand.
    QList<QDateTime> allDates;
    allDates.reserve(rows.size());
    for (const KelvixWeightActivityDataRow& row : rows) allDates << localMidnight(row.date, zone);

    QList<KittenComparisonTableEntry> entries;
    QString monthKey;
    QString age;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const KelvixWeightActivityDataRow& row = rows[i];
        const QDateTime date = allDates[i];
        // The year is part of the key, so March of one year directly followed by March of another
        // still gets two headers.
        const QString key = row.date.toString(QStringLiteral("yyyy-MM"));
        if (key != monthKey) {
            KittenComparisonTableEntry month;
            month.kind = Kind::month;
            month.header = formatKelvixComparisonMonthGroup(date, l10n, allDates, zone);
            entries << month;
            monthKey = key;
            // Forgetting the age makes the new month repeat it. With 2 March and 28 February both
            // at "7m", the entries are March, Age 7m, row, February, Age 7m, row.
            age.clear();
        }
        if (birthDate) {
            // Noon keeps the row's day in any zone the age rule reads it in.
            const QString rowAge =
                formatKittenAgeAtDate(*birthDate, QDateTime(row.date, QTime(12, 0)));
            // A dash adds no header and leaves the remembered age alone, so a later row in the
            // same month with the same age as before does not repeat its header.
            if (rowAge != kComparisonDash && rowAge != age) {
                KittenComparisonTableEntry header;
                header.kind = Kind::age;
                header.header = l10n.text(CD::age) + rowAge;
                entries << header;
                age = rowAge;
            }
        }
        KittenComparisonTableEntry line;
        line.kind = Kind::row;
        line.date = formatKelvixComparisonDayLabel(date, l10n, now, zone);
        line.hasWeight = row.weightGrams.has_value();
        line.weight = row.weightGrams ? QString::number(*row.weightGrams) + QStringLiteral(" g")
                                      : kComparisonDash;
        // A recorded distance of 0 counts as no distance for this flag, though the text below is
        // still formatted from the recorded value.
        line.hasDistance = row.distanceMeters && *row.distanceMeters > 0;
        line.distance = formatKelvixTableDistance(row.distanceMeters);
        line.temperature = kittenComparisonPairCell(row.tempHighF, row.tempLowF);
        line.wind = kittenComparisonPairCell(row.windMaxMph, row.windGustMph);
        // Only the table's last row goes without a line; a row that is followed by a month or age
        // header keeps its own.
        line.divider = i != rows.size() - 1;
        entries << line;
    }
    return entries;
}

KittenComparisonTableModel::KittenComparisonTableModel(QObject* parent)
    : QAbstractListModel(parent) {}

int KittenComparisonTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

// Header entries leave the day cells at their defaults and rows leave the header empty, so a
// delegate should look at "kind" before it uses the other roles.
QVariant KittenComparisonTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KittenComparisonTableEntry& e = m_entries[index.row()];
    switch (role) {
        case KindRole:
            switch (e.kind) {
                case KittenComparisonTableEntry::Kind::month:
                    return QStringLiteral("month");
                case KittenComparisonTableEntry::Kind::age:
                    return QStringLiteral("age");
                case KittenComparisonTableEntry::Kind::row:
                    return QStringLiteral("row");
            }
            return {};
        case HeaderRole:
            return e.header;
        case DateRole:
            return e.date;
        case WeightRole:
            return e.weight;
        case HasWeightRole:
            return e.hasWeight;
        case DistanceRole:
            return e.distance;
        case HasDistanceRole:
            return e.hasDistance;
        case TemperatureRole:
            return e.temperature;
        case WindRole:
            return e.wind;
        case DividerRole:
            return e.divider;
        default:
            return {};
    }
}

// These names are what QML delegates bind to; renaming one here breaks the delegates that use it
// without a compile error.
QHash<int, QByteArray> KittenComparisonTableModel::roleNames() const {
    return {{KindRole, "kind"},
            {HeaderRole, "header"},
            {DateRole, "date"},
            {WeightRole, "weight"},
            {HasWeightRole, "hasWeight"},
            {DistanceRole, "distance"},
            {HasDistanceRole, "hasDistance"},
            {TemperatureRole, "temperature"},
            {WindRole, "wind"},
            {DividerRole, "divider"}};
}

void KittenComparisonTableModel::setEntries(const QList<KittenComparisonTableEntry>& entries) {
    // Equal entries cause no reset, so a refresh that changes nothing visible leaves attached
    // views undisturbed.
    if (entries == m_entries) return;
    // A reload or a language switch redraws the whole table.
    beginResetModel();
    m_entries = entries;
    // Counted inside the reset, so that whoever reacts to the reset or to changed() reads a count
    // that matches the entries.
    m_dataRows = 0;
    for (const KittenComparisonTableEntry& e : m_entries)
        if (e.kind == KittenComparisonTableEntry::Kind::row) ++m_dataRows;
    endResetModel();
    emit changed();
}

// An initial page outside the range is pulled to the nearest one: -3 becomes 0 and 7 becomes 1.
KittenWeightActivityDataScreenModel::KittenWeightActivityDataScreenModel(
    ProviderContainer& container, QString kittenId, int initialPage, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_kittenId(std::move(kittenId))
    , m_page(std::clamp(initialPage, 0, 1)) {
    // The tables must exist before the first rebuild(), which indexes both. As children of this
    // model they are deleted with it.
    for (int i = 0; i < 2; ++i) m_tables << new KittenComparisonTableModel(this);
    kelvixKittenDetail(m_container, m_kittenId)->listen(this, [this](const auto&, const auto&) {
        rebuild();
    });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        // The fixed texts have their own signal; the headers, day labels and page labels change
        // language through the rebuild that follows.
        emit textsChanged();
        rebuild();
    });
    rebuild();
}

QVariantMap KittenWeightActivityDataScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(CD::title)},
            {QStringLiteral("home"), l10n.text(KittenDetailTexts::home)},
            {QStringLiteral("empty"), l10n.text(CD::empty)},
            {QStringLiteral("date"), l10n.text(CD::date)},
            {QStringLiteral("weight"), l10n.text(CD::weight)},
            {QStringLiteral("distance"), l10n.text(CD::distance)},
            {QStringLiteral("temperature"), l10n.text(CD::temperature)},
            {QStringLiteral("wind"), l10n.text(CD::wind)},
            {QStringLiteral("mph"), l10n.text(CD::mph)}};
}

QStringList KittenWeightActivityDataScreenModel::periodLabels() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {l10n.text(KittenDetailTexts::pastTwoMonths),
            l10n.text(KittenDetailTexts::pastFiveMonths)};
}

// Labels, tables and kPeriodMonths share one index: 0 is two months, 1 is five. The count leaves
// out headers, so 0 means that the period has no day to list.
QVariantList KittenWeightActivityDataScreenModel::pages() const {
    const QStringList labels = periodLabels();
    QVariantList pages;
    for (int i = 0; i < 2; ++i)
        pages << QVariantMap{{QStringLiteral("label"), labels[i]},
                             {QStringLiteral("count"), m_tables[i]->dataRowCount()},
                             {QStringLiteral("table"), QVariant::fromValue(m_tables[i])}};
    return pages;
}

void KittenWeightActivityDataScreenModel::selectPage(int page) {
    // Asking for the current page emits nothing, so a pager that reports back the page it was just
    // moved to cannot start a loop.
    if (page < 0 || page > 1 || page == m_page) return;
    m_page = page;
    emit pageChanged();
}

void KittenWeightActivityDataScreenModel::rebuild() {
    const auto& detail = kelvixKittenDetail(m_container, m_kittenId)->state();
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The time is read once so that both pages label their days against the same moment.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (int i = 0; i < 2; ++i) {
        QList<KittenComparisonTableEntry> entries;
        // Without a loaded detail the entries stay empty, which also clears rows left from an
        // earlier build.
        if (detail.value) {
            const KelvixKitten& k = *detail.value;
            entries = kittenComparisonTableEntries(
                buildWeightActivityDataRows(k.dailyActivities, kPeriodMonths[i], k.weightRecords),
                kittenDetailDate(k.birthDate), l10n.texts(), now, zone);
        }
        m_tables[i]->setEntries(entries);
    }
    // Sent even if neither table changed, because the page labels may have a new language.
    emit changed();
}
