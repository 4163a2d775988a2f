'use strict';
// The storage clean-up's two requests about a user's whole history: emptying
// every conversation for this user (older messages are no longer delivered to
// them) and undoing that for every conversation (the whole history is
// delivered again). Nothing is deleted and nothing changes for the other
// members; each affected conversation is announced to this user with
// "conversation:updated".
const { iso } = require('../state');
const { badRequest } = require('../http_errors');

function register(ctx) {
  const { api, state, sockets } = ctx;

  // While `holding`, the two requests are taken in and answered only when a
  // test lets them go, so it can act on the client while one is in flight.
  let holding = false;
  const held = [];
  const releaseHeld = () => {
    for (const run of held.splice(0)) run();
  };
  const holdable = (handler) => (req, res) => {
    if (holding) held.push(() => handler(req, res));
    else handler(req, res);
  };
  state.resetHooks.push(() => {
    holding = false;
    releaseHeld();
  });
  if (ctx.testRouter) {
    ctx.testRouter.post('/hold-history-requests', (req, res) => {
      const b = req.body || {};
      if (typeof b.hold !== 'boolean') throw badRequest('"hold" must be true or false');
      holding = b.hold;
      const released = holding ? 0 : held.length;
      if (!holding) releaseHeld();
      res.json({ ok: true, released });
    });
  }

  const conversationsOf = (userId) => [...state.conversations.values()].filter((c) => c.members.includes(userId));
  const perUser = (conv, userId) => {
    if (!conv.perUser.has(userId)) conv.perUser.set(userId, { hiddenFromChats: false, clearedAt: null, wallpaperId: null });
    return conv.perUser.get(userId);
  };
  const announce = (conv, userId) => {
    sockets.emitTo(userId, 'conversation:updated', { conversation: state.conversationJsonFor(conv, userId) });
  };

  api.post('/conversations/empty-all-for-me', holdable((req, res) => {
    const now = iso(Date.now());
    const convs = conversationsOf(req.user.id);
    for (const conv of convs) perUser(conv, req.user.id).clearedAt = now;
    for (const conv of convs) announce(conv, req.user.id);
    res.json({ ok: true, conversations: convs.length });
  }));

  api.post('/conversations/restore-all-for-me', holdable((req, res) => {
    const convs = conversationsOf(req.user.id);
    for (const conv of convs) perUser(conv, req.user.id).clearedAt = null;
    for (const conv of convs) announce(conv, req.user.id);
    res.json({ ok: true, conversations: convs.length });
  }));
}

module.exports = { register };
