#pragma once
// A list model over rows with a stable key that moves to a new list by diff:
// rows that went are removed, new ones inserted, moved ones moved and changed
// ones reported with dataChanged, so views keep their delegates and scroll
// position. A list model never resets for an incremental change.
//
//   class PeopleListModel : public KeyedListModel<PersonRow> { ... };
//   applyRows(buildRows());   // after every change of the source
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<Row>& rows() const { return m_rows; }

protected:
    virtual QString keyOf(const Row& row) const = 0;
    // The roles that differ between two versions of a row; empty means all.
    virtual QList<int> changedRoles(const Row&, const Row&) const { return {}; }

    void applyRows(QList<Row> next) {
        if (m_rows.isEmpty() && !next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            m_rows = std::move(next);
            endInsertRows();
            return;
        }
        removeMissing(next);
        std::optional<QSet<QString>> present;  // the keys listed now, made when first needed
        for (int i = 0; i < next.size(); ++i) {
            const QString key = keyOf(next[i]);
            if (i < m_rows.size() && keyOf(m_rows[i]) == key) {
                update(i, std::move(next[i]));
                continue;
            }
            int from = -1;
            for (int j = i + 1; j < m_rows.size(); ++j) {
                if (keyOf(m_rows[j]) == key) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
                update(i, std::move(next[i]));
            } else {
                // A run of new rows goes in with one insert: a page of history
                // one row at a time would cost a view one pass per row.
                const int end = endOfNewRun(next, i, present);
                beginInsertRows({}, i, end - 1);
                for (int k = i; k < end; ++k) m_rows.insert(k, std::move(next[k]));
                endInsertRows();
                i = end - 1;
            }
        }
        if (m_rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
            m_rows.resize(next.size());
            endRemoveRows();
        }
    }

    // The rows from `first` on become `tail`: the rows listed there now keep
    // their keys and are updated in place, the rest of `tail` goes in after
    // them with one insert. For a list that only grew at its end (a page of
    // older history), without walking and copying the rows before `first`.
    void applyTail(int first, QList<Row> tail) {
        const int kept = int(m_rows.size()) - first;
        Q_ASSERT(first >= 0 && kept >= 0 && kept <= tail.size());
        for (int k = 0; k < kept; ++k) {
            Q_ASSERT(keyOf(m_rows[first + k]) == keyOf(tail[k]));
            update(first + k, std::move(tail[k]));
        }
        if (tail.size() == kept) return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + tail.size() - kept) - 1);
        // No reserve(): Qt 6.4's reserve copies every row into the new block
        // (a page at 9,000 rows copied 9,000 messages), where append grows
        // by moving them and only now and then.
        for (int k = kept; k < tail.size(); ++k) m_rows.append(std::move(tail[k]));
        endInsertRows();
    }

    // Gives back the room the rows grew into: appending a page at a time
    // leaves up to half the block unused. Moves every row, so for a quiet
    // moment.
    void compactRows() { m_rows.squeeze(); }

    // Row `i` becomes `row`, which keeps its key; reported when it changed.
    // For a change of a few rows of a long list, which a diff of the whole
    // list would copy.
    void replaceRow(int i, Row row) {
        Q_ASSERT(i >= 0 && i < m_rows.size() && keyOf(m_rows[i]) == keyOf(row));
        update(i, std::move(row));
    }

private:
    // The end of the run of rows from `start` (new, not listed now) whose keys
    // are not listed either. Past the listed rows every row is new: every
    // listed key is also in `next`, and those before `start` are in place.
    int endOfNewRun(const QList<Row>& next, int start,
                    std::optional<QSet<QString>>& present) const {
        if (start >= m_rows.size()) return int(next.size());
        if (!present) {
            present.emplace();
            present->reserve(m_rows.size());
            for (const Row& row : m_rows) present->insert(keyOf(row));
        }
        int end = start + 1;
        while (end < next.size() && !present->contains(keyOf(next[end]))) ++end;
        return end;
    }

    void update(int i, Row row) {
        if (m_rows[i] == row) return;
        const QList<int> roles = changedRoles(m_rows[i], row);
        m_rows[i] = std::move(row);
        emit dataChanged(index(i), index(i), roles);
    }

    // Removes the rows whose key is gone, one run of neighbours at a time.
    void removeMissing(const QList<Row>& next) {
        QSet<QString> keep;
        keep.reserve(next.size());
        for (const Row& row : next) keep.insert(keyOf(row));
        int end = int(m_rows.size()) - 1;
        while (end >= 0) {
            if (keep.contains(keyOf(m_rows[end]))) {
                --end;
                continue;
            }
            int start = end;
            while (start > 0 && !keep.contains(keyOf(m_rows[start - 1]))) --start;
            beginRemoveRows({}, start, end);
            m_rows.remove(start, end - start + 1);
            endRemoveRows();
            end = start - 1;
        }
    }

    QList<Row> m_rows;
};
