/*
 * Declares the row model for the offline log and the screen model that owns it. The screen model
 * reads the log and the connection state through references and copies the log's entries into the
 * row model whenever the log changes. The row model keeps that copy because a view needs to be
 * told of a change around the moment the rows really change. Both depend on the localizations,
 * which therefore have to outlive them.
 */
#pragma once
// The offline debug screen: the connection state now and the recorded
// transitions and notes of the offline debug log, newest first.

#include "core/base/providers.h"
#include "services/diagnostics/offline_debug_log.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>

class LocalizationsNotifier;

class OfflineLogListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the offline debug screen")

public:
    // WentOfflineRole gives a plain bool, so the view can style a row without reading its
    // translated title.
    enum Role { TitleRole = Qt::UserRole + 1, TimeTextRole, WentOfflineRole };

    explicit OfflineLogListModel(LocalizationsNotifier& l10n, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Expects the whole log with the newest entry first, not just the additions; the method finds
    // the difference itself.
    void setEntries(const OfflineDebugLogState& entries);
    // To be called after a language switch, as the row model does not listen for one itself.
    void textsChanged();

private:
    LocalizationsNotifier& m_l10n;
    OfflineDebugLogState m_entries;
};

class OfflineDebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(OfflineLogListModel* entries READ entries CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString clearText READ clearText NOTIFY changed)
    Q_PROPERTY(QString clearBody READ clearBody NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)

public:
    explicit OfflineDebugScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    OfflineLogListModel* entries() { return &m_list; }
    bool empty() const;
    bool offline() const;
    QString title() const;
    QString statusText() const;
    QString emptyText() const;
    QString clearText() const;
    QString clearBody() const;
    QString cancelText() const;

    Q_INVOKABLE void clear();

signals:
    void changed();

private:
    OfflineDebugLogNotifier& m_log;
    DerivedNotifier<bool>& m_offline;
    // Must stay declared before m_list: members are initialised in this order, and m_list is built
    // from this reference.
    LocalizationsNotifier& m_l10n;
    OfflineLogListModel m_list;
};
