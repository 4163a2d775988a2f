'use strict';
// The signed-in user's conversations and a conversation's history. Only
// members may read a conversation.
const { badRequest, forbidden, notFound } = require('../http_errors');

const MAX_PAGE = 100;

function memberConversation(state, req) {
  const conv = state.conversations.get(req.params.id);
  if (!conv) throw notFound('Conversation not found');
  if (!state.isMember(conv, req.user.id)) throw forbidden('You are not a member of this conversation');
  return conv;
}

function register(ctx) {
  const { api, state } = ctx;
  ctx.memberConversation = memberConversation;

  api.get('/conversations', (req, res) => {
    const list = [...state.conversations.values()]
      .filter((c) => state.isMember(c, req.user.id) && !state.isDeletedFor(c, req.user.id))
      .map((c) => state.conversationJsonFor(c, req.user.id))
      .sort((a, b) => ((b.lastMessageAt || b.createdAt) > (a.lastMessageAt || a.createdAt) ? 1 : -1));
    res.json({ conversations: list });
  });

  api.get('/conversations/:id', (req, res) => {
    const conv = memberConversation(state, req);
    res.json({ conversation: state.conversationJsonFor(conv, req.user.id) });
  });

  // Newest first; "before" (ISO-8601) pages towards older messages.
  api.get('/conversations/:id/messages', (req, res) => {
    const conv = memberConversation(state, req);
    let limit = 50;
    if (req.query.limit !== undefined) {
      limit = Number(req.query.limit);
      if (!Number.isInteger(limit) || limit < 1) throw badRequest('"limit" must be a positive whole number');
      limit = Math.min(limit, MAX_PAGE);
    }
    let before = null;
    if (req.query.before !== undefined) {
      before = Date.parse(String(req.query.before));
      if (Number.isNaN(before)) throw badRequest('"before" must be an ISO-8601 time');
    }
    const all = state.visibleMessagesOf(conv.id, req.user.id);
    const older = before === null ? all : all.filter((m) => Date.parse(m.createdAt) < before);
    const page = older.slice(-limit).reverse();
    res.json({ messages: page, hasMore: older.length > page.length });
  });
}

module.exports = { register };
