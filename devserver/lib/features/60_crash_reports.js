'use strict';
// Crash reports uploaded by the clients' device issue logs:
// POST /api/crash-reports {"entries": [report, ...]}. A report is kept per
// user and entry id; a repeat upload of the same entry replaces it (with its
// higher count), as the server folds repeats of one failure together.
const { badRequest, isPlainObject } = require('../http_errors');

const MAX_ENTRIES = 25;

function register(ctx) {
  const { api, state } = ctx;
  state.crashReports = new Map();
  state.resetHooks.push(() => state.crashReports.clear());

  api.post('/crash-reports', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || !Array.isArray(b.entries)) throw badRequest('"entries" must be an array');
    if (b.entries.length > MAX_ENTRIES) throw badRequest(`At most ${MAX_ENTRIES} entries per upload`);
    for (const e of b.entries) {
      if (!isPlainObject(e) || typeof e.id !== 'string' || e.id === '') throw badRequest('Every entry needs an "id"');
      if (typeof e.message !== 'string') throw badRequest('Every entry needs a "message"');
      if (!Number.isInteger(e.count) || e.count < 1) throw badRequest('"count" must be a positive integer');
    }
    const now = new Date().toISOString();
    for (const e of b.entries) {
      const key = `${req.user.id}:${e.id}`;
      const earlier = state.crashReports.get(key);
      state.crashReports.set(key, {
        ...e,
        id: key,
        entryId: e.id,
        userId: req.user.id,
        deviceSessionId: req.authSession ? req.authSession.id : null,
        receivedAt: now,
        firstReceivedAt: earlier ? earlier.firstReceivedAt : now,
      });
    }
    res.json({ ok: true, stored: b.entries.length });
  });
}

module.exports = { register };
