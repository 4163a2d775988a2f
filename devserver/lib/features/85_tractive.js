'use strict';
// The household's collar cats behind "/api/tractive/": whether tracking is on
// and who may see the cats (founder, viewer or nobody), each user's tracking
// settings and alert snooze, the pets with their live switch, the watch
// heartbeat, the zones (the vendor's, the household's own, the house zone and
// label zones) and today's walk. In test mode the state can be replaced, pets
// updated with "tractive:update", zone alerts sent with "kitten:alert", and
// the watch heartbeats read back.
const { badRequest, HttpError } = require('../http_errors');

// A public square, so the seeded cats stand on no one's doorstep.
const CENTER = { lat: 47.5149, lng: 19.0779 };

const square = (lat, lng, half) => [
  { lat: lat - half, lng: lng - half },
  { lat: lat - half, lng: lng + half },
  { lat: lat + half, lng: lng + half },
  { lat: lat + half, lng: lng - half },
];

function seedZones() {
  return [
    { id: 'tractive:garden', name: 'Garden', type: 'safe', polygon: square(CENTER.lat, CENTER.lng, 0.002), enabled: true, readOnly: true },
    { id: 'house:main', name: 'House', type: 'safe', polygon: square(CENTER.lat, CENTER.lng, 0.0004), enabled: true, readOnly: false, color: '#1976D2' },
    { id: 'z-road', name: 'Road', type: 'danger', polygon: square(CENTER.lat + 0.003, CENTER.lng, 0.0008), enabled: true, readOnly: false },
    { id: 'z-flowerbed', name: 'Flowerbed', type: 'label', polygon: square(CENTER.lat + 0.001, CENTER.lng + 0.001, 0.0002), enabled: true, readOnly: false },
  ];
}

function seedPets(now) {
  const ago = (ms) => new Date(now - ms).toISOString();
  return [
    {
      id: 'pet-mici', trackerId: 'TRK-MICI', name: 'Mici',
      lat: CENTER.lat, lng: CENTER.lng, rawLat: CENTER.lat, rawLng: CENTER.lng,
      lastUpdateAt: ago(120000), lastSyncedAt: ago(60000), activityState: 'sleeping',
      zoneId: 'house:main', zoneName: 'House', liveActive: false, batteryPercent: 82,
      trackerOnline: true, trackerStatus: 'online', trackerModelNumber: 'TG7CAT', trackerHwEdition: 'LAVENDER',
      dailyWalkMeters: 640, supportsVitals: false,
    },
    {
      id: 'pet-cirmi', trackerId: 'TRK-CIRMI', name: 'Cirmi',
      lat: CENTER.lat - 0.006, lng: CENTER.lng + 0.004, rawLat: CENTER.lat - 0.006, rawLng: CENTER.lng + 0.004,
      lastUpdateAt: ago(240000), lastSyncedAt: ago(60000), activityState: 'active',
      zoneName: 'Outside zones', liveActive: false, batteryPercent: 31,
      trackerOnline: true, trackerStatus: 'online', trackerModelNumber: 'TG5', trackerHwEdition: 'DARK BROWN',
      dailyWalkMeters: 2140, supportsVitals: false,
    },
    {
      id: 'pet-bogyo', trackerId: 'TRK-BOGYO', name: 'Bogyó',
      lat: CENTER.lat + 0.003, lng: CENTER.lng, rawLat: CENTER.lat + 0.003, rawLng: CENTER.lng,
      lastUpdateAt: ago(60000), lastSyncedAt: ago(30000), activityState: 'resting',
      zoneId: 'z-road', zoneName: 'Road', liveActive: false, batteryPercent: 12,
      trackerOnline: true, trackerStatus: 'online', trackerModelNumber: 'TG5', trackerHwEdition: 'MINT',
      dailyWalkMeters: 310, supportsVitals: true, heartRateBpm: 140, respiratoryRateRpm: 24,
      vitalsFetchedAt: ago(25 * 60000),
    },
  ];
}

// A week of resting vitals for the collar that measures them.
function seedVitals(now) {
  const days = [];
  for (let i = 6; i >= 0; i--) {
    days.push({
      dayKey: new Date(now - i * 86400000).toISOString().slice(0, 10),
      heartRateBpm: 130 + i, respiratoryRateRpm: 22 + (i % 3),
      heartRateStatus: 'NORMAL', respiratoryRateStatus: i === 0 ? 'ELEVATED' : 'NORMAL',
    });
  }
  return days;
}

const SETTINGS_FLAGS = ['trackingEnabled', 'homeCardEnabled', 'geofenceAlertsEnabled', 'geofenceAlertsLiveOnly', 'hideActivityCard', 'mapUseRawGps'];
const SNAP_MODES = ['default', 'off', 'stale_only'];
const TIERS = ['idle', 'home', 'map', 'live'];

function defaultSettings() {
  return {
    trackingEnabled: true, homeCardEnabled: true, geofenceAlertsEnabled: true, geofenceAlertsLiveOnly: false,
    hideActivityCard: false, mapUseRawGps: false, mapHomeSnapMode: 'default', alertSnoozeUntil: null,
  };
}

// The local day "YYYY-MM-DD" at `offsetMinutes` east of UTC.
function dayAt(nowMs, offsetMinutes) {
  return new Date(nowMs + offsetMinutes * 60000).toISOString().slice(0, 10);
}

function isPoint(p) {
  return p && typeof p === 'object' && typeof p.lat === 'number' && typeof p.lng === 'number';
}

// A walk round the garden; its points carry no time, so every window
// holds them whatever clock the client runs on.
function seedTrack(lat, lng) {
  const points = [];
  for (let i = 0; i < 36; ++i) {
    const angle = (i / 36) * 2 * Math.PI;
    points.push({ lat: lat + 0.0012 * Math.sin(angle), lng: lng + 0.0018 * Math.cos(angle) });
  }
  return points;
}

const ISO_UTC_MS = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d+Z$/;

function register(ctx) {
  const { api, state, sockets } = ctx;

  let t;
  const reset = () => {
    t = {
      enabled: true,
      // user id -> "founder" | "viewer"; everyone else sees nothing.
      access: new Map([['u-anna', 'founder'], ['u-bence', 'viewer']]),
      pets: seedPets(Date.now()),
      zones: seedZones(),
      // Zones only a forced load (refresh=1) brings, as after asking the vendor again.
      vendorRefreshZones: null,
      settings: new Map(),
      // pet id -> metres walked today (the daily-walk answer), and the day it
      // names when a test fixes one.
      walks: new Map([['pet-mici', 700], ['pet-cirmi', 2000], ['pet-bogyo', 450]]),
      walkDay: null,
      watch: [],
      // pet id -> the vitals days of the last week, oldest first; a pet in
      // vitalsBodies answers that body as it is instead.
      vitals: new Map([['pet-bogyo', seedVitals(Date.now())]]),
      vitalsBodies: new Map(),
      // pet id -> the track points ({lat, lng, at}) the history answers for
      // a window; a pet in trackBodies answers that body as it is instead.
      tracks: new Map([['pet-mici', seedTrack(CENTER.lat, CENTER.lng)]]),
      trackBodies: new Map(),
      // The last number given to a zone created through the API.
      nextZone: 0,
    };
  };
  reset();
  state.resetHooks.push(reset);
  // The pet-health records serve the collar pets' pictures.
  ctx.tractivePets = () => t.pets;

  const accessOf = (userId) => (t.enabled ? t.access.get(userId) || null : null);
  const settingsOf = (userId) => {
    if (!t.settings.has(userId)) t.settings.set(userId, defaultSettings());
    return t.settings.get(userId);
  };
  const needAccess = (req) => {
    if (!t.enabled) throw new HttpError(403, 'Pet tracking is switched off');
    if (!accessOf(req.user.id)) throw new HttpError(403, 'You may not see the pets');
  };
  const petById = (id) => t.pets.find((p) => p.id === id);
  const userName = (userId) => {
    const u = state.users.get(userId);
    return (u && (u.displayName || u.email)) || userId;
  };
  const viewers = () => [...t.access.keys()];

  api.get('/tractive/status', (req, res) => {
    const level = accessOf(req.user.id);
    res.json({ enabled: t.enabled, access: !!level, role: level });
  });

  api.get('/tractive/me/settings', (req, res) => {
    res.json({ ...settingsOf(req.user.id) });
  });

  api.patch('/tractive/me/settings', (req, res) => {
    const b = req.body || {};
    if (typeof b !== 'object' || Array.isArray(b)) throw badRequest('Settings must be an object');
    const s = settingsOf(req.user.id);
    for (const key of Object.keys(b)) {
      if (SETTINGS_FLAGS.includes(key)) {
        if (typeof b[key] !== 'boolean') throw badRequest(`"${key}" must be a boolean`);
      } else if (key === 'mapHomeSnapMode') {
        if (!SNAP_MODES.includes(b[key])) throw badRequest('"mapHomeSnapMode" must be default, off or stale_only');
      } else {
        throw badRequest(`Unknown setting "${key}"`);
      }
    }
    Object.assign(s, b);
    res.json({ ...s });
  });

  api.post('/tractive/me/alerts/snooze', (req, res) => {
    const b = req.body || {};
    const s = settingsOf(req.user.id);
    if (b.minutes !== undefined && (!Number.isInteger(b.minutes) || b.minutes < 0)) throw badRequest('"minutes" must be a whole number');
    if (b.until !== undefined && b.until !== 'today') throw badRequest('"until" must be "today"');
    let until = null;
    if (b.until === 'today') {
      const end = new Date();
      end.setUTCHours(23, 59, 59, 0);
      until = end.getTime();
    }
    if (Number.isInteger(b.minutes) && b.minutes > 0) until = Math.max(until || 0, Date.now() + b.minutes * 60000);
    s.alertSnoozeUntil = until ? new Date(until).toISOString() : null;
    res.json({ alertSnoozeUntil: s.alertSnoozeUntil });
  });

  api.get('/tractive/pets/daily-walk', (req, res) => {
    needAccess(req);
    const offset = Number(req.query.offsetMinutes);
    if (!Number.isInteger(offset) || Math.abs(offset) > 14 * 60) throw badRequest('"offsetMinutes" must be a whole number of minutes');
    const pets = [...t.walks.entries()].map(([petId, distanceMeters]) => ({ petId, distanceMeters }));
    res.json({ pets, day: t.walkDay || dayAt(Date.now(), offset) });
  });

  api.get('/tractive/pets', (req, res) => {
    needAccess(req);
    res.json({ pets: t.pets });
  });

  api.post('/tractive/pets/:petId/live', (req, res) => {
    needAccess(req);
    const b = req.body || {};
    if (typeof b.enabled !== 'boolean') throw badRequest('"enabled" must be a boolean');
    const pet = petById(req.params.petId);
    if (!pet) throw new HttpError(404, 'Pet not found');
    pet.liveActive = b.enabled;
    if (b.enabled) pet.liveRequestedByName = userName(req.user.id);
    else delete pet.liveRequestedByName;
    res.json({ pet });
  });

  api.post('/tractive/watch', (req, res) => {
    const b = req.body || {};
    if (!TIERS.includes(b.tier)) throw badRequest('"tier" must be idle, home, map or live');
    const ids = b.liveTrackerIds === undefined ? [] : b.liveTrackerIds;
    if (!Array.isArray(ids) || ids.some((x) => typeof x !== 'string')) throw badRequest('"liveTrackerIds" must be a list of texts');
    t.watch.push({ userId: req.user.id, tier: b.tier, liveTrackerIds: ids, at: new Date().toISOString() });
    res.json({ ok: true });
  });

  api.get('/tractive/geofences', (req, res) => {
    needAccess(req);
    if (req.query.refresh === '1' && t.vendorRefreshZones) {
      t.zones = [...t.vendorRefreshZones, ...t.zones.filter((z) => !z.id.startsWith('tractive:'))];
      t.vendorRefreshZones = null;
    }
    res.json({ zones: t.zones });
  });

  api.put('/tractive/house-geofence', (req, res) => {
    needAccess(req);
    if (accessOf(req.user.id) !== 'founder') throw new HttpError(403, 'Only the founder may change zones');
    const b = req.body || {};
    if (!Array.isArray(b.polygon) || b.polygon.length < 3 || !b.polygon.every(isPoint)) {
      throw badRequest('"polygon" must list at least 3 points');
    }
    const zone = { id: 'house:main', name: 'House', type: 'safe', polygon: b.polygon.map((p) => ({ lat: p.lat, lng: p.lng })), enabled: true, readOnly: false, color: '#1976D2' };
    t.zones = [...t.zones.filter((z) => z.id !== 'house:main'), zone];
    res.json({ zone });
  });

  api.delete('/tractive/house-geofence', (req, res) => {
    needAccess(req);
    if (accessOf(req.user.id) !== 'founder') throw new HttpError(403, 'Only the founder may change zones');
    t.zones = t.zones.filter((z) => z.id !== 'house:main');
    res.json({ ok: true });
  });

  // The household's own zones. Only the founder changes them; the vendor's
  // zones ("readOnly") and the house zone (its own route) are not changed here.
  const ZONE_TYPES = ['safe', 'danger', 'neutral', 'label'];
  const zoneFounderOnly = (req) => {
    needAccess(req);
    if (accessOf(req.user.id) !== 'founder') throw new HttpError(403, 'Only the founder may change zones');
  };
  const checkZoneName = (name) => {
    if (typeof name !== 'string' || !name.trim()) throw badRequest('"name" must be a non-empty text');
    return name.trim();
  };
  const checkZonePolygon = (polygon) => {
    if (!Array.isArray(polygon) || polygon.length < 3 || !polygon.every(isPoint)) {
      throw badRequest('"polygon" must list at least 3 points');
    }
    return polygon.map((p) => ({ lat: p.lat, lng: p.lng }));
  };
  const ownZone = (id) => {
    const zone = t.zones.find((z) => z.id === id);
    if (!zone) throw new HttpError(404, 'Zone not found');
    if (zone.readOnly || zone.id === 'house:main') throw new HttpError(409, 'This zone cannot be changed here');
    return zone;
  };

  api.post('/tractive/geofences', (req, res) => {
    zoneFounderOnly(req);
    const b = req.body || {};
    const name = checkZoneName(b.name);
    if (!ZONE_TYPES.includes(b.type)) throw badRequest('"type" must be safe, danger, neutral or label');
    const polygon = checkZonePolygon(b.polygon);
    if (b.enabled !== undefined && typeof b.enabled !== 'boolean') throw badRequest('"enabled" must be a boolean');
    if (b.color !== undefined && (typeof b.color !== 'string' || !/^#[0-9A-Fa-f]{6}$/.test(b.color))) {
      throw badRequest('"color" must be #RRGGBB');
    }
    t.nextZone += 1;
    const zone = { id: `z-own-${t.nextZone}`, name, type: b.type, polygon, enabled: b.enabled !== false, readOnly: false };
    if (b.color) zone.color = b.color;
    t.zones.push(zone);
    res.status(201).json({ zone });
  });

  api.patch('/tractive/geofences/:zoneId', (req, res) => {
    zoneFounderOnly(req);
    const zone = ownZone(req.params.zoneId);
    const b = req.body || {};
    if (b.name === undefined && b.polygon === undefined) throw badRequest('Nothing to change');
    const name = b.name === undefined ? zone.name : checkZoneName(b.name);
    const polygon = b.polygon === undefined ? zone.polygon : checkZonePolygon(b.polygon);
    zone.name = name;
    zone.polygon = polygon;
    res.json({ zone });
  });

  api.delete('/tractive/geofences/:zoneId', (req, res) => {
    zoneFounderOnly(req);
    const zone = ownZone(req.params.zoneId);
    t.zones = t.zones.filter((z) => z !== zone);
    res.json({ ok: true });
  });

  // The collar vitals of the last "days" days (1 to 31) of one pet.
  api.get('/tractive/pets/:petId/vitals/history', (req, res) => {
    needAccess(req);
    const pet = petById(req.params.petId);
    if (!pet) throw new HttpError(404, 'Pet not found');
    const days = Number(req.query.days);
    if (!Number.isInteger(days) || days < 1 || days > 31) throw badRequest('"days" must be a whole number from 1 to 31');
    if (t.vitalsBodies.has(pet.id)) return res.json(t.vitalsBodies.get(pet.id));
    res.json({ days: (t.vitals.get(pet.id) || []).slice(-days) });
  });

  // One pet's track between "from" and "to" (ISO-8601 UTC with fractional
  // seconds); points without a time are always in the window.
  api.get('/tractive/pets/:petId/history', (req, res) => {
    needAccess(req);
    const pet = petById(req.params.petId);
    if (!pet) throw new HttpError(404, 'Pet not found');
    const { from, to } = req.query;
    if (typeof from !== 'string' || typeof to !== 'string' || !ISO_UTC_MS.test(from) || !ISO_UTC_MS.test(to)) {
      throw badRequest('"from" and "to" must be ISO-8601 UTC times with fractional seconds');
    }
    if (t.trackBodies.has(pet.id)) return res.json(t.trackBodies.get(pet.id));
    const start = Date.parse(from);
    const end = Date.parse(to);
    const points = (t.tracks.get(pet.id) || []).filter((p) => {
      if (!p.at) return true;
      const at = Date.parse(p.at);
      return at >= start && at <= end;
    });
    res.json({ points });
  });

  // Who besides the founder may see the cats. The founder's own access
  // never changes through this list.
  const founderOnly = (req) => {
    if (accessOf(req.user.id) !== 'founder') throw new HttpError(403, 'Only the founder may choose viewers');
  };
  api.get('/tractive/admin/viewers', (req, res) => {
    founderOnly(req);
    res.json({ viewerUserIds: [...t.access.entries()].filter(([, level]) => level === 'viewer').map(([id]) => id) });
  });

  api.put('/tractive/admin/viewers', (req, res) => {
    founderOnly(req);
    const ids = (req.body || {}).viewerUserIds;
    if (!Array.isArray(ids) || !ids.every((id) => typeof id === 'string')) {
      throw badRequest('"viewerUserIds" must list user ids');
    }
    for (const [id, level] of [...t.access.entries()]) if (level === 'viewer') t.access.delete(id);
    for (const id of ids) if (t.access.get(id) !== 'founder') t.access.set(id, 'viewer');
    res.json({ viewerUserIds: ids });
  });

  if (!ctx.controls) return;

  // Replaces parts of the state: {enabled?, access?: {userId: "founder" |
  // "viewer" | "none"}, pets?, zones?, vendorRefreshZones?, walks?: {petId:
  // metres}, walkDay?, vitals?: {petId: [day]}, vitalsBodies?: {petId: any
  // JSON answered as it is, or null to answer the days again}, tracks?:
  // {petId: [{lat, lng, at?}]}, trackBodies?: {petId: any JSON, or null}}.
  ctx.testRouter.post('/tractive', (req, res) => {
    const b = req.body || {};
    if (b.enabled !== undefined) {
      if (typeof b.enabled !== 'boolean') throw badRequest('"enabled" must be a boolean');
      t.enabled = b.enabled;
    }
    if (b.access !== undefined) {
      for (const [userId, level] of Object.entries(b.access)) {
        if (level === 'none') t.access.delete(userId);
        else if (level === 'founder' || level === 'viewer') t.access.set(userId, level);
        else throw badRequest('access levels are founder, viewer or none');
      }
    }
    if (b.pets !== undefined) {
      if (!Array.isArray(b.pets)) throw badRequest('"pets" must be a list');
      t.pets = b.pets;
    }
    if (b.zones !== undefined) {
      if (!Array.isArray(b.zones)) throw badRequest('"zones" must be a list');
      t.zones = b.zones;
    }
    if (b.vendorRefreshZones !== undefined) t.vendorRefreshZones = b.vendorRefreshZones;
    if (b.walks !== undefined) t.walks = new Map(Object.entries(b.walks));
    if (b.walkDay !== undefined) t.walkDay = b.walkDay;
    if (b.vitals !== undefined) {
      for (const [petId, days] of Object.entries(b.vitals)) {
        if (!Array.isArray(days)) throw badRequest('"vitals" maps pet ids to lists of days');
        t.vitals.set(petId, days);
      }
    }
    if (b.tracks !== undefined) {
      for (const [petId, points] of Object.entries(b.tracks)) {
        if (!Array.isArray(points)) throw badRequest('"tracks" maps pet ids to lists of points');
        t.tracks.set(petId, points);
      }
    }
    if (b.trackBodies !== undefined) {
      for (const [petId, body] of Object.entries(b.trackBodies)) {
        if (body === null) t.trackBodies.delete(petId);
        else t.trackBodies.set(petId, body);
      }
    }
    if (b.vitalsBodies !== undefined) {
      for (const [petId, body] of Object.entries(b.vitalsBodies)) {
        if (body === null) t.vitalsBodies.delete(petId);
        else t.vitalsBodies.set(petId, body);
      }
    }
    res.json({ ok: true });
  });

  // Changes the given pets (matched by id; unknown ids are added) and tells
  // every user who may see them with "tractive:update" {pets: all pets}, or
  // sends `payload` as it is when given.
  ctx.testRouter.post('/tractive-update', (req, res) => {
    const b = req.body || {};
    let payload = b.payload;
    if (payload === undefined) {
      for (const change of b.pets || []) {
        const pet = petById(change.id);
        if (pet) Object.assign(pet, change);
        else t.pets.push(change);
      }
      payload = { pets: t.pets };
    }
    let reached = 0;
    for (const userId of viewers()) reached += sockets.emitTo(userId, 'tractive:update', payload);
    res.json({ ok: true, sockets: reached });
  });

  // Sends "kitten:alert" with the body's payload to every user who may see the pets.
  ctx.testRouter.post('/kitten-alert', (req, res) => {
    const b = req.body || {};
    let reached = 0;
    for (const userId of viewers()) reached += sockets.emitTo(userId, 'kitten:alert', b.payload || {});
    res.json({ ok: true, sockets: reached });
  });

  // The zones as the server holds them.
  ctx.testRouter.get('/tractive-zones', (req, res) => {
    res.json({ zones: t.zones });
  });

  // The watch heartbeats received since the reset, oldest first.
  ctx.testRouter.get('/tractive-watch', (req, res) => {
    res.json({ watch: t.watch });
  });
}

module.exports = { register };
