/*
 * Declares the list page's model and the row model it uses twice, once for open and once for
 * resolved tickets. The page model watches the shared ticket notifier and pushes finished lists
 * into the two row models, which only present what they are given. Two signals split the updates:
 * changed() for state and counts, textsChanged() for texts that depend on the language alone.
 */
#pragma once
// The list of the server's feedback tickets: open ones, then the resolved
// ones behind a header that folds them away.

#include "core/base/providers.h"
#include "core/diagnostics/feedback_tickets.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>

class LocalizationsNotifier;

// Presents tickets in the order given; filtering and sorting happen beforehand in
// FeedbackScreenModel::rebuild().
class FeedbackTicketListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the feedback screen")

public:
    enum Role {
        // Starts above Qt::UserRole to stay clear of Qt's built-in roles. A new role needs a case
        // in data() and a name in roleNames() before QML can use it.
        TicketIdRole = Qt::UserRole + 1,
        IsBugRole,
        IsOpenRole,
        KindTextRole,
        StatusTextRole,
        TitleRole,
        AwaitsSummaryRole,
        AuthorRole,
        TimeTextRole,
        ResolvedLineRole,
    };

    explicit FeedbackTicketListModel(const LocalizationsNotifier& l10n, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_l10n(l10n) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setTickets(QList<FeedbackTicket> tickets);
    // Makes the views read their rows again after a language switch; the tickets themselves don't
    // change.
    void retranslate();

private:
    // Kept by reference and read on every translated role, so it must outlive the model.
    const LocalizationsNotifier& m_l10n;
    QList<FeedbackTicket> m_tickets;
};

class FeedbackScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString status READ status NOTIFY changed)  // loading, error, empty, list
    Q_PROPERTY(FeedbackTicketListModel* openTickets READ openTickets CONSTANT)
    Q_PROPERTY(FeedbackTicketListModel* resolvedTickets READ resolvedTickets CONSTANT)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(int resolvedCount READ resolvedCount NOTIFY changed)
    Q_PROPERTY(bool resolvedExpanded READ resolvedExpanded NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString newTicketText READ newTicketText NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged)
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY textsChanged)
    Q_PROPERTY(QString resolvedLabel READ resolvedLabel NOTIFY changed)
    Q_PROPERTY(QString summarizingText READ summarizingText NOTIFY textsChanged)

public:
    explicit FeedbackScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString status() const;
    // The same object for the life of the page, which is why the property is CONSTANT; new tickets
    // arrive as row changes inside it.
    FeedbackTicketListModel* openTickets() { return &m_open; }
    FeedbackTicketListModel* resolvedTickets() { return &m_resolved; }
    // Row counts have no signal of their own here, so rebuild() must emit changed() after filling
    // both lists.
    int openCount() const { return m_open.rowCount(); }
    int resolvedCount() const { return m_resolved.rowCount(); }
    bool resolvedExpanded() const { return m_resolvedExpanded; }
    QString title() const;
    QString newTicketText() const;
    QString emptyText() const;
    QString errorText() const;
    QString openLabel() const;
    QString resolvedLabel() const;
    QString summarizingText() const;

    Q_INVOKABLE void toggleResolved();
    Q_INVOKABLE void openTicket(const QString& id);
    // Opens the new ticket page and reloads the list when it was submitted.
    Q_INVOKABLE void newTicket();
    // Ends with refreshed(), also when the reload throws a standard exception.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void textsChanged();
    // A pull-to-refresh reload ended, well or not.
    void refreshed();

private:
    // Splits and sorts the notifier's tickets anew; it keeps nothing from the last run, so it may
    // be called at any time.
    void rebuild();

    ProviderContainer& m_container;
    FeedbackTicketsNotifier& m_tickets;
    // Must stay declared above the two lists: members are initialized in this order, and both
    // lists take this reference in their constructors.
    LocalizationsNotifier& m_l10n;
    FeedbackTicketListModel m_open;
    FeedbackTicketListModel m_resolved;
    // The resolved tickets start out folded away, and the choice lasts as long as this model.
    bool m_resolvedExpanded = false;
};
