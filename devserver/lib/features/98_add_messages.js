'use strict';
// Test control "add-messages": puts messages with given times straight into a
// conversation's history (no events), so a test can build histories the
// clock would rarely make, such as many messages of one millisecond.

const { badRequest, notFound, isPlainObject } = require('../http_errors');

function register(ctx) {
  if (!ctx.controls) return;
  const { state } = ctx;
  ctx.testRouter.post('/add-messages', (req, res) => {
    const { conversationId, messages } = req.body || {};
    const conv = state.conversations.get(conversationId);
    if (!conv) throw notFound('Conversation not found');
    if (!Array.isArray(messages)) throw badRequest('"messages" must be a list');
    for (const m of messages) {
      if (!isPlainObject(m) || typeof m.senderId !== 'string' || Number.isNaN(Date.parse(m.createdAt))) {
        throw badRequest('Each message needs "senderId" and an ISO-8601 "createdAt"');
      }
    }
    const list = state.messagesOf(conv.id);
    const added = messages.map((m) => {
      const msg = state.addMessage(conv.id, { ...m, createdAt: new Date(Date.parse(m.createdAt)).toISOString() });
      // Kept in time order (oldest first); one of an equal time goes after
      // those already there, as if it had arrived later.
      list.pop();
      const t = Date.parse(msg.createdAt);
      let at = list.length;
      while (at > 0 && Date.parse(list[at - 1].createdAt) > t) at--;
      list.splice(at, 0, msg);
      return msg;
    });
    res.json({ messages: added });
  });
}

module.exports = { register };
