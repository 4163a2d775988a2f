/*
 * Declares the model behind the crash report page and the list model it feeds. The screen model
 * owns the list, the search text and the set of filings in progress, while the reports themselves
 * stay in a notifier that it only points to. Rows flow one way, from the notifier through the
 * filter into the list; actions from the view name a report by its id, never by its row, so they
 * still hit the right report after the rows have moved.
 */
#pragma once
// Administrators triage the crash reports every client uploads: search,
// read, copy a stack, file one as a bug ticket and open it, delete one or
// clear them all. Anyone else sees a dash and causes no request.

#include "core/base/providers.h"
#include "models/crash_report.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

// Used below only by pointer or reference, so the full types are needed just in the .cpp.
class AppToast;
class CrashReportsAdminNotifier;
class LocalizationsNotifier;

// The visible rows with their filed and filing marks. It does no filtering of its own and shows
// what the screen model hands it.
class CrashReportListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the crash reports screen")

public:
    // Starts above Qt::UserRole to stay clear of Qt's built-in roles. A new role also needs a case
    // in data() and a name in roleNames().
    enum Role {
        ReportIdRole = Qt::UserRole + 1,
        SourceRole,
        CountTextRole,
        FiledRole,
        FilingRole,
        TimeTextRole,
        UserNameRole,
        FirstLineRole,
        MetaLineRole,
        StackRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces rows and filed marks together, so a card is not drawn with marks from another load.
    void setReports(QList<CrashReportEntry> reports, QSet<QString> filed);
    void setFiling(QSet<QString> filing);
    // The reference shows the current rows; the next setReports() changes what it refers to.
    const QList<CrashReportEntry>& reports() const { return m_reports; }

private:
    QList<CrashReportEntry> m_reports;
    QSet<QString> m_filed;
    // A copy of the screen model's set; it may hold ids that the search currently hides.
    QSet<QString> m_filing;
};

// Joins session, language and notifier into the properties the page binds to. One changed() signal
// serves nearly all of them, so any change makes the view read them all again.
class AdminCrashReportsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)  // loading, error, list
    Q_PROPERTY(CrashReportListModel* reports READ reports CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString clearAllText READ clearAllText NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(QString loadErrorText READ loadErrorText NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString filedText READ filedText NOTIFY changed)
    Q_PROPERTY(QString fileText READ fileText NOTIFY changed)
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY changed)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
    Q_PROPERTY(QString deleteBody READ deleteBody NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY changed)
    Q_PROPERTY(QString clearBody READ clearBody NOTIFY changed)
    Q_PROPERTY(QString notAllowedText READ notAllowedText CONSTANT)

public:
    explicit AdminCrashReportsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    // The role is not stored apart: followRole() sets the pointer for administrators only, so the
    // two cannot disagree.
    bool isAdmin() const { return m_reportsNotifier != nullptr; }
    QString status() const;
    // The list is a member and its address never changes, which is why the property can be
    // CONSTANT while the rows vary.
    CrashReportListModel* reports() { return &m_list; }
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    int totalCount() const;
    // Counts the rows left after the search, so it is right only once rebuild() has run.
    int shownCount() const { return m_list.rowCount(); }
    QString countText() const;
    QString emptyText() const;
    QString title() const;
    QString clearAllText() const;
    QString searchHint() const;
    QString loadErrorText() const;
    QString retryText() const;
    QString subtitle() const;
    QString filedText() const;
    QString fileText() const;
    QString copyText() const;
    QString deleteText() const;
    QString deleteTitle() const;
    QString deleteBody() const;
    QString cancelText() const;
    QString clearTitle() const;
    QString clearBody() const;
    QString notAllowedText() const { return QStringLiteral("\u2014"); }

    // User name, source, message, platform and version joined by single
    // spaces and lower-cased hold the (trimmed, lower-cased) query.
    static bool matches(const CrashReportEntry& report, const QString& normalizedQuery);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void fileReport(const QString& id);
    Q_INVOKABLE void deleteReport(const QString& id);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void copyStack(const QString& id);

signals:
    void changed();
    // A pull-to-refresh reload ended, well or not.
    void refreshed();

private:
    // Called once at construction and again on each session change.
    void followRole();
    // Has to run after any change to the notifier, its state or the query.
    void rebuild();
    void setFiling(const QString& id, bool on);
    // Empty when the reports are not loaded or the id is no longer among them.
    std::optional<CrashReportEntry> report(const QString& id) const;

    // The model may be gone after every wait; each step checks it first.
    static QCoro::Task<void> fileFlow(QPointer<AdminCrashReportsScreenModel> model,
                                      CrashReportEntry report);
    // Static like the other flows: a member coroutine would go on using this after the page is
    // destroyed.
    static QCoro::Task<void> deleteFlow(QPointer<AdminCrashReportsScreenModel> model, QString id);
    static QCoro::Task<void> clearFlow(QPointer<AdminCrashReportsScreenModel> model);

    // Held by reference, as are the two below, so the container must outlive this model.
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    AppToast& m_toast;
    // Read only for an administrator: anyone else must cause no request.
    CrashReportsAdminNotifier* m_reportsNotifier = nullptr;
    CrashReportListModel m_list;
    QString m_query;
    // The leading set of ids being filed; setFiling() copies it to the list after each change.
    QSet<QString> m_filing;
};
