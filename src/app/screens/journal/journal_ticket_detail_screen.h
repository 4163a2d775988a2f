#pragma once
// One ticket (JournalTicketDetailScreen.qml): name, category, date and time,
// attachments. A category, a date or an attachment is stored the moment it
// is chosen; the name 400 ms after the last change and, when it differs
// from the stored one, once more on close. A ticket deleted from here is
// never written again.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AppTimer;
class QQuickItem;

// What ticket views show of a category and of attachments, shared with the
// preview.
QVariantMap journalTicketStyle(TicketCategory category);
QVariantList journalAttachmentTiles(const QList<JournalAttachment>& attachments);

class JournalTicketDetailScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int category READ category NOTIFY itemChanged)
    // {category, label, icon} in the order flight, ferry, train, other.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY textsChanged)
    // accent, tint, deep, gradient0..2, icon of the current category.
    Q_PROPERTY(QVariantMap style READ style NOTIFY itemChanged)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY itemChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY itemChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY itemChanged)
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY itemChanged)
    // The pickers: the selectable days and where they open, as {year,
    // month (0-11), day}, so no time zone shifts a day on its way to QML.
    Q_PROPERTY(QVariantMap pickerFirst READ pickerFirstDay NOTIFY itemChanged)
    Q_PROPERTY(QVariantMap pickerLast READ pickerLastDay NOTIFY itemChanged)
    Q_PROPERTY(QVariantMap pickerDay READ pickerStartDay NOTIFY itemChanged)
    Q_PROPERTY(int pickerHour READ pickerHour NOTIFY itemChanged)
    Q_PROPERTY(int pickerMinute READ pickerMinute NOTIFY itemChanged)

public:
    static constexpr int kSaveDelayMs = 400;

    JournalTicketDetailScreenModel(ProviderContainer& container, QString localId,
                                   QObject* parent = nullptr);
    ~JournalTicketDetailScreenModel() override;

    QVariantMap texts() const;
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    int category() const { return int(m_item.ticketCategory); }
    QVariantList categories() const;
    QVariantMap style() const { return journalTicketStyle(m_item.ticketCategory); }
    bool hasDate() const { return m_item.ticketDateMs.has_value(); }
    QString dateText() const;
    QString countText() const;
    QVariantList attachments() const { return journalAttachmentTiles(m_item.attachments); }
    QDate pickerFirst() const;
    QDate pickerLast() const;
    QDate pickerDay() const;
    QVariantMap pickerFirstDay() const;
    QVariantMap pickerLastDay() const;
    QVariantMap pickerStartDay() const;
    int pickerHour() const;
    int pickerMinute() const;

    // The working copy with the name as typed, trimmed.
    JournalItem currentItem() const;

    // The name field was touched (a key, the cursor): the save timer restarts.
    Q_INVOKABLE void touchTitle();
    Q_INVOKABLE void setCategory(int category);
    // The chosen day and time; hour -1 when the time picker was dismissed.
    void setDate(const QDate& day, int hour, int minute);
    // The same from the pickers (month 0-11).
    Q_INVOKABLE void setPickedDate(int year, int month, int day, int hour, int minute);
    Q_INVOKABLE void clearDate();
    Q_INVOKABLE void pickAttachment();
    // Adds a file of this computer (the pick's second half; tests).
    Q_INVOKABLE void attachFile(const QString& path);
    Q_INVOKABLE void openAttachment(const QString& attachmentId);
    Q_INVOKABLE void showMenu(QQuickItem* context, double x, double y);
    // The menu's "Delete": no save from here on, the close's included; the
    // editor closes once the item is gone.
    Q_INVOKABLE void deleteItem();

signals:
    void textsChanged();
    void titleChanged();
    void itemChanged();

private:
    void save();
    QDateTime pickerStart() const;

    ProviderContainer& m_container;
    JournalItem m_item;
    QString m_title;
    bool m_deleted = false;
    std::unique_ptr<AppTimer> m_saveTimer;
};
