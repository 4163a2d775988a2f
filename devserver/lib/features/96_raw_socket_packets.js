'use strict';
// Test-mode control (only with --test-mode):
//   POST /api/test/emit-raw {packet, userId?}   writes `packet` as the text of
//        one Socket.IO packet (for example '2["user:updated",{...}]') to the
//        sockets of that user, or of everyone, byte for byte: a number written
//        "55.0" reaches the client as written, which no JSON-valued emit can do.
//        Answers {ok, sockets}.
const { badRequest } = require('../http_errors');

function register(ctx) {
  if (!ctx.controls) return;

  ctx.publicApi.post('/test/emit-raw', (req, res) => {
    const b = req.body || {};
    if (typeof b.packet !== 'string' || !b.packet) throw badRequest('"packet" must be a non-empty string');
    if (b.userId !== undefined && b.userId !== null && typeof b.userId !== 'string') {
      throw badRequest('"userId" must be a string');
    }
    let reached = 0;
    for (const socket of ctx.sockets.io.sockets.sockets.values()) {
      if (b.userId && socket.data.userId !== b.userId) continue;
      socket.conn.write(b.packet);
      reached += 1;
    }
    res.json({ ok: true, sockets: reached });
  });
}

module.exports = { register };
