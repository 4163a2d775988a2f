#pragma once
// The health list's cards, one per kitten in the list's order. Every text,
// colour and flag a card shows is a role, worked out here. A new list
// updates the cards in place by position (the shown ones keep their items,
// and their entrance does not run again); cards are added or removed only
// at the end.

#include "models/kelvix_models.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QVariantMap>

#include <functional>

class AppLocalizations;
class ApiClient;
struct TractivePet;

// One card's roles, by name.
QVariantMap kittenHealthCardMap(const AppLocalizations& l10n, const ApiClient& api,
                                const KelvixKitten& kitten, const TractivePet* pet,
                                const QDateTime& now);

class KittenHealthCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the health list")
public:
    // The role names, in role order: "kittenId", "name", "accent",
    // "borderColor", "sexIcon", "ribbonShown", "ribbonText", "ribbonColor",
    // "dots" (colours), "tiles" ({"kind": vaccinations|age|weight|vitals,
    // "label", "value"}), "weightText", "weightDate", "diffShown",
    // "diffText", "diffColor", "sinceText", "vitalsLines", "photoUrl",
    // "avatarInitial", "summaryTitle", "summaryHasText", "summaryLines",
    // "summaryByline", "summaryPlaceholder".
    static const QList<QByteArray>& keys();

    explicit KittenHealthCardsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCards(QList<QVariantMap> cards);
    const QVariantMap& cardAt(int row) const { return m_cards.at(row); }

private:
    QList<QVariantMap> m_cards;
};
