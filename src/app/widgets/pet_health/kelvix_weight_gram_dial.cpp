/*
 * Derives a dial's rows from two bounds on demand. Both setters share one path that resets the
 * model, and the conversions between rows and grams clamp to those same bounds.
 */
#include "widgets/pet_health/kelvix_weight_gram_dial.h"

#include <algorithm>

KelvixGramRangeModel::KelvixGramRangeModel(QObject* parent) : QAbstractListModel(parent) {}

void KelvixGramRangeModel::setMinimum(int grams) {
    setRange(grams, m_maximum);
}

void KelvixGramRangeModel::setMaximum(int grams) {
    setRange(m_minimum, grams);
}

void KelvixGramRangeModel::setRange(int minimum, int maximum) {
    if (minimum == m_minimum && maximum == m_maximum) return;
    beginResetModel();
    m_minimum = minimum;
    m_maximum = maximum;
    endResetModel();
    emit rangeChanged();
}

int KelvixGramRangeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Both ends count: 50 to 52 gives 52 - 50 + 1 = 3 rows. A maximum below the minimum gives 0
    // rows, not a negative count.
    return std::max(0, m_maximum - m_minimum + 1);
}

QVariant KelvixGramRangeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == GramsRole || role == Qt::DisplayRole) return m_minimum + index.row();
    return {};
}

QHash<int, QByteArray> KelvixGramRangeModel::roleNames() const {
    return {{GramsRole, "grams"}};
}

int KelvixGramRangeModel::clamp(int grams) const {
    // std::clamp needs ordered bounds, so a reversed range answers with the minimum, which rowOf
    // turns into row 0.
    if (m_maximum < m_minimum) return m_minimum;
    return std::clamp(grams, m_minimum, m_maximum);
}

int KelvixGramRangeModel::rowOf(int grams) const {
    return clamp(grams) - m_minimum;
}

int KelvixGramRangeModel::gramsAt(int row) const {
    return clamp(m_minimum + row);
}
