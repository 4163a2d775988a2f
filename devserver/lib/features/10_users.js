'use strict';
// People of the server and the signed-in user's own settings.
const { badRequest, isPlainObject } = require('../http_errors');

function register(ctx) {
  const { api, state } = ctx;

  // As this user may see them: someone hiding their presence from this user
  // reads as offline (67_contact_group_info).
  api.get('/users', (req, res) => {
    const json = (u) => (ctx.userJsonFor ? ctx.userJsonFor(u, req.user.id) : state.userJson(u));
    res.json({ users: [...state.users.values()].map(json) });
  });

  // Time-zone sync: {"offsetMinutes": integer, "abbrev": optional text}.
  api.post('/users/me/timezone', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    if (!Number.isInteger(b.offsetMinutes) || Math.abs(b.offsetMinutes) > 18 * 60) {
      throw badRequest('"offsetMinutes" must be a whole number of minutes');
    }
    if (b.abbrev !== undefined && typeof b.abbrev !== 'string') throw badRequest('"abbrev" must be a string');
    const tz = { offsetMinutes: b.offsetMinutes, abbrev: b.abbrev ?? null, updatedAt: new Date().toISOString() };
    state.timezones.set(req.user.id, tz);
    res.json({ ok: true, timezone: tz });
  });

  api.get('/users/me/timezone', (req, res) => {
    res.json({ timezone: state.timezones.get(req.user.id) || null });
  });
}

module.exports = { register };
