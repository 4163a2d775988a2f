// Zone resolution as the home card, the pet rows and the chat's panel do it
// on every rebuild: 20 cats against 200 zones, the first time a zone list is
// seen (its polygons converted) and when the same list comes again (cached).

#include "core/location/kitten_zones.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// 200 zones of 12 vertices scattered over a few hundred metres; every
// tenth is a danger zone, one the house.
QList<GeofenceZone> zones(int variant) {
    QList<GeofenceZone> out;
    for (int i = 0; i < 200; ++i) {
        GeofenceZone z;
        z.id = QStringLiteral("z-%1-%2").arg(variant).arg(i);
        z.name = QStringLiteral("Zone %1").arg(i);
        z.type = i % 10 == 0 ? QStringLiteral("danger") : QStringLiteral("safe");
        if (i == 7) z.id = QStringLiteral("house:main");
        const double lat = 47.5 + (i % 20) * 0.0003, lng = 19.0 + (i / 20) * 0.0003;
        const double r = 0.0002 + (i % 7) * 0.00005;
        for (int k = 0; k < 12; ++k) {
            const double a = k * 2 * M_PI / 12;
            z.polygon.append({lat + r * std::sin(a), lng + r * std::cos(a)});
        }
        out.append(z);
    }
    return out;
}

QList<TractivePet> cats() {
    QList<TractivePet> out;
    for (int i = 0; i < 20; ++i) {
        TractivePet p;
        p.id = QStringLiteral("cat-%1").arg(i);
        p.trackerId = QStringLiteral("T%1").arg(i);
        p.lat = 47.5 + i * 0.0003;
        p.lng = 19.0 + (i % 5) * 0.0006;
        p.lastUpdateAt = kNow.addSecs(-120);
        out.append(p);
    }
    return out;
}

void resolveAll(const QList<TractivePet>& pets, const QList<GeofenceZone>& list) {
    for (const TractivePet& pet : pets)
        benchmark::DoNotOptimize(kittenPetOutsideSafeZone(pet, list, {}, kNow));
}

// A zone list never seen before on every iteration.
void BM_ZoneResolution20Cats200ZonesFirst(benchmark::State& state) {
    const QList<TractivePet> pets = cats();
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearKittenGeofenceCache();
        const QList<GeofenceZone> list = zones(++variant);
        state.ResumeTiming();
        resolveAll(pets, list);
    }
    state.SetItemsProcessed(state.iterations() * pets.size());
}
BENCHMARK(BM_ZoneResolution20Cats200ZonesFirst)->Unit(benchmark::kMicrosecond);

// The same zone list again (the state's list, shared).
void BM_ZoneResolution20Cats200ZonesCached(benchmark::State& state) {
    const QList<TractivePet> pets = cats();
    const QList<GeofenceZone> list = zones(0);
    resolveAll(pets, list);
    for (auto _ : state) resolveAll(pets, list);
    state.SetItemsProcessed(state.iterations() * pets.size());
}
BENCHMARK(BM_ZoneResolution20Cats200ZonesCached)->Unit(benchmark::kMicrosecond);

// An equal list built afresh (a reload that changed nothing): compared in full.
void BM_ZoneResolution20Cats200ZonesEqualCopy(benchmark::State& state) {
    const QList<TractivePet> pets = cats();
    resolveAll(pets, zones(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QList<GeofenceZone> list = zones(0);
        state.ResumeTiming();
        resolveAll(pets, list);
    }
    state.SetItemsProcessed(state.iterations() * pets.size());
}
BENCHMARK(BM_ZoneResolution20Cats200ZonesEqualCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
