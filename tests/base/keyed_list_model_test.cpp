/*
 * Checks that a keyed list model turns the step from one list to the next into exact row signals
 * and never into a reset. Each case fills a model, attaches a mirror that follows the signals
 * alone, then applies the second list. The mirror's keys must end up equal to the model's, which
 * fails if a signal has a wrong position or comes in a wrong order. Insert ranges and change
 * counts are compared as well, so a correct but wasteful sequence fails too.
 */
#include "core/base/keyed_list_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

struct KeyedRow {
    QString key;
    int value = 0;
    // Covers the value as well as the key, so a row that keeps its key but has a new value is seen
    // as different.
    bool operator==(const KeyedRow&) const = default;
};

class KeyedRows : public KeyedListModel<KeyedRow> {
public:
    void apply(QList<KeyedRow> next) { applyRows(std::move(next)); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
        return rows()[index.row()].key;
    }

protected:
    QString keyOf(const KeyedRow& row) const override { return row.key; }
};

// Rows from a string of one-letter keys; an upper-case letter is its key with
// a changed value.
QList<KeyedRow> rowsOf(const QString& keys) {
    QList<KeyedRow> out;
    // "aB" gives the rows {a, 0} and {b, 1}: applied after "ab", it changes b and leaves a alone.
    for (const QChar c : keys) out.append({QString(c.toLower()), c.isUpper() ? 1 : 0});
    return out;
}

QString keysOf(const QList<QString>& keys) {
    return keys.join(QString());
}

// What a view sees: a copy of the keys kept up to date from the model's
// signals alone, and the insert ranges as they came.
struct ViewMirror {
    QList<QString> keys;
    QList<QPair<int, int>> inserts;
    int changes = 0;
    int resets = 0;

    explicit ViewMirror(KeyedRows& model) {
        for (const KeyedRow& row : model.rows()) keys.append(row.key);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this, &model](const QModelIndex&, int first, int last) {
                             inserts.append({first, last});
                             // The signal carries positions only, so the keys are read from the
                             // model, which must already hold the new rows when it emits.
                             for (int i = first; i <= last; ++i)
                                 keys.insert(i, model.rows()[i].key);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             keys.remove(first, last - first + 1);
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                ASSERT_EQ(first, last);
                // Qt gives the target as the row to insert before, counted before the move. Taking
                // a row out shifts those after it, so moving row 0 of abcd to before row 3 means
                // index 2, giving bcad.
                keys.move(first, to > first ? to - 1 : to);
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++changes; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
};

struct Step {
    const char* name;
    QString before;
    QString after;
    QList<QPair<int, int>> inserts;  // one range per run of new rows
    int changes;
};

TEST(KeyedListModelTest, ViewsFollowEveryKindOfChangeWithOneInsertPerRunOfNewRows) {
    // In the mixed case, abcd to dAxyc, b is removed, d moves to the front, x and y arrive as the
    // one range 2 to 3, and a counts as the single change.
    const QList<Step> steps{
        {"first rows", "", "abc", {{0, 2}}, 0},
        {"an older page at the end", "abc", "abcdefg", {{3, 6}}, 0},
        {"a new row at the start", "abc", "xabc", {{0, 0}}, 0},
        {"runs at both ends and in the middle", "abc", "xyaqrbcz", {{0, 1}, {3, 4}, {7, 7}}, 0},
        {"a move, a removal, a run and a change", "abcd", "dAxyc", {{2, 3}}, 1},
        {"new rows where removed ones were", "abcde", "axyze", {{1, 3}}, 0},
        {"everything replaced", "abc", "xyz", {{0, 2}}, 0},
        {"everything gone", "abc", "", {}, 0},
        {"only changes", "abc", "aBC", {}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        KeyedRows model;
        // Checks the model against Qt's own rules while signals arrive and ends the run at the
        // first breach.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.apply(rowsOf(step.before));
        // Attached after the first list is in, so the initial fill is not counted among the
        // inserts.
        ViewMirror view(model);
        model.apply(rowsOf(step.after));
        EXPECT_EQ(model.rows(), rowsOf(step.after));
        EXPECT_EQ(keysOf(view.keys), step.after.toLower());
        EXPECT_EQ(view.inserts, step.inserts);
        EXPECT_EQ(view.changes, step.changes);
        EXPECT_EQ(view.resets, 0);
    }
}

}  // namespace
