/*
 * Turns dated values into list rows with scaled bars and holds two period pages of such rows for
 * QML. A page's content goes in through `setPage`, which stores it, hands its rows to the row
 * model and then emits `changed`. The screen base answers a change of the kitten's record or of
 * the language with the derived class's `rebuild`, but only once `follow` has been called.
 */
#include "screens/pet_health/kelvix_data_page.h"

#include "core/base/calendar_days.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/shell/localizations.h"

#include <QLocale>
#include <QVariantMap>

#include <algorithm>

QList<KelvixDataRow> kelvixDataRows(const QList<KelvixChartPoint>& pointsOldestFirst) {
    // Starting from 0 means an empty list, or one with nothing above 0, leaves the maximum at 0,
    // which the loop below tests before it divides.
    double maximum = 0;
    for (const KelvixChartPoint& point : pointsOldestFirst)
        maximum = std::max(maximum, point.value);
    // Weekdays read in US English whatever the app language, like the dates.
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    QList<KelvixDataRow> rows;
    rows.reserve(pointsOldestFirst.size());
    for (auto it = pointsOldestFirst.crbegin(); it != pointsOldestFirst.crend(); ++it) {
        // Values 2, 0, 4, oldest first, have the maximum 4 and give 1.0, 0.08 and 0.5, newest
        // first.
        const double fraction = maximum > 0 ? std::clamp(it->value / maximum, 0.08, 1.0) : 0.08;
        rows.append({it->valueLabel,
                     usEnglish.toString(ownCalendarDate(it->date), QStringLiteral("ddd")),
                     it->dayLabel, fraction, true});
    }
    if (!rows.isEmpty()) rows.last().divider = false;
    return rows;
}

QString kelvixDataStatLabel(const QString& labelWithColon) {
    // Works on a copy because `remove` edits in place: "Distance: " becomes "Distance".
    return QString(labelWithColon).remove(QStringLiteral(": ")).trimmed();
}

int KelvixDataRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KelvixDataRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KelvixDataRow& row = m_rows.at(index.row());
    switch (role) {
        case ValueLabelRole:
            return row.valueLabel;
        case WeekdayRole:
            return row.weekday;
        case DayLabelRole:
            return row.dayLabel;
        case FractionRole:
            return row.fraction;
        case DividerRole:
            return row.divider;
        default:
            return {};
    }
}

QHash<int, QByteArray> KelvixDataRowsModel::roleNames() const {
    return {{ValueLabelRole, "valueLabel"},
            {WeekdayRole, "weekday"},
            {DayLabelRole, "dayLabel"},
            {FractionRole, "fraction"},
            {DividerRole, "divider"}};
}

// The shared front part is compared row by row and the tail is cut or appended, so at most one of
// the removal and the insertion runs. Going from 5 rows to 3 removes rows 3 and 4, then compares
// rows 0 to 2.
void KelvixDataRowsModel::setRows(const QList<KelvixDataRow>& rows) {
    const int common = int(std::min(m_rows.size(), rows.size()));
    if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, common, int(m_rows.size()) - 1);
        m_rows.resize(common);
        endRemoveRows();
    }
    for (int i = 0; i < common; ++i) {
        // Equality covers `divider` too, so a former last row that now has another below it is
        // announced as changed.
        if (m_rows.at(i) == rows.at(i)) continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, common, int(rows.size()) - 1);
        m_rows.append(rows.mid(common));
        endInsertRows();
    }
}

KelvixDataPageModel::KelvixDataPageModel(QObject* parent)
    : QObject(parent), m_rows(new KelvixDataRowsModel(this)) {}

QVariantList KelvixDataPageModel::stats() const {
    QVariantList out;
    for (const KelvixDataStat& stat : m_page.stats)
        out << QVariantMap{{QStringLiteral("icon"), stat.icon},
                           {QStringLiteral("label"), stat.label},
                           {QStringLiteral("value"), stat.value}};
    return out;
}

void KelvixDataPageModel::setPage(const KelvixDataPage& page) {
    if (page == m_page) return;
    // Stored before the row model changes, so a view reacting to its row signals already reads the
    // new label and count.
    m_page = page;
    m_rows->setRows(page.rows);
    emit changed();
}

KelvixDataScreenModel::KelvixDataScreenModel(ProviderContainer& container, QString kittenId,
                                             QColor accent, int initialPage, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_kittenId(std::move(kittenId))
    , m_accent(accent.isValid() ? accent : QColor(0x6FB1F0))
    , m_page(std::clamp(initialPage, 0, kPageCount - 1))
    , m_pages{new KelvixDataPageModel(this), new KelvixDataPageModel(this)} {}

void KelvixDataScreenModel::follow() {
    kelvixKittenDetail(m_container, m_kittenId)->listen(this, [this](const auto&, const auto&) {
        rebuild();
    });
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    // Neither listener has to fire for the first content: this call builds it from the state as it
    // is now.
    rebuild();
}

QStringList KelvixDataScreenModel::periodLabels() const {
    return {m_pages[0]->label(), m_pages[1]->label()};
}

QVariantList KelvixDataScreenModel::pages() const {
    return {QVariant::fromValue<QObject*>(m_pages[0]), QVariant::fromValue<QObject*>(m_pages[1])};
}

void KelvixDataScreenModel::selectPage(int index) {
    // Ignoring the current page ends the echo when the selector and the pager report each other's
    // change back here.
    if (index < 0 || index >= kPageCount || index == m_page) return;
    m_page = index;
    emit pageChanged();
}

void KelvixDataScreenModel::takeDetailState() {
    const auto& detail = kelvixKittenDetail(m_container, m_kittenId)->state();
    // A value wins over an error: with both present the screen is neither loading nor showing a
    // message. Nothing is emitted here, so the caller has to emit `changed`.
    m_loading = !detail.value && !detail.hasError();
    m_message = detail.value ? QString() : detail.error;
}

// The pointer is borrowed and is null while the record has no value, so callers must test it.
const KelvixKitten* KelvixDataScreenModel::kitten() const {
    const auto& detail = kelvixKittenDetail(m_container, m_kittenId)->state();
    return detail.value ? &*detail.value : nullptr;
}
