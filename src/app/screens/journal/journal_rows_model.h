#pragma once
// A list of journal rows for a view: each row a map of named values (its
// roles). A new list that keeps the same ids in the same order only
// announces the rows that changed; anything else is a new list.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

class JournalRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the journal screens")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roleNames` must include "rowId", the row's identity.
    explicit JournalRowsModel(QStringList roleNames, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap>& rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const { return m_rows.value(row); }

signals:
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};
