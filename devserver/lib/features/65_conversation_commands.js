'use strict';
// Commands on conversations: open a direct chat, create a group, rename it
// (administrators only), delete for me, empty for me, hide from the chat
// list, this user's own settings, message search and shared media. Only
// members reach a conversation; every change is announced with
// "conversation:new" or "conversation:updated".
const { badRequest, forbidden, isPlainObject } = require('../http_errors');
const { iso } = require('../state');

const MEDIA_TYPES = new Set(['image', 'video', 'audio', 'file', 'document']);
const LINK = /https?:\/\/\S+/i;
const SEARCH_FILTERS = new Set(['all', 'text', 'media', 'links']);

function register(ctx) {
  const { api, state, sockets } = ctx;

  const perUser = (conv, userId) => {
    if (!conv.perUser.has(userId)) conv.perUser.set(userId, { hiddenFromChats: false, clearedAt: null, wallpaperId: null });
    return conv.perUser.get(userId);
  };
  const meState = (conv, userId) => {
    const mine = conv.perUser.get(userId) || {};
    return { hiddenFromChats: !!mine.hiddenFromChats, wallpaperId: mine.wallpaperId || null };
  };
  const announce = (conv, event, userIds = conv.members) => {
    for (const id of userIds) sockets.emitTo(id, event, { conversation: state.conversationJsonFor(conv, id) });
  };
  const positiveInt = (raw, key, fallback, max) => {
    if (raw === undefined) return fallback;
    const n = Number(raw);
    if (!Number.isInteger(n) || n < 1) throw badRequest(`"${key}" must be a positive whole number`);
    return Math.min(n, max);
  };

  api.post('/conversations/direct', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string') throw badRequest('"userId" must be a string');
    const other = state.users.get(b.userId);
    if (!other || !other.isActive) throw badRequest('Unknown user');
    if (other.id === req.user.id) throw badRequest('You cannot chat with yourself');
    if (!state.areConnected(req.user.id, other.id)) throw forbidden('You are not connected with this user');
    let conv = [...state.conversations.values()].find(
      (c) => c.type === 'direct' && c.members.includes(req.user.id) && c.members.includes(other.id),
    );
    if (conv) {
      const mine = perUser(conv, req.user.id);
      mine.deletedAt = null;
      mine.hiddenFromChats = false;
    } else {
      conv = state.addConversation({ type: 'direct', members: [req.user.id, other.id], createdBy: req.user.id });
      announce(conv, 'conversation:new');
    }
    res.json({ conversation: state.conversationJsonFor(conv, req.user.id) });
  });

  api.post('/conversations/group', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    const name = typeof b.name === 'string' ? b.name.trim() : '';
    if (!name) throw badRequest('"name" must not be empty');
    if (!Array.isArray(b.memberIds) || !b.memberIds.every((id) => typeof id === 'string')) {
      throw badRequest('"memberIds" must be a list of user ids');
    }
    for (const id of b.memberIds) if (!state.users.has(id)) throw badRequest('Unknown user');
    const members = [...new Set([req.user.id, ...b.memberIds])];
    if (members.length < 2) throw badRequest('A group needs at least one other member');
    const conv = state.addConversation({ type: 'group', name, members, admins: [req.user.id], createdBy: req.user.id });
    announce(conv, 'conversation:new');
    res.json({ conversation: state.conversationJsonFor(conv, req.user.id) });
  });

  // Renaming a group or changing its picture ("avatarUrl"; the empty text
  // removes it) is for its administrators.
  api.patch('/conversations/:id', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    if (conv.type !== 'group') throw badRequest('Only groups have a name');
    if (!conv.admins.includes(req.user.id)) throw forbidden('Only group admins can change the group');
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    if (b.avatarUrl !== undefined && typeof b.avatarUrl !== 'string') throw badRequest('"avatarUrl" must be a string');
    const name = typeof b.name === 'string' ? b.name.trim() : '';
    if (b.avatarUrl === undefined && !name) throw badRequest('"name" must not be empty');
    if (b.name !== undefined && !name) throw badRequest('"name" must not be empty');
    if (name) conv.name = name;
    if (b.avatarUrl !== undefined) conv.avatarUrl = b.avatarUrl || null;
    announce(conv, 'conversation:updated');
    res.json({ conversation: state.conversationJsonFor(conv, req.user.id) });
  });

  api.post('/conversations/:id/delete-for-me', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    const mine = perUser(conv, req.user.id);
    const now = iso(Date.now());
    mine.deletedAt = now;
    mine.clearedAt = now;
    announce(conv, 'conversation:updated', [req.user.id]);
    res.json({ ok: true });
  });

  api.post('/conversations/:id/clear', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    perUser(conv, req.user.id).clearedAt = iso(Date.now());
    announce(conv, 'conversation:updated', [req.user.id]);
    res.json({ ok: true });
  });

  api.get('/conversations/:id/me-state', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    res.json(meState(conv, req.user.id));
  });

  api.patch('/conversations/:id/prefs', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    if (b.hiddenFromChats !== undefined && typeof b.hiddenFromChats !== 'boolean') {
      throw badRequest('"hiddenFromChats" must be true or false');
    }
    if (b.wallpaperId !== undefined && b.wallpaperId !== null && typeof b.wallpaperId !== 'string') {
      throw badRequest('"wallpaperId" must be a string');
    }
    const mine = perUser(conv, req.user.id);
    if (b.hiddenFromChats !== undefined) mine.hiddenFromChats = b.hiddenFromChats;
    if (b.wallpaperId !== undefined) mine.wallpaperId = b.wallpaperId;
    announce(conv, 'conversation:updated', [req.user.id]);
    res.json(meState(conv, req.user.id));
  });

  // Newest first; `q` matches text case-insensitively; `filter` narrows to
  // text messages, media or messages with a link.
  api.get('/conversations/:id/messages/search', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    const filter = req.query.filter === undefined ? 'all' : String(req.query.filter);
    if (!SEARCH_FILTERS.has(filter)) throw badRequest('"filter" must be all, text, media or links');
    const limit = positiveInt(req.query.limit, 'limit', 50, 100);
    const q = req.query.q === undefined ? '' : String(req.query.q).trim().toLowerCase();
    const matches = state
      .visibleMessagesOf(conv.id, req.user.id)
      .filter((m) => !m.deleted)
      .filter((m) => {
        if (filter === 'text') return m.type === 'text';
        if (filter === 'media') return MEDIA_TYPES.has(m.type) && !!m.media;
        if (filter === 'links') return !!m.text && LINK.test(m.text);
        return true;
      })
      .filter((m) => !q || (m.text || '').toLowerCase().includes(q) || ((m.media && m.media.name) || '').toLowerCase().includes(q))
      .slice()
      .reverse()
      .slice(0, limit);
    res.json({ messages: matches });
  });

  // Shared media, newest first; `before` (ISO-8601) pages towards older items.
  // `beforeId` (a listed item's message id) keeps only the items after that
  // one in this order, so items sharing the boundary's millisecond are
  // neither skipped nor repeated; an id not listed is ignored.
  api.get('/conversations/:id/media', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    const type = req.query.type === undefined ? 'all' : String(req.query.type);
    if (type !== 'all' && !MEDIA_TYPES.has(type)) throw badRequest('"type" must be all or a media type');
    const limit = positiveInt(req.query.limit, 'limit', 60, 200);
    let before = null;
    if (req.query.before !== undefined) {
      before = Date.parse(String(req.query.before));
      if (Number.isNaN(before)) throw badRequest('"before" must be an ISO-8601 time');
    }
    const beforeId = req.query.beforeId === undefined ? null : String(req.query.beforeId);
    const listed = state
      .visibleMessagesOf(conv.id, req.user.id)
      .filter((m) => !m.deleted && m.media && MEDIA_TYPES.has(m.type) && (type === 'all' || m.type === type))
      .slice()
      .reverse();
    const cut = beforeId === null ? -1 : listed.findIndex((m) => m.id === beforeId);
    const items = listed
      .filter((m, at) => at > cut)
      .filter((m) => before === null || Date.parse(m.createdAt) < before)
      .slice(0, limit)
      .map((m) => ({ messageId: m.id, type: m.type, media: m.media, createdAt: m.createdAt, senderId: m.senderId }));
    res.json({ items });
  });
}

module.exports = { register };
