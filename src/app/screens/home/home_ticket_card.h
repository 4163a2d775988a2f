#pragma once
// The home card of the journal ticket departing within six hours, or of one
// that departed within the last two. The choice runs again every minute (on
// the app's clock) and when the app comes back to the foreground, so the
// card turns from "Upcoming" to "Recent" and goes away on time.

#include "core/base/providers.h"
#include "core/journal/journal_home_ticket.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class AppTimer;

class HomeUpcomingTicketCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool isPast READ isPast NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "<category> · <relative time>".
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QString softColor READ softColor NOTIFY changed)
    Q_PROPERTY(QString darkColor READ darkColor NOTIFY changed)
    Q_PROPERTY(QStringList gradient READ gradient NOTIFY changed)
    // The accent at 0.22, the soft colour at 0.55 and the dark one at 0.85.
    Q_PROPERTY(QString borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QString softTint READ softTint NOTIFY changed)
    Q_PROPERTY(QString headingColor READ headingColor NOTIFY changed)

public:
    static constexpr int kTickMs = 60 * 1000;

    explicit HomeUpcomingTicketCardModel(ProviderContainer& container, QObject* parent = nullptr);
    ~HomeUpcomingTicketCardModel() override;

    bool shown() const { return m_selection.has_value(); }
    bool isPast() const { return m_selection && m_selection->isPast; }
    QString heading() const;
    QString title() const;
    QString detail() const;
    QString dateText() const;
    QString dismissText() const;
    QString icon() const { return style().icon; }
    QString accentColor() const { return style().accent; }
    QString softColor() const { return style().soft; }
    QString darkColor() const { return style().dark; }
    QStringList gradient() const;
    QString borderColor() const { return withAlpha(style().accent, 0.22); }
    QString softTint() const { return withAlpha(style().soft, 0.55); }
    QString headingColor() const { return withAlpha(style().dark, 0.85); }
    // "#RRGGBB" with the opacity as "#AARRGGBB".
    static QString withAlpha(const char* rgb, double opacity);

    // Runs the choice again with the current time.
    void recompute();
    bool tickRunning() const;

    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void open();

signals:
    void changed();

private:
    const TicketCategoryStyle& style() const;
    void restartTick();
    void syncJournal();

    ProviderContainer& m_container;
    std::optional<JournalHomeTicketSelection> m_selection;
    QDateTime m_now;
    std::unique_ptr<AppTimer> m_tick;
};
