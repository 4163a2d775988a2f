/*
 * Serves a two-level list to QML: a model of cards, each of which hands out its own model of table
 * rows. The row models are filled once, when they are made, and do not change afterwards. All
 * updates go through `setSections`, which either patches the card texts in place or replaces every
 * card and row model inside one model reset. The section list and the list of row models run in
 * parallel, so one index addresses both.
 */
#include "screens/pet_health/kitten_blood_test_rows.h"

KittenBloodRowsModel::KittenBloodRowsModel(QList<KittenBloodRow> rows, QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows)) {}

int KittenBloodRowsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KittenBloodRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KittenBloodRow& row = m_rows.at(index.row());
    switch (role) {
        // Views that know only the standard display role get the name as their text.
        case Qt::DisplayRole:
        case NameRole:
            return row.name;
        case SecondNameRole:
            return row.secondName;
        case SubParameterRole:
            return row.subParameter;
        case ValueRole:
            return row.value;
        case UnitRole:
            return row.unit;
        case ReferenceRole:
            return row.reference;
        case FlagRole:
            return row.flag;
        case FlagNormalRole:
            return row.flagNormal;
        case AbnormalRole:
            return row.abnormal;
        case ShadedRole:
            return row.shaded;
        default:
            return {};
    }
}

QHash<int, QByteArray> KittenBloodRowsModel::roleNames() const {
    return {{NameRole, "name"},
            {SecondNameRole, "secondName"},
            {SubParameterRole, "subParameter"},
            {ValueRole, "value"},
            {UnitRole, "unit"},
            {ReferenceRole, "reference"},
            {FlagRole, "flag"},
            {FlagNormalRole, "flagNormal"},
            {AbnormalRole, "abnormal"},
            {ShadedRole, "shaded"}};
}

KittenBloodSectionsModel::KittenBloodSectionsModel(QObject* parent) : QAbstractListModel(parent) {}

int KittenBloodSectionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant KittenBloodSectionsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return m_sections.at(row).title;
        case CountTextRole:
            return m_sections.at(row).countText;
        case RowsRole:
            // Hands out a pointer to a model this one owns; it stays valid until `setSections`
            // replaces the cards.
            return QVariant::fromValue(m_rows.at(row));
        default:
            return {};
    }
}

QHash<int, QByteArray> KittenBloodSectionsModel::roleNames() const {
    return {{TitleRole, "title"}, {CountTextRole, "countText"}, {RowsRole, "rows"}};
}

void KittenBloodSectionsModel::setSections(QList<KittenBloodSection> sections) {
    // The sizes are compared first because `std::equal` is given no end for the second list and
    // would read past it. Titles and count lines are left out, as they may differ between
    // otherwise equal cards. Two empty lists also match, so clearing an empty model resets
    // nothing.
    const bool sameCards =
        sections.size() == m_sections.size() &&
        std::equal(sections.begin(), sections.end(), m_sections.begin(),
                   [](const auto& a, const auto& b) { return a.key == b.key && a.rows == b.rows; });
    if (sameCards) {
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sections[i].title == m_sections[i].title &&
                sections[i].countText == m_sections[i].countText)
                continue;
            // Only the two texts are copied, so the row models, and the delegates built on them,
            // are left alone.
            m_sections[i].title = sections[i].title;
            m_sections[i].countText = sections[i].countText;
            emit dataChanged(index(int(i)), index(int(i)),
                             {TitleRole, CountTextRole, Qt::DisplayRole});
        }
        return;
    }
    beginResetModel();
    // The old rows go after the views let go of them.
    for (KittenBloodRowsModel* rows : std::as_const(m_rows)) rows->deleteLater();
    m_rows.clear();
    m_sections = std::move(sections);
    // Appended in section order to keep both lists parallel, and done before the reset ends, since
    // views may ask for any card's rows from then on.
    for (const KittenBloodSection& section : std::as_const(m_sections))
        m_rows.append(new KittenBloodRowsModel(section.rows, this));
    endResetModel();
}

QString KittenBloodSectionsModel::keyAt(int row) const {
    return row >= 0 && row < m_sections.size() ? m_sections.at(row).key : QString();
}

QString KittenBloodSectionsModel::titleAt(int row) const {
    return row >= 0 && row < m_sections.size() ? m_sections.at(row).title : QString();
}

// An index outside the list, such as -1 for no selection, gives null here and an empty string from
// the two lookups above.
KittenBloodRowsModel* KittenBloodSectionsModel::rowsAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}
