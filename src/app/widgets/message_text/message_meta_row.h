#pragma once
// The meta row at the end of every message layout: edited badge, time,
// web-search badge and, for own messages, the receipt ticks. The bubble hands
// it the message; QML draws what the properties say.

#include "core/message_text/message_meta.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>

class LocalizationsNotifier;

namespace MetaRowTexts {
inline const TextPair edited{"Edited", "Szerkesztve"};
inline const TextPair searchingWeb{"Searching web", "Webes keresés"};
}  // namespace MetaRowTexts

class MessageMetaRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the bubble for its message")
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(bool edited READ edited NOTIFY contentChanged)
    Q_PROPERTY(bool showTime READ showTime NOTIFY contentChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY contentChanged)
    Q_PROPERTY(bool webSearch READ webSearch NOTIFY contentChanged)
    // -1 without ticks, else 0 sent, 1 delivered, 2 read.
    Q_PROPERTY(int receiptState READ receiptState NOTIFY contentChanged)
    Q_PROPERTY(bool lightTicks READ lightTicks NOTIFY contentChanged)
    Q_PROPERTY(bool overMedia READ overMedia NOTIFY contentChanged)
    Q_PROPERTY(QColor rowColour READ rowColour NOTIFY contentChanged)
    Q_PROPERTY(QString editedText READ editedText NOTIFY textsChanged)
    Q_PROPERTY(QString webSearchText READ webSearchText NOTIFY textsChanged)

public:
    MessageMetaRowModel(LocalizationsNotifier& l10n, QObject* parent = nullptr);

    // `signedInUserId` empty: nobody is signed in and the row stays empty.
    void setMessage(const Message& message, const MetaRowInputs& inputs,
                    const QString& signedInUserId);
    // The time text as of `now` in `zone` (tests); setMessage uses the clock.
    void setMessage(const Message& message, const MetaRowInputs& inputs,
                    const QString& signedInUserId, const QDateTime& now, const QTimeZone& zone);

    bool empty() const { return m_content.empty; }
    bool edited() const { return m_content.edited; }
    bool showTime() const { return m_content.showTime; }
    QString timeText() const { return m_timeText; }
    bool webSearch() const { return m_content.webSearch; }
    int receiptState() const { return m_content.receipt ? int(*m_content.receipt) : -1; }
    bool lightTicks() const { return m_content.lightTicks; }
    bool overMedia() const { return m_content.shadow; }
    QColor rowColour() const;
    QString editedText() const;
    QString webSearchText() const;

signals:
    void contentChanged();
    void textsChanged();

private:
    LocalizationsNotifier& m_l10n;
    MetaRowContent m_content;
    QString m_timeText;
};
