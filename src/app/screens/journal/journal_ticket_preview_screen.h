#pragma once
// A ticket read-only and full screen (JournalTicketPreviewScreen.qml), opened
// from the home's ticket card and from a ticket reminder: name, category,
// date and the attachments as tiles that open full screen. "Open ticket"
// puts the ticket editor in its place.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class JournalTicketPreviewScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY textsChanged)
    Q_PROPERTY(QString dateText READ dateText CONSTANT)
    Q_PROPERTY(QVariantMap style READ style CONSTANT)
    Q_PROPERTY(QVariantList attachments READ attachments CONSTANT)

public:
    JournalTicketPreviewScreenModel(ProviderContainer& container, QString localId,
                                    QObject* parent = nullptr);

    QVariantMap texts() const;
    QString title() const;
    QString categoryLabel() const;
    QString dateText() const;
    QVariantMap style() const;
    QVariantList attachments() const;

    Q_INVOKABLE void openTicket();
    Q_INVOKABLE void openAttachment(const QString& attachmentId);
    Q_INVOKABLE void close();

signals:
    void textsChanged();

private:
    ProviderContainer& m_container;
    JournalItem m_item;
};
