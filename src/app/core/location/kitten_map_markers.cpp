/*
 * Groups pets by position and derives each pet's look from its place in name order. Both lookups
 * sort a copy of the list they are given, so a pet keeps its colour and emoji between calls only
 * while the set of names stays the same.
 */
#include "core/location/kitten_map_markers.h"

#include <algorithm>
#include <cmath>

namespace {
QList<TractivePet> sortedByName(QList<TractivePet> pets) {
    // Stable, so pets of the same name keep their incoming order. QString compares by code unit:
    // "Zoe" comes before "adam".
    std::stable_sort(pets.begin(), pets.end(),
                     [](const TractivePet& a, const TractivePet& b) { return a.name < b.name; });
    return pets;
}

// -1 when the pet is not among them.
int findSortIndex(const QList<TractivePet>& pets, const QString& petId) {
    const QList<TractivePet> sorted = sortedByName(pets);
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted[i].id == petId) return i;
    return -1;
}
}  // namespace

bool kittenPetsSameLocation(const TractivePet& a, const TractivePet& b) {
    if (!a.lat || !a.lng || !b.lat || !b.lng) return false;
    return std::abs(*a.lat - *b.lat) < 1e-6 && std::abs(*a.lng - *b.lng) < 1e-6;
}

QList<QList<TractivePet>> groupKittenPetsByLocation(const QList<TractivePet>& pets) {
    QList<TractivePet> placed;
    for (const TractivePet& p : pets)
        if (p.lat && p.lng) placed.append(p);
    QList<QList<TractivePet>> groups;
    QSet<QString> taken;
    for (const TractivePet& first : placed) {
        if (taken.contains(first.id)) continue;
        QList<TractivePet> group{first};
        taken.insert(first.id);
        for (const TractivePet& other : placed) {
            // Measured from the group's first pet, not its nearest: latitudes 0, 0.0000008 and
            // 0.0000016 give two groups, the third pet standing alone.
            if (taken.contains(other.id) || !kittenPetsSameLocation(first, other)) continue;
            group.append(other);
            taken.insert(other.id);
        }
        groups.append(sortedByName(group));
    }
    return groups;
}

int kittenNameSortIndex(const QList<TractivePet>& pets, const QString& petId) {
    return std::max(0, findSortIndex(pets, petId));
}

QColor kittenTrailColorForPet(const QList<TractivePet>& pets, const QString& petId) {
    static const QRgb palette[] = {0xFF9E9E9E, 0xFFFF8C42, 0xFF2196F3, 0xFF4CAF50};
    const int index = findSortIndex(pets, petId);
    if (index < 0) return QColor::fromRgba(0xFF9E9E9E);
    // A fifth pet has index 4 and starts the palette again.
    return QColor::fromRgba(palette[index % 4]);
}

QString kittenActiveCatEmoji(const QList<TractivePet>& pets, const QString& petId) {
    if (kittenNameSortIndex(pets, petId) % 2 == 0)
        return QString::fromUtf8("\U0001F408\u200D\u2B1B");
    return QString::fromUtf8("\U0001F408");
}
