'use strict';
// The persona's server settings: so far whether the weekly pet-health
// summaries use the stronger model. Only the founder reads or changes them;
// everybody else is refused with 403.
const { badRequest, forbidden } = require('../http_errors');

function register(ctx) {
  const { api, state } = ctx;

  let settings = { weeklyHealthSummaryPro: true };
  state.resetHooks.push(() => {
    settings = { weeklyHealthSummaryPro: true };
  });

  const founderOnly = (req) => {
    const user = state.users.get(req.user.id);
    if (!user || !user.isFounder) throw forbidden('Only the founder may see the persona settings');
  };

  api.get('/nivora/settings', (req, res) => {
    founderOnly(req);
    res.json({ ...settings });
  });

  api.patch('/nivora/settings', (req, res) => {
    founderOnly(req);
    const b = req.body || {};
    if (typeof b.weeklyHealthSummaryPro !== 'boolean') throw badRequest('"weeklyHealthSummaryPro" must be a boolean');
    settings.weeklyHealthSummaryPro = b.weeklyHealthSummaryPro;
    res.json({ ...settings });
  });

  if (!ctx.controls) return;
  // Replaces the stored answer as it is (any JSON object), for answers of
  // the wrong shape.
  ctx.testRouter.post('/nivora-settings', (req, res) => {
    const b = req.body || {};
    if (b === null || typeof b !== 'object' || Array.isArray(b)) throw badRequest('the body must be an object');
    settings = { ...b };
    res.json({ ok: true, settings });
  });
}

module.exports = { register };
