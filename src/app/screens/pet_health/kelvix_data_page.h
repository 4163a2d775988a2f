#pragma once
// One period page of the daily activity and weight data screens: its label,
// the summary card's figures (with today's distance on top when there is
// one) and the day rows, newest first, each with its bar filled against the
// page's largest value.

#include "core/base/providers.h"
#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "models/kelvix_models.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// One row of a period's list.
struct KelvixDataRow {
    QString valueLabel;      // "1.23 km", "3250 g"
    QString weekday;         // "Mon", US English in both languages
    QString dayLabel;        // "Today", "May 3, 2024 · 55–72°F"
    double fraction = 0.08;  // how far the bar is filled, 0.08..1
    bool divider = false;    // a rule below: every row but the last
    bool operator==(const KelvixDataRow&) const = default;
};

// The rows of points given oldest first: newest first, each bar the value
// over the largest value, clamped into 0.08..1 (0.08 when no value is above
// 0), so a zero day still shows a stub of a bar.
QList<KelvixDataRow> kelvixDataRows(const QList<KelvixChartPoint>& pointsOldestFirst);

// A figure of the summary card.
struct KelvixDataStat {
    QString icon;
    QString label;
    QString value;
    bool operator==(const KelvixDataStat&) const = default;
};

struct KelvixDataPage {
    QString label;  // "This month"
    QList<KelvixDataStat> stats;
    std::optional<QString> todayValue;  // "1.23 km" under "Today's distance"
    QList<KelvixDataRow> rows;
    bool operator==(const KelvixDataPage&) const = default;
};

// A summary label is its "Label: " text without the colon.
QString kelvixDataStatLabel(const QString& labelWithColon);

class KelvixDataRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a data page")
public:
    enum Role {
        ValueLabelRole = Qt::UserRole + 1,
        WeekdayRole,
        DayLabelRole,
        FractionRole,
        DividerRole
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<KelvixDataRow>& rows() const { return m_rows; }
    // Rows that stay the same keep their delegates: only the changed rows
    // are announced, and rows are added or removed at the end.
    void setRows(const QList<KelvixDataRow>& rows);

private:
    QList<KelvixDataRow> m_rows;
};

class KelvixDataPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a data screen")
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool hasToday READ hasToday NOTIFY changed)
    Q_PROPERTY(QString todayValue READ todayValue NOTIFY changed)
    // {icon, label, value} per figure, in their order.
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(KelvixDataRowsModel* rows READ rows CONSTANT)
public:
    explicit KelvixDataPageModel(QObject* parent = nullptr);

    QString label() const { return m_page.label; }
    bool empty() const { return m_page.rows.isEmpty(); }
    bool hasToday() const { return m_page.todayValue.has_value(); }
    QString todayValue() const { return m_page.todayValue.value_or(QString()); }
    QVariantList stats() const;
    int count() const { return int(m_page.rows.size()); }
    KelvixDataRowsModel* rows() const { return m_rows; }
    const KelvixDataPage& page() const { return m_page; }

    void setPage(const KelvixDataPage& page);

signals:
    void changed();

private:
    KelvixDataPage m_page;
    KelvixDataRowsModel* m_rows;
};

// What the two data screens share: the kitten's record followed, the accent,
// the two period pages and which one shows. The selector's tap and the
// pager's swipe both go through `selectPage`, so each follows the other.
class KelvixDataScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the data screens")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    // The kitten's record is still loading (opened before it arrived).
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Why the record could not be read; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)

public:
    static constexpr int kPageCount = 2;

    QString kittenId() const { return m_kittenId; }
    virtual QVariantMap texts() const = 0;
    QColor accent() const { return m_accent; }
    bool loading() const { return m_loading; }
    QString message() const { return m_message; }
    QStringList periodLabels() const;
    int page() const { return m_page; }
    QVariantList pages() const;
    KelvixDataPageModel* pageModel(int index) const { return m_pages[index]; }

    // Out-of-range indexes are ignored.
    Q_INVOKABLE void selectPage(int index);

signals:
    void changed();
    void textsChanged();
    void pageChanged();

protected:
    // `initialPage` is clamped into the pages. Derived screens call
    // `follow()` once they are built.
    KelvixDataScreenModel(ProviderContainer& container, QString kittenId, QColor accent,
                          int initialPage, QObject* parent);
    void follow();
    virtual void rebuild() = 0;
    // The record's loading and error state from the kitten's detail.
    void takeDetailState();
    const KelvixKitten* kitten() const;

    ProviderContainer& m_container;

private:
    QString m_kittenId;
    QColor m_accent;
    int m_page = 0;
    bool m_loading = true;
    QString m_message;
    KelvixDataPageModel* m_pages[kPageCount];
};
