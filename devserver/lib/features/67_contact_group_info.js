'use strict';
// What the contact and group pages need: the presence privacy of the signed-in
// user (the people who must not see them online or their last-seen time), a
// person's connected client labels, and the group changes of administrators
// (picture, members). Members leaving is open to every member.
const { badRequest, forbidden, notFound, isPlainObject } = require('../http_errors');

function register(ctx) {
  const { api, state, sockets } = ctx;

  // hider id -> Set of viewer ids
  let hideSeen = new Map();
  state.resetHooks.push(() => {
    hideSeen = new Map();
  });
  const hiddenFrom = (hiderId, viewerId) => !!hideSeen.get(hiderId)?.has(viewerId);
  ctx.presenceHiddenFrom = hiddenFrom;

  // The user as one viewer may see them: presence, last-seen and battery are
  // blanked for viewers the user hides them from.
  const userJsonFor = (user, viewerId) => {
    const json = state.userJson(user);
    if (hiddenFrom(user.id, viewerId)) {
      Object.assign(json, { online: false, lastSeenAt: null, batteryPercent: null, batteryCharging: false });
    }
    return json;
  };
  ctx.userJsonFor = userJsonFor;

  const tellPresence = (user, viewerId) => {
    const json = userJsonFor(user, viewerId);
    sockets.emitTo(viewerId, 'presence:update', { userId: user.id, online: json.online, lastSeenAt: json.lastSeenAt });
  };

  api.get('/users/me/privacy', (req, res) => {
    res.json({ hideSeenFrom: [...(hideSeen.get(req.user.id) || [])] });
  });

  api.patch('/users/me/privacy', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string' || typeof b.hidden !== 'boolean') {
      throw badRequest('"userId" must be a string and "hidden" true or false');
    }
    const viewer = state.users.get(b.userId);
    if (!viewer) throw notFound('User not found');
    if (viewer.id === req.user.id) throw badRequest('You cannot hide from yourself');
    if (!hideSeen.has(req.user.id)) hideSeen.set(req.user.id, new Set());
    const set = hideSeen.get(req.user.id);
    if (b.hidden) set.add(viewer.id);
    else set.delete(viewer.id);
    tellPresence(state.users.get(req.user.id), viewer.id);
    res.json({ hideSeenFrom: [...set] });
  });

  // The labels of the clients connected right now, one per socket; hidden
  // from viewers the user hides their presence from.
  api.get('/users/:id/clients', (req, res) => {
    const user = state.users.get(req.params.id);
    if (!user) throw notFound('User not found');
    if (hiddenFrom(user.id, req.user.id)) return res.json({ clients: [] });
    const clients = sockets.list().filter((s) => s.userId === user.id).map((s) => s.clientLabel || 'unknown');
    res.json({ clients });
  });

  const announceGroup = (conv, extra = []) => {
    for (const id of new Set([...conv.members, ...extra])) {
      sockets.emitTo(id, 'conversation:updated', { conversation: state.conversationJsonFor(conv, id) });
    }
  };
  const adminGroup = (req) => {
    const conv = ctx.memberConversation(state, req);
    if (conv.type !== 'group') throw badRequest('Only groups have members to change');
    if (!conv.admins.includes(req.user.id)) throw forbidden('Only group admins can change the group');
    return conv;
  };

  api.post('/conversations/:id/members', (req, res) => {
    const conv = adminGroup(req);
    const b = req.body;
    if (!isPlainObject(b) || !Array.isArray(b.memberIds) || !b.memberIds.every((id) => typeof id === 'string')) {
      throw badRequest('"memberIds" must be a list of user ids');
    }
    for (const id of b.memberIds) {
      const user = state.users.get(id);
      if (!user || !user.isActive) throw badRequest('Unknown user');
    }
    const added = b.memberIds.filter((id, i) => !conv.members.includes(id) && b.memberIds.indexOf(id) === i);
    conv.members.push(...added);
    for (const id of added) {
      const mine = conv.perUser.get(id);
      if (mine) mine.deletedAt = null;
      sockets.emitTo(id, 'conversation:new', { conversation: state.conversationJsonFor(conv, id) });
    }
    announceGroup(conv);
    res.json({ conversation: state.conversationJsonFor(conv, req.user.id) });
  });

  // An admin removes anyone; every member may remove themselves (leave).
  api.delete('/conversations/:id/members/:userId', (req, res) => {
    const conv = ctx.memberConversation(state, req);
    if (conv.type !== 'group') throw badRequest('Only groups have members to change');
    const target = req.params.userId;
    if (target !== req.user.id && !conv.admins.includes(req.user.id)) {
      throw forbidden('Only group admins can remove members');
    }
    if (!conv.members.includes(target)) throw notFound('Not a member of this group');
    conv.members = conv.members.filter((id) => id !== target);
    conv.admins = conv.admins.filter((id) => id !== target);
    announceGroup(conv, [target]);
    res.json({ ok: true });
  });
}

module.exports = { register };
