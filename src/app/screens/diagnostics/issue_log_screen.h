/*
 * Declares the two models behind the issue log: a row model that QML lists, and a screen model
 * that owns it and holds the texts, counts and actions around it. The screen model keeps
 * references to the device log, the localizations and the toasts, and its invokable methods are
 * the way in from QML. Filing goes through a callback handed in at construction and returns a
 * coroutine task, so a report can still be running while the log changes. One changed() signal
 * serves the notifying properties, so a single emit makes QML read them again.
 */
#pragma once
// The issue log screen: every failure the device issue log holds, newest
// activity first, with filing as bug tickets and clearing.

#include "core/base/providers.h"
#include "services/diagnostics/device_issue_log_entry.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <functional>

// References to these types need no full definition, which keeps their headers out of the files
// that include this one.
class DeviceIssueLogNotifier;
class LocalizationsNotifier;
class AppToast;

// The entries as rows; a new entry on top is an insertion, anything else a
// fresh list.
class IssueLogListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the issue log screen")

public:
    enum Role {
        // Custom roles start above Qt::UserRole so that they cannot collide with Qt's built-in
        // item roles.
        EntryIdRole = Qt::UserRole + 1,
        SourceRole,
        SourceColorRole,
        CountTextRole,
        TimeTextRole,
        FirstLineRole,
        FullMessageRole,
        StackRole,
        TelemetryLineRole,
        ReportedRole,
        ReportingRole,
    };

    explicit IssueLogListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<DeviceIssueLogEntry>& entries);
    void setBusy(const QSet<QString>& ids);
    void setLocale(const QString& locale);

private:
    QList<DeviceIssueLogEntry> m_entries;
    QSet<QString> m_busy;
    // English holds until setLocale() is called.
    QString m_locale = QStringLiteral("en");
};

class IssueLogScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(IssueLogListModel* entries READ entries CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(int unreportedCount READ unreportedCount NOTIFY changed)
    Q_PROPERTY(QString unreportedText READ unreportedText NOTIFY changed)
    Q_PROPERTY(bool canReport READ canReport CONSTANT)
    Q_PROPERTY(bool reportingAll READ reportingAll NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString clearText READ clearText NOTIFY changed)
    Q_PROPERTY(QString clearBody READ clearBody NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString reportAllText READ reportAllText NOTIFY changed)
    Q_PROPERTY(QString reportAllTitle READ reportAllTitle NOTIFY changed)
    Q_PROPERTY(QString reportAllBody READ reportAllBody NOTIFY changed)
    Q_PROPERTY(QString reportText READ reportText NOTIFY changed)
    Q_PROPERTY(QString reportedText READ reportedText NOTIFY changed)

public:
    // Files entries (their report maps, in order) as one bug ticket; without
    // one no report actions are offered.
    using Reporter = std::function<QCoro::Task<void>(QList<QJsonObject> payloads)>;

    IssueLogScreenModel(ProviderContainer& container, Reporter reporter, QObject* parent = nullptr);

    // The list is a member, not a heap object, so the pointer is valid only as long as this screen
    // model lives.
    IssueLogListModel* entries() { return &m_list; }
    bool empty() const;
    int unreportedCount() const;
    QString unreportedText() const;
    // An empty std::function converts to false. The property is CONSTANT, so QML does not expect
    // the answer to change after construction.
    bool canReport() const { return static_cast<bool>(m_reporter); }
    bool reportingAll() const { return m_reportingAll; }
    QString title() const;
    QString clearText() const;
    QString clearBody() const;
    QString cancelText() const;
    QString emptyText() const;
    QString subtitle() const;
    QString reportAllText() const;
    QString reportAllTitle() const;
    QString reportAllBody() const;
    QString reportText() const;
    QString reportedText() const;

    // Re-reads the stored log (on opening and on returning to the foreground).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void clear();
    // Takes the entry's id and not its row, because a new entry on top shifts the row numbers.
    Q_INVOKABLE void reportEntry(const QString& id);
    Q_INVOKABLE void reportAll();

signals:
    void changed();

private:
    void refresh();
    // The entries come by value, so the list being filed does not depend on a log that may change
    // meanwhile.
    void reportEntries(QList<DeviceIssueLogEntry> entries);

    // Held by reference, so the container has to outlive this model.
    ProviderContainer& m_container;
    DeviceIssueLogNotifier& m_log;
    LocalizationsNotifier& m_l10n;
    AppToast& m_toast;
    Reporter m_reporter;
    IssueLogListModel m_list;
    bool m_reportingAll = false;
    QSet<QString> m_reporting;
};
