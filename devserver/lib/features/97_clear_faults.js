'use strict';
// Test control "clear-faults": forgets every pending fault rule (fail-next,
// delay-next, withhold-ack, ack-next, refuse-handshake) while keeping the
// state and the logs, so a test can end a stretch of injected faults and
// watch the client recover.

function register(ctx) {
  if (!ctx.controls) return;
  ctx.testRouter.post('/clear-faults', (_req, res) => {
    ctx.controls.clear();
    res.json({ ok: true });
  });
}

module.exports = { register };
