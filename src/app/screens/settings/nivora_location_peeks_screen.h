#pragma once
// The persona's past looks at the user's coarse place, as the server lists
// them: each visit loads afresh (nothing is cached), a failure shows its
// text with Retry, and a malformed row fails the whole list rather than
// showing part of it.

#include "core/base/providers.h"
#include "core/prefs/nivora_location_prefs.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QVariant>

// The age of a peek: "Just now" under 2 minutes (and for a time ahead), "7m",
// the local clock time under a day, "3d" under a week, else the local date.
QString nivoraPeekAge(const QDateTime& peekedAt, const QDateTime& now, const QString& localeName,
                      const QString& justNow, const QTimeZone& zone);
// The icon of a purpose: weather, outfit ("avatar"), nearby; anything else is
// a sync.
QString nivoraPeekIcon(const QString& purpose);
// One of the settings pastels, the same for the same purpose text.
QColor nivoraPeekPastel(const QString& purpose);

class NivoraPeekListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its screen")
public:
    enum Role { PlaceRole = Qt::UserRole + 1, PurposeRole, IconRole, PastelRole, WhenRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    struct Row {
        QString place;
        QString purpose;
        QString icon;
        QColor pastel;
        QString when;
    };
    // A new list replaces the old one whole; the texts of the same rows
    // (a language switch) change in place.
    void setRows(QList<Row> rows);

private:
    QList<Row> m_rows;
};

class NivoraLocationPeeksScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    Q_PROPERTY(NivoraPeekListModel* peeks READ peeks CONSTANT)

public:
    explicit NivoraLocationPeeksScreenModel(ProviderContainer& container,
                                            QObject* parent = nullptr);

    QVariant texts() const;
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    // Loaded without error and without a row.
    bool empty() const { return !m_loading && m_error.isEmpty() && m_entries.isEmpty(); }
    NivoraPeekListModel* peeks() const { return m_list; }

    // Loads the history again (at start, the refresh action and Retry);
    // nothing happens while a load runs.
    Q_INVOKABLE void load();

signals:
    void textsChanged();
    void stateChanged();

private:
    void showRows();

    ProviderContainer& m_container;
    NivoraPeekListModel* m_list;
    QList<NivoraLocationPeekEntry> m_entries;
    bool m_loading = false;
    QString m_error;
};
