/*
 * Keeps the word pairs as shared constants and offers most of them to QML as read-only string
 * properties. Reading a property runs its getter, which hands its pair to text(), and that asks
 * the notifier for the wording; no string is cached here. After a language switch, textsChanged
 * makes QML bindings read again.
 */
#pragma once
// The fixed words of message bubbles in the active language. A few stay
// English in both languages ("Forwarded", "Message deleted").

#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class LocalizationsNotifier;

namespace BubbleTextPairs {
inline const TextPair forwarded = TextPair::englishOnly("Forwarded");
inline const TextPair deleted = TextPair::englishOnly("Message deleted");
// English comes first, then Hungarian; a swapped pair would show the wrong language.
inline const TextPair decryptFailed{"Could not decrypt this message",
                                    "Nem sikerült visszafejteni ezt az üzenetet"};
inline const TextPair translated{"Translated", "Lefordítva"};
// This pair and "now" have no property below, so QML can't bind to them; C++ code can pass them to
// text().
inline const TextPair quotedFallback{"Message", "Üzenet"};
inline const TextPair now{"Now", "Most"};
inline const TextPair location{"Location", "Hely"};
// A file message without a name.
inline const TextPair file{"File", "Fájl"};
inline const TextPair ended{"ENDED", "VÉGE"};
inline const TextPair liveEnded{"Live location ended", "Élő helyzet befejezve"};
inline const TextPair live{"Live location", "Élő helyzet"};
inline const TextPair stop{"Stop", "Leállítás"};
inline const TextPair voiceMessage{"Voice message", "Hangüzenet"};
inline const TextPair edited{"Edited", "Szerkesztve"};
}  // namespace BubbleTextPairs

// A new word for QML needs a pair, a getter and a property that notifies through textsChanged;
// without that signal a binding would keep the old language after a switch.
class BubbleTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read from the message list")
    Q_PROPERTY(QString forwarded READ forwarded NOTIFY textsChanged)
    Q_PROPERTY(QString deleted READ deleted NOTIFY textsChanged)
    Q_PROPERTY(QString decryptFailed READ decryptFailed NOTIFY textsChanged)
    Q_PROPERTY(QString translated READ translated NOTIFY textsChanged)
    Q_PROPERTY(QString location READ location NOTIFY textsChanged)
    Q_PROPERTY(QString file READ file NOTIFY textsChanged)
    Q_PROPERTY(QString ended READ ended NOTIFY textsChanged)
    Q_PROPERTY(QString liveEnded READ liveEnded NOTIFY textsChanged)
    Q_PROPERTY(QString live READ live NOTIFY textsChanged)
    Q_PROPERTY(QString stop READ stop NOTIFY textsChanged)
    Q_PROPERTY(QString voiceMessage READ voiceMessage NOTIFY textsChanged)
    Q_PROPERTY(QString edited READ edited NOTIFY textsChanged)
public:
    explicit BubbleTexts(LocalizationsNotifier& l10n, QObject* parent = nullptr);

    QString text(const TextPair& pair) const;
    QString forwarded() const { return text(BubbleTextPairs::forwarded); }
    QString deleted() const { return text(BubbleTextPairs::deleted); }
    QString decryptFailed() const { return text(BubbleTextPairs::decryptFailed); }
    QString translated() const { return text(BubbleTextPairs::translated); }
    QString location() const { return text(BubbleTextPairs::location); }
    QString file() const { return text(BubbleTextPairs::file); }
    QString ended() const { return text(BubbleTextPairs::ended); }
    QString liveEnded() const { return text(BubbleTextPairs::liveEnded); }
    QString live() const { return text(BubbleTextPairs::live); }
    QString stop() const { return text(BubbleTextPairs::stop); }
    QString voiceMessage() const { return text(BubbleTextPairs::voiceMessage); }
    QString edited() const { return text(BubbleTextPairs::edited); }
    // Neither a property nor invokable, so it is for C++ callers only.
    QString localeName() const;

signals:
    // Shared by all the properties, so one emit refreshes every bound word.
    void textsChanged();

private:
    // Not owned: the notifier must outlive this object's last read.
    LocalizationsNotifier& m_l10n;
};
