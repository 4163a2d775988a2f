'use strict';
// Test-only control over the numbers of the Engine.IO handshake (only with
// --test-mode), so a client can be shown a limit no sound server sends:
//   POST /api/test/socket-max-payload {"maxPayload": number}
//     sockets opened from now on get this "maxPayload" in their handshake
//     (any JSON number, 1e26 included); "reset" restores the default.
const { badRequest } = require('../http_errors');

function register(ctx) {
  if (!ctx.controls) return;
  const engine = ctx.sockets.io.engine;
  const initial = engine.opts.maxHttpBufferSize;
  ctx.state.resetHooks.push(() => {
    engine.opts.maxHttpBufferSize = initial;
  });

  ctx.publicApi.post('/test/socket-max-payload', (req, res) => {
    const v = (req.body || {}).maxPayload;
    if (typeof v !== 'number' || !Number.isFinite(v)) throw badRequest('"maxPayload" must be a number');
    engine.opts.maxHttpBufferSize = v;
    res.json({ ok: true, maxPayload: v });
  });
}

module.exports = { register };
