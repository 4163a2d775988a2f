'use strict';
// Test-only heartbeat controls, so socket tests need not wait for the default
// 25 s ping cadence (only with --test-mode):
//   POST /api/test/socket-heartbeat {"pingInterval": ms, "pingTimeout": ms}
//     applies to sockets opened from now on;
//   POST /api/test/pause-pings
//     the open sockets get no more pings (and are not timed out by the
//     server), so a client must notice the silence on its own.
// "reset" restores the defaults.
const { badRequest } = require('../http_errors');

function register(ctx) {
  if (!ctx.controls) return;
  const engine = ctx.sockets.io.engine;
  const defaults = { pingInterval: engine.opts.pingInterval, pingTimeout: engine.opts.pingTimeout };
  ctx.state.resetHooks.push(() => Object.assign(engine.opts, defaults));

  const positiveMs = (body, key) => {
    const v = body[key];
    if (v === undefined) return engine.opts[key];
    if (!Number.isInteger(v) || v < 1 || v > 600000) throw badRequest(`"${key}" must be a positive integer (ms)`);
    return v;
  };

  ctx.publicApi.post('/test/socket-heartbeat', (req, res) => {
    const b = req.body || {};
    engine.opts.pingInterval = positiveMs(b, 'pingInterval');
    engine.opts.pingTimeout = positiveMs(b, 'pingTimeout');
    res.json({ ok: true, pingInterval: engine.opts.pingInterval, pingTimeout: engine.opts.pingTimeout });
  });

  ctx.publicApi.post('/test/pause-pings', (_req, res) => {
    let paused = 0;
    for (const socket of Object.values(engine.clients)) {
      clearTimeout(socket.pingIntervalTimer);
      clearTimeout(socket.pingTimeoutTimer);
      socket.pingIntervalTimer = null;
      socket.pingTimeoutTimer = null;
      paused += 1;
    }
    res.json({ ok: true, paused });
  });
}

module.exports = { register };
