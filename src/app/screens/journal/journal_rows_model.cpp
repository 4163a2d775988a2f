/*
 * Holds rows as maps and serves their values to a view through numbered roles. A role's number is
 * its place in the name list given at construction, which data and roleNames must count alike. New
 * content enters through setRows, which picks between a full reset and row by row updates.
 */
#include "screens/journal/journal_rows_model.h"

JournalRowsModel::JournalRowsModel(QStringList roleNames, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roleNames)) {}

int JournalRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JournalRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Qt::UserRole is 256, so with the names "rowId" and "title" role 257 gives 1 and reads
    // "title".
    const int at = role - Qt::UserRole;
    if (at < 0 || at >= m_roles.size()) return {};
    return m_rows.at(index.row()).value(m_roles.at(at));
}

QHash<int, QByteArray> JournalRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + i, m_roles.at(i).toUtf8());
    return names;
}

void JournalRowsModel::setRows(QList<QVariantMap> rows) {
    const QString id = QStringLiteral("rowId");
    bool sameIds = rows.size() == m_rows.size();
    for (int i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows.at(i).value(id) == m_rows.at(i).value(id);
    // A reset makes a view rebuild its rows, so it is kept for changed identities. Ids a, b
    // becoming b, a reset the model without countChanged. If the ids stay and just b's text
    // differs, row 1 alone is announced.
    if (!sameIds) {
        const int before = int(m_rows.size());
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (before != m_rows.size()) emit countChanged();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i)) continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(i), index(i));
    }
}
