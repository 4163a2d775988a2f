'use strict';
// Live location shares. Each share is one chat message of type "location"
// whose location carries the live fields; the sender moves and ends it.
//
// Socket events (each acknowledged {ok: true, ...} or {error}):
//   "location:live:start" {conversationId, lat, lng, durationSec, label, accuracy?, altitude?,
//       speed?, heading?, encrypted?, ciphertext?, e2eHeader?}
//       -> {ok, sessionId, message}; the other members get "message:new"
//   "location:live:update" {sessionId, lat, lng, accuracy?, speed?, heading?}
//       -> {ok, message}; the other members get "message:edited"
//   "location:live:stop" {sessionId} -> {ok, message} with "endedAt" set; the other members
//       get "message:edited"
// Only the sender (on any of their devices) may move or stop a share. A share
// past its expiry takes no more updates.
//
// Test controls:
//   GET /api/test/live-locations   {shares: [{sessionId, conversationId, messageId, userId,
//                                  ended, updates}]}
const { badRequest, forbidden, notFound, isPlainObject } = require('../http_errors');

const isNum = (v) => typeof v === 'number' && Number.isFinite(v);
const isStr = (v) => typeof v === 'string';
const MAX_DURATION_SEC = 24 * 3600;

function register(ctx) {
  const { state, sockets } = ctx;
  const shares = new Map(); // sessionId -> {sessionId, conversationId, messageId, userId, updates}
  let nextId = 1;
  state.resetHooks.push(() => {
    shares.clear();
    nextId = 1;
  });

  const messageOf = (share) => state.messagesOf(share.conversationId).find((m) => m.id === share.messageId);
  const othersOf = (conv, userId) => conv.members.filter((id) => id !== userId);

  const ownShare = (socket, payload) => {
    if (!isPlainObject(payload) || !isStr(payload.sessionId)) throw badRequest('"sessionId" must be a string');
    const share = shares.get(payload.sessionId);
    const message = share && messageOf(share);
    if (!share || !message || message.deleted) throw notFound('Live location not found');
    if (share.userId !== socket.data.userId) throw forbidden('Only the sender can change a live location');
    return { share, message, conv: state.conversations.get(share.conversationId) };
  };

  const readFix = (payload, keys) => {
    if (!isNum(payload.lat) || !isNum(payload.lng)) throw badRequest('"lat" and "lng" must be numbers');
    if (Math.abs(payload.lat) > 90 || Math.abs(payload.lng) > 180) throw badRequest('"lat" or "lng" is out of range');
    const fix = { lat: payload.lat, lng: payload.lng };
    for (const k of keys) {
      if (payload[k] === undefined || payload[k] === null) continue;
      if (!isNum(payload[k])) throw badRequest(`"${k}" must be a number`);
      fix[k] = payload[k];
    }
    return fix;
  };

  sockets.handle('location:live:start', (socket, payload) => {
    if (!isPlainObject(payload) || !isStr(payload.conversationId)) throw badRequest('"conversationId" must be a string');
    const conv = state.conversations.get(payload.conversationId);
    if (!conv) throw notFound('Conversation not found');
    const userId = socket.data.userId;
    if (!state.isMember(conv, userId)) throw forbidden('You are not a member of this conversation');
    const fix = readFix(payload, ['accuracy', 'altitude', 'speed', 'heading']);
    if (!Number.isInteger(payload.durationSec) || payload.durationSec <= 0 || payload.durationSec > MAX_DURATION_SEC) {
      throw badRequest('"durationSec" must be a whole number of seconds up to a day');
    }
    const label = isStr(payload.label) ? payload.label.slice(0, 200) : 'Live location';
    const encrypted = payload.encrypted === true;
    if (encrypted && (!isStr(payload.ciphertext) || !isPlainObject(payload.e2eHeader))) {
      throw badRequest('An encrypted message needs "ciphertext" and "e2eHeader"');
    }
    const now = Date.now();
    const sessionId = `live-${nextId++}-${now.toString(36)}`;
    const location = {
      ...fix,
      label,
      isLive: true,
      sessionId,
      expiresAt: new Date(now + payload.durationSec * 1000).toISOString(),
      endedAt: null,
      updatedAt: new Date(now).toISOString(),
    };
    const fields = { senderId: userId, type: 'location', text: null, location, createdAt: new Date(now).toISOString() };
    if (encrypted) Object.assign(fields, { encrypted: true, ciphertext: payload.ciphertext, e2eHeader: payload.e2eHeader });
    const message = state.addMessage(conv.id, fields);
    for (const [, mine] of conv.perUser) mine.hiddenFromChats = false;
    shares.set(sessionId, { sessionId, conversationId: conv.id, messageId: message.id, userId, updates: 0 });
    sockets.emitToUsers(othersOf(conv, userId), 'message:new', { message });
    return { ok: true, sessionId, message };
  });

  sockets.handle('location:live:update', (socket, payload) => {
    const { share, message, conv } = ownShare(socket, payload);
    const loc = message.location;
    if (loc.endedAt) throw badRequest('This live location has ended');
    if (loc.expiresAt && Date.parse(loc.expiresAt) < Date.now()) throw badRequest('This live location has ended');
    const fix = readFix(payload, ['accuracy', 'speed', 'heading']);
    Object.assign(loc, fix, { updatedAt: new Date().toISOString() });
    share.updates += 1;
    sockets.emitToUsers(othersOf(conv, share.userId), 'message:edited', { message });
    return { ok: true, message };
  });

  sockets.handle('location:live:stop', (socket, payload) => {
    const { message, conv, share } = ownShare(socket, payload);
    const loc = message.location;
    if (!loc.endedAt) {
      const now = new Date().toISOString();
      loc.endedAt = now;
      loc.updatedAt = now;
      sockets.emitToUsers(othersOf(conv, share.userId), 'message:edited', { message });
    }
    return { ok: true, message };
  });

  if (ctx.testRouter) {
    const list = (_req, res) =>
      res.json({
        shares: [...shares.values()].map((s) => ({ ...s, ended: !!(messageOf(s) && messageOf(s).location.endedAt) })),
      });
    ctx.testRouter.get('/live-locations', list);
    ctx.testRouter.post('/live-locations', list);
  }
}

module.exports = { register };
