#pragma once
// The entry screen of the kittens' health: one card per kitten of the health
// records, or the gate's notice while the feature is closed. The collar pets
// the cards match by name are a snapshot taken when the screen opens and
// again after each pull-to-refresh; the screen does not follow the tracking
// state in between.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>

class KittenHealthCardsModel;

class KittenHealthListScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_MOC_INCLUDE("screens/pet_health/kitten_health_cards.h")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(bool gateOpen READ gateOpen NOTIFY changed)
    // "gate", "loading", "error", "empty" or "cards".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // The gate's notice, the error's text or the empty list's text.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(KittenHealthCardsModel* cards READ cards CONSTANT)

public:
    explicit KittenHealthListScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    bool gateOpen() const;
    QString view() const { return m_view; }
    QString message() const { return m_message; }
    bool refreshing() const { return m_refreshing; }
    KittenHealthCardsModel* cards() const { return m_cards; }
    const QList<TractivePet>& petSnapshot() const { return m_pets; }

    // One row when the window is at least 480 px wide, else a column.
    Q_INVOKABLE bool cardsSideBySide(qreal windowWidth) const;
    // The pull: refreshes the kittens list, then takes a new snapshot of the
    // collar pets; `refreshed` when it ends. A failure is left to the app's
    // handler of uncaught errors.
    Q_INVOKABLE void refresh();
    // Opens the kitten's detail screen.
    Q_INVOKABLE void openKitten(int row);

    // For the refresh's coroutine.
    void finishRefresh(bool takeSnapshot);

signals:
    void changed();
    void textsChanged();
    void refreshingChanged();
    void refreshed();

private:
    void takeSnapshot();
    void rebuild();

    ProviderContainer& m_container;
    KittenHealthCardsModel* m_cards;
    QList<TractivePet> m_pets;
    QString m_view;
    QString m_message;
    bool m_refreshing = false;
};
