#pragma once
// The composer's Location action in one chat: a choice between sending the
// current place once and sharing the live location for 15 minutes, an hour
// or eight hours. A duration starts a share through the live location
// service, with a toast while it starts and one when it cannot; a chat that
// already has this device's share refuses a second one.

#include "core/base/providers.h"
#include "l10n/app_localizations.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <QVariantList>
#include <functional>

namespace LocationShareTexts {
inline const TextPair title{"Share location", "Hely megosztása"};
inline const TextPair body{"Send where you are now, or share your live location for a while.",
                           "Küldd el, hol vagy most, vagy oszd meg az élő helyzeted egy ideig."};
inline const TextPair current{"Current location", "Jelenlegi hely"};
inline const TextPair minutes15{"15 min", "15 perc"};
inline const TextPair hour1{"1 hour", "1 óra"};
inline const TextPair hours8{"8 hours", "8 óra"};
inline const TextPair alreadySharing{"You're already sharing live location here",
                                     "Itt már megosztod az élő helyzeted"};
inline const TextPair starting{"Starting live location...", "Élő helyzet indítása..."};
inline const TextPair permissionDenied{"Location permission denied", "Helyhozzáférés megtagadva"};
inline const TextPair startFailed{"Could not start live location",
                                  "Nem sikerült elindítani az élő helyzetet"};
}  // namespace LocationShareTexts

class ChatLocationShareModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat screen")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    // {text, value}: "current", then the durations in seconds.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY textsChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)

public:
    static constexpr int kDurations[] = {900, 3600, 28800};

    // `sendCurrent` sends the place now once (the composer's location send,
    // which keeps the reply and says what went wrong).
    ChatLocationShareModel(ProviderContainer& container, QString conversationId,
                           std::function<void()> sendCurrent, QObject* parent = nullptr);

    QString title() const;
    QString body() const;
    QVariantList actions() const;
    bool starting() const { return m_starting; }

    // The Location action: the view opens the choice.
    void ask() { emit choiceRequested(); }
    Q_INVOKABLE void choose(const QString& value);

signals:
    void textsChanged();
    void startingChanged();
    void choiceRequested();

private:
    QString text(const TextPair& pair) const;
    void startLive(int durationSec);

    ProviderContainer& m_container;
    QString m_conversationId;
    std::function<void()> m_sendCurrent;
    bool m_starting = false;
};
