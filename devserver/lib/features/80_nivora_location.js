'use strict';
// The assistant persona's look at the user's coarse place: the user's switch
// and the place the last sync named, the history of peeks, and (test mode)
// a peek on demand, which records a history row and, while the user allows
// it, tells the user's sockets with "nivora:location-peek".
const { badRequest } = require('../http_errors');

function register(ctx) {
  const { api, state, sockets } = ctx;

  // user id -> {enabled, placeLabel, lastSyncedAt, peeks: [{id, purpose, placeLabel, peekedAt}]}
  let byUser = new Map();
  state.resetHooks.push(() => {
    byUser = new Map();
  });
  const settingsOf = (userId) => {
    if (!byUser.has(userId)) byUser.set(userId, { enabled: true, placeLabel: null, lastSyncedAt: null, peeks: [] });
    return byUser.get(userId);
  };
  const settingsJson = (s) => ({ enabled: s.enabled, placeLabel: s.placeLabel, lastSyncedAt: s.lastSyncedAt });

  api.get('/users/me/nivora-location', (req, res) => {
    res.json(settingsJson(settingsOf(req.user.id)));
  });

  api.patch('/users/me/nivora-location', (req, res) => {
    const b = req.body || {};
    if (typeof b.enabled !== 'boolean') throw badRequest('"enabled" must be a boolean');
    const s = settingsOf(req.user.id);
    s.enabled = b.enabled;
    res.json(settingsJson(s));
  });

  api.post('/users/me/nivora-location/sync', (req, res) => {
    const b = req.body || {};
    if (typeof b.lat !== 'number' || typeof b.lng !== 'number') throw badRequest('"lat" and "lng" must be numbers');
    const s = settingsOf(req.user.id);
    s.placeLabel = s.placeLabel || 'Budapest';
    s.lastSyncedAt = new Date().toISOString();
    res.json({ label: s.placeLabel, syncedAt: s.lastSyncedAt });
  });

  api.get('/users/me/nivora-location/peeks', (req, res) => {
    res.json({ peeks: settingsOf(req.user.id).peeks.slice().reverse() });
  });

  if (!ctx.controls) return;
  ctx.testRouter.post('/nivora-location', (req, res) => {
    const b = req.body || {};
    if (typeof b.userId !== 'string' || !state.users.has(b.userId)) throw badRequest('"userId" must name a user');
    const s = settingsOf(b.userId);
    if (typeof b.enabled === 'boolean') s.enabled = b.enabled;
    if (typeof b.placeLabel === 'string' || b.placeLabel === null) s.placeLabel = b.placeLabel;
    res.json({ ok: true, settings: settingsJson(s) });
  });
  ctx.testRouter.post('/nivora-peek', (req, res) => {
    const b = req.body || {};
    if (typeof b.userId !== 'string' || !state.users.has(b.userId)) throw badRequest('"userId" must name a user');
    const s = settingsOf(b.userId);
    if (!s.enabled) return res.json({ ok: true, peeked: false, sockets: 0 });
    const peek = {
      id: `peek-${s.peeks.length + 1}`,
      purpose: typeof b.purpose === 'string' ? b.purpose : 'weather',
      placeLabel: typeof b.placeLabel === 'string' ? b.placeLabel : s.placeLabel || '',
      peekedAt: typeof b.peekedAt === 'string' ? b.peekedAt : new Date().toISOString(),
    };
    s.peeks.push(peek);
    const payload = { peekedAt: peek.peekedAt };
    if (typeof b.placeLabel === 'string') payload.placeLabel = b.placeLabel;
    const reached = sockets.emitTo(b.userId, 'nivora:location-peek', payload);
    res.json({ ok: true, peeked: true, sockets: reached });
  });
}

module.exports = { register };
