#pragma once
// The ticking line of a live share's time left: "Live until 1:05", or "Live
// location" without an expiry. It ticks on the app's clock every 30 s while
// two minutes or more remain, else every second, and stops once the expiry
// has passed; a new expiry restarts it. Made by the models that show shares
// (the pinned banner, the message list), which own it.

#include "core/base/clock.h"
#include "l10n/app_localizations.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

class LocalizationsNotifier;

namespace LiveLocationTexts {
inline const TextPair liveUntil{"Live until ", "Élő még "};
}  // namespace LiveLocationTexts

class LiveLocationRemaining : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the models that show live shares")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY textChanged)

public:
    LiveLocationRemaining(Clock& clock, LocalizationsNotifier& texts, QObject* parent = nullptr);
    ~LiveLocationRemaining() override;

    void setExpiresAt(const std::optional<QDateTime>& expiresAt);
    std::optional<QDateTime> expiresAt() const { return m_expiresAt; }
    QString text() const { return m_text; }
    bool ticking() const;
    // The running timer's period; 0 when none runs.
    int tickMs() const;

signals:
    void textChanged();

private:
    void refresh();
    void tick();

    Clock& m_clock;
    LocalizationsNotifier& m_texts;
    std::optional<QDateTime> m_expiresAt;
    std::unique_ptr<AppTimer> m_timer;
    QString m_text;
};
