#pragma once
// How the pets become pins on a map: cats on one spot share a pin (two split
// it down the middle, more are stacked), each cat keeps a trail colour and a
// cat emoji by its place in name order.

#include "models/kitten_records.h"

#include <QColor>
#include <QList>
#include <QString>

// Both have a position and the two differ by less than 1e-6 degrees in
// latitude and in longitude.
bool kittenPetsSameLocation(const TractivePet& a, const TractivePet& b);
// Pets with a position grouped by spot, each group sorted by name; groups in
// the order of their first pet. A pet joins a group when it stands where the
// group's first pet stands.
QList<QList<TractivePet>> groupKittenPetsByLocation(const QList<TractivePet>& pets);
// The pet's place among the pets sorted by name; 0 when not found.
int kittenNameSortIndex(const QList<TractivePet>& pets, const QString& petId);
// Grey, orange, blue, green in name order; grey when not found.
QColor kittenTrailColorForPet(const QList<TractivePet>& pets, const QString& petId);
// The black cat for an even place in name order, the cat for an odd one.
QString kittenActiveCatEmoji(const QList<TractivePet>& pets, const QString& petId);
