/*
 * Declares the state behind the page that shows a single ticket, chosen by the id passed to the
 * constructor. load() pairs with loadFinished(), and the founder's actions pair with
 * actionFinished(); both callbacks carry an optional ticket. The simple getters read the stored
 * optional and fall back to false or an empty string without one. One changed() signal serves all
 * the properties, so a single emit refreshes the whole page.
 */
#pragma once
// One feedback ticket in full. The founder may resolve it in the next
// release, reopen or delete it; everybody else only reads.

#include "core/base/providers.h"
#include "core/diagnostics/feedback_tickets.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

class LocalizationsNotifier;

class FeedbackDetailScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isFounder READ isFounder NOTIFY changed)
    Q_PROPERTY(bool isBug READ isBug NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString kindText READ kindText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString byline READ byline NOTIFY changed)
    Q_PROPERTY(QString resolvedLine READ resolvedLine NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY changed)
    Q_PROPERTY(bool mediaIsVideo READ mediaIsVideo NOTIFY changed)
    // What the attachment block loads through the media cache.
    Q_PROPERTY(QString mediaReference READ mediaReference NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    FeedbackDetailScreenModel(ProviderContainer& container, QString ticketId,
                              QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    // Tells whether a ticket is held, not whether a fetch has ended: loading() false together with
    // loaded() false means there is nothing to show.
    bool loaded() const { return m_ticket.has_value(); }
    bool busy() const { return m_busy; }
    bool isFounder() const;
    bool isBug() const { return m_ticket && m_ticket->isBug(); }
    // False without a ticket as well, so a false value means "resolved" only while loaded() is
    // true.
    bool isOpen() const { return m_ticket && m_ticket->isOpen(); }
    QString kindText() const;
    QString statusText() const;
    QString heading() const;
    QString byline() const;
    QString resolvedLine() const;
    QString body() const { return m_ticket ? m_ticket->body : QString(); }
    bool hasMedia() const { return m_ticket && m_ticket->media; }
    bool mediaIsVideo() const;
    QString mediaReference() const;
    // Texts; the resolve ones carry the next release's label of this moment.
    QVariantMap texts() const;

    // The next release's label, taken when the founder taps resolve.
    Q_INVOKABLE QString takeResolveVersion() const;
    // Takes the version as an argument so that the button, the dialog and resolve() can share the
    // one string from takeResolveVersion(), even if the next release's label changes while the
    // dialog is up.
    Q_INVOKABLE QString resolveButtonText(const QString& version) const;
    Q_INVOKABLE QString resolveDialogBody(const QString& version) const;
    Q_INVOKABLE void load();
    Q_INVOKABLE void copyText();
    Q_INVOKABLE void resolve(const QString& version);
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void deleteTicket();
    Q_INVOKABLE void openAttachment();

    void loadFinished(std::optional<FeedbackTicket> ticket);
    void actionFinished(const QString& action, bool ok, std::optional<FeedbackTicket> ticket);

signals:
    void changed();

private:
    // Held by reference, so the container must outlive this model.
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    QString m_ticketId;
    std::optional<FeedbackTicket> m_ticket;
    // Starts true, so the page reads as loading from its first frame, before load() is called.
    bool m_loading = true;
    bool m_busy = false;
};
