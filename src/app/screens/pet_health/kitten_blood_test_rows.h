#pragma once
// The list models of the blood test screen: its category cards and, per
// card, the rows of the results table with every cell's text worked out.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QString>

// One row of a results table, as shown.
struct KittenBloodRow {
    QString name;
    // The second-language name; empty when there is none fit to show.
    QString secondName;
    bool subParameter = false;
    QString value;
    QString unit;
    QString reference;
    // The flag as the lab wrote it; empty for none.
    QString flag;
    // Drawn green (exactly "NORMAL"); any other flag is red.
    bool flagNormal = false;
    // HIGH or LOW: the row and its value turn red.
    bool abnormal = false;
    // The second, fourth, ... row of its table.
    bool shaded = false;
    bool operator==(const KittenBloodRow&) const = default;
};

class KittenBloodRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the blood test screen")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SecondNameRole,
        SubParameterRole,
        ValueRole,
        UnitRole,
        ReferenceRole,
        FlagRole,
        FlagNormalRole,
        AbnormalRole,
        ShadedRole,
    };

    explicit KittenBloodRowsModel(QList<KittenBloodRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<KittenBloodRow>& rows() const { return m_rows; }

private:
    QList<KittenBloodRow> m_rows;
};

// One category card: its title, its "<n> parameters" line and its rows.
struct KittenBloodSection {
    QString key;
    QString title;
    QString countText;
    QList<KittenBloodRow> rows;
};

class KittenBloodSectionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the blood test screen")
public:
    enum Role { TitleRole = Qt::UserRole + 1, CountTextRole, RowsRole };

    explicit KittenBloodSectionsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new panel: every card anew. The same cards with new texts (a
    // language switch): only the titles and count lines change.
    void setSections(QList<KittenBloodSection> sections);
    void clear() { setSections({}); }

    QString keyAt(int row) const;
    QString titleAt(int row) const;
    KittenBloodRowsModel* rowsAt(int row) const;

private:
    QList<KittenBloodSection> m_sections;
    QList<KittenBloodRowsModel*> m_rows;
};
