'use strict';
// Connections between people: a request from one user to another that the
// other accepts or declines. Two users may open a direct conversation only
// when connected; bots and two administrators count as connected without a
// connection. Both sides hear "connection:request" / "connection:updated";
// a silent decline is not announced to the requester, who keeps seeing the
// request as pending.
const { badRequest, forbidden, notFound, conflict, isPlainObject } = require('../http_errors');
const { iso, newId } = require('../state');

function register(ctx) {
  const { api, state, sockets } = ctx;

  state.seeders.push((s, { empty }) => {
    s.connections = new Map();
    if (empty) return;
    const at = (days) => iso(Date.now() - days * 86400000);
    const add = (id, requesterId, targetId, status, days) =>
      s.connections.set(id, { id, requesterId, targetId, status, silent: false, createdAt: at(days), updatedAt: at(days) });
    add('cn-anna-bence', 'u-anna', 'u-bence', 'accepted', 20);
    add('cn-anna-csilla', 'u-anna', 'u-csilla', 'accepted', 19);
    // Still open: Csilla asked Bence.
    add('cn-csilla-bence', 'u-csilla', 'u-bence', 'pending', 1);
  });

  const between = (a, b) => {
    for (const c of state.connections.values()) {
      if ((c.requesterId === a && c.targetId === b) || (c.requesterId === b && c.targetId === a)) return c;
    }
    return null;
  };

  // Connected without a connection: a bot, or two administrators.
  const implicitlyConnected = (a, b) => {
    const ua = state.users.get(a);
    const ub = state.users.get(b);
    if (!ua || !ub) return false;
    return ua.isBot || ub.isBot || (ua.role === 'admin' && ub.role === 'admin');
  };
  state.areConnected = (a, b) => {
    if (a === b) return true;
    if (implicitlyConnected(a, b)) return true;
    const c = between(a, b);
    return !!c && c.status === 'accepted';
  };

  // The connection as one of its two users sees it.
  const connectionJsonFor = (c, userId) => {
    const incoming = c.targetId === userId;
    const otherId = incoming ? c.requesterId : c.targetId;
    let status = c.status;
    if (!incoming && c.status === 'declined' && c.silent) status = 'pending';
    return {
      id: c.id,
      status,
      direction: incoming ? 'incoming' : 'outgoing',
      requesterId: c.requesterId,
      targetId: c.targetId,
      otherUser: state.userJson(state.users.get(otherId)),
      createdAt: c.createdAt,
      updatedAt: c.updatedAt,
    };
  };
  ctx.connectionJsonFor = connectionJsonFor;

  const ownConnection = (req) => {
    const c = state.connections.get(req.params.id);
    if (!c || (c.requesterId !== req.user.id && c.targetId !== req.user.id)) throw notFound('Connection not found');
    return c;
  };

  const announceUpdate = (c, { toRequester = true } = {}) => {
    sockets.emitTo(c.targetId, 'connection:updated', { connection: connectionJsonFor(c, c.targetId) });
    if (toRequester) sockets.emitTo(c.requesterId, 'connection:updated', { connection: connectionJsonFor(c, c.requesterId) });
  };

  api.get('/connections', (req, res) => {
    const mine = [...state.connections.values()]
      .filter((c) => c.requesterId === req.user.id || c.targetId === req.user.id)
      .sort((a, b) => (b.updatedAt > a.updatedAt ? 1 : b.updatedAt < a.updatedAt ? -1 : 0))
      .map((c) => connectionJsonFor(c, req.user.id));
    res.json({ connections: mine });
  });

  api.post('/connections/request', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string') throw badRequest('"userId" must be a string');
    const target = state.users.get(b.userId);
    if (!target) throw notFound('User not found');
    if (target.id === req.user.id) throw badRequest('You cannot connect with yourself');
    if (target.isBot) throw badRequest('Assistants need no connection');
    const existing = between(req.user.id, target.id);
    if (existing && existing.status === 'accepted') throw conflict('Already connected');
    if (existing && existing.status === 'pending') throw conflict('A request is already pending');
    if (existing) state.connections.delete(existing.id);
    const now = iso(Date.now());
    const c = { id: newId('cn'), requesterId: req.user.id, targetId: target.id, status: 'pending', silent: false, createdAt: now, updatedAt: now };
    state.connections.set(c.id, c);
    sockets.emitTo(target.id, 'connection:request', { connection: connectionJsonFor(c, target.id) });
    res.json({ connection: connectionJsonFor(c, req.user.id) });
  });

  const answer = (req, status) => {
    const c = ownConnection(req);
    if (c.targetId !== req.user.id) throw forbidden('Only the invited user can answer a request');
    if (c.status !== 'pending') throw conflict('The request was already answered');
    c.status = status;
    c.updatedAt = iso(Date.now());
    return c;
  };

  api.post('/connections/:id/accept', (req, res) => {
    const c = answer(req, 'accepted');
    announceUpdate(c);
    res.json({ connection: connectionJsonFor(c, req.user.id) });
  });

  api.post('/connections/:id/decline', (req, res) => {
    const b = req.body === undefined || req.body === null ? {} : req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    if (b.silent !== undefined && typeof b.silent !== 'boolean') throw badRequest('"silent" must be true or false');
    const c = answer(req, 'declined');
    c.silent = b.silent === true;
    announceUpdate(c, { toRequester: !c.silent });
    res.json({ connection: connectionJsonFor(c, req.user.id) });
  });

  // The relation with one other user: none, pending_incoming,
  // pending_outgoing, declined or accepted; `connected` also covers bots and
  // two administrators.
  api.get('/connections/status/:userId', (req, res) => {
    const other = state.users.get(req.params.userId);
    if (!other) throw notFound('User not found');
    const c = between(req.user.id, other.id);
    let status = 'none';
    if (c) {
      const view = connectionJsonFor(c, req.user.id);
      if (view.status === 'pending') status = view.direction === 'incoming' ? 'pending_incoming' : 'pending_outgoing';
      else status = view.status;
    }
    res.json({ status, connected: state.areConnected(req.user.id, other.id), connectionId: c ? c.id : null });
  });
}

module.exports = { register };
