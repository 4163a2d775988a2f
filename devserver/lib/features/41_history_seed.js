'use strict';
// Test control "seed-history": older messages in a conversation, with the
// times the test gives, for day sections and deep histories; a message may
// carry "media" and be "deleted". The
// conversation's messages stay in time order.
const { badRequest, isPlainObject } = require('../http_errors');

function register(ctx) {
  const { state } = ctx;
  if (!ctx.controls) return;
  ctx.testRouter.post('/seed-history', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.conversationId !== 'string' || !Array.isArray(b.messages)) {
      throw badRequest('"conversationId" must be a string and "messages" a list');
    }
    const conv = state.conversations.get(b.conversationId);
    if (!conv) throw badRequest('No such conversation');
    const made = [];
    for (const m of b.messages) {
      if (!isPlainObject(m) || typeof m.senderId !== 'string' || typeof m.createdAt !== 'string' ||
          Number.isNaN(Date.parse(m.createdAt))) {
        throw badRequest('each message needs "senderId" and an ISO-8601 "createdAt"');
      }
      const msg = state.addMessage(conv.id, {
        id: typeof m.id === 'string' ? m.id : undefined,
        senderId: m.senderId,
        type: typeof m.type === 'string' ? m.type : 'text',
        text: typeof m.text === 'string' ? m.text : null,
        media: isPlainObject(m.media) ? m.media : null,
        deleted: m.deleted === true,
        createdAt: new Date(Date.parse(m.createdAt)).toISOString(),
      });
      // History the members have seen: delivered and read by everyone.
      msg.readBy = conv.members.filter((id) => id !== msg.senderId).map((userId) => ({ userId, at: msg.createdAt }));
      made.push(msg.id);
    }
    state.messagesOf(conv.id).sort((a, b2) => Date.parse(a.createdAt) - Date.parse(b2.createdAt));
    res.json({ ok: true, ids: made });
  });
}

module.exports = { register };
