#pragma once
// The gram dial's rows: row i stands for minimum + i grams. The values are
// computed when a row is shown, so a 50 to 15000 g dial holds no list of
// 14951 numbers.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

class KelvixGramRangeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum NOTIFY rangeChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY rangeChanged)

public:
    enum Role { GramsRole = Qt::UserRole + 1 };

    explicit KelvixGramRangeModel(QObject* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setMinimum(int grams);
    void setMaximum(int grams);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The grams held inside the range.
    Q_INVOKABLE int clamp(int grams) const;
    // The row of the grams (clamped first).
    Q_INVOKABLE int rowOf(int grams) const;
    Q_INVOKABLE int gramsAt(int row) const;

signals:
    void rangeChanged();

private:
    void setRange(int minimum, int maximum);

    int m_minimum = 50;
    int m_maximum = 15000;
};
