'use strict';
// Sending, editing, deleting, reacting and read receipts. Sending works over
// the socket ("message:send", acknowledged {ok: true, message}) and over HTTP
// (POST /api/conversations/<id>/messages, answered {message}); both build the
// same server message and announce it to the other members ("message:new").
const { HttpError, badRequest, forbidden, notFound, isPlainObject } = require('../http_errors');

const SEND_TYPES = new Set(['text', 'image', 'video', 'audio', 'file', 'document', 'location', 'contact', 'sticker', 'emoji']);
const MAX_TEXT = 20000;

const isInt = (v) => Number.isInteger(v);
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);
const isStr = (v) => typeof v === 'string';
const isStrList = (v) => Array.isArray(v) && v.every(isStr);

// Checks optional keys of a nested object; absent and null are fine.
function checkOptional(obj, what, checks) {
  for (const [key, ok, kind] of checks) {
    const v = obj[key];
    if (v !== undefined && v !== null && !ok(v)) throw badRequest(`"${what}.${key}" must be ${kind}`);
  }
}

function readMedia(v) {
  if (!isPlainObject(v) || !isStr(v.url) || !v.url) throw badRequest('"media" needs a "url"');
  checkOptional(v, 'media', [
    ['thumbUrl', isStr, 'a string'],
    ['mimeType', isStr, 'a string'],
    ['name', isStr, 'a string'],
    ['size', isInt, 'a whole number'],
    ['durationMs', isInt, 'a whole number'],
    ['width', isInt, 'a whole number'],
    ['height', isInt, 'a whole number'],
  ]);
  const out = {};
  for (const k of ['url', 'thumbUrl', 'mimeType', 'size', 'name', 'durationMs', 'width', 'height']) out[k] = v[k] ?? null;
  return out;
}

function readLocation(v) {
  if (!isPlainObject(v) || !isNum(v.lat) || !isNum(v.lng)) throw badRequest('"location" needs numeric "lat" and "lng"');
  checkOptional(v, 'location', [
    ['label', isStr, 'a string'],
    ['accuracy', isNum, 'a number'],
    ['altitude', isNum, 'a number'],
    ['speed', isNum, 'a number'],
    ['heading', isNum, 'a number'],
    ['capturedAt', isStr, 'a string'],
    ['sessionId', isStr, 'a string'],
    ['expiresAt', isStr, 'a string'],
    ['endedAt', isStr, 'a string'],
    ['updatedAt', isStr, 'a string'],
  ]);
  return { ...v };
}

function readContact(v) {
  if (!isPlainObject(v)) throw badRequest('"contact" must be an object');
  checkOptional(v, 'contact', [
    ['name', isStr, 'a string'],
    ['phones', isStrList, 'a list of strings'],
    ['emails', isStrList, 'a list of strings'],
  ]);
  return { name: v.name ?? '', phones: v.phones ?? [], emails: v.emails ?? [] };
}

function readSticker(v) {
  if (!isPlainObject(v) || !isStr(v.file) || !v.file) throw badRequest('"sticker" needs a "file"');
  checkOptional(v, 'sticker', [
    ['packId', isStr, 'a string'],
    ['size', isNum, 'a number'],
    ['label', isStr, 'a string'],
  ]);
  return {
    packId: v.packId ?? '',
    file: v.file,
    url: `/api/stickers/file/${encodeURIComponent(v.file)}`,
    size: v.size ?? null,
    label: v.label ?? null,
  };
}

function readEmoji(v) {
  if (!isPlainObject(v) || !isStr(v.id) || !v.id) throw badRequest('"emoji" needs an "id"');
  checkOptional(v, 'emoji', [
    ['packId', isStr, 'a string'],
    ['label', isStr, 'a string'],
  ]);
  return { packId: v.packId ?? '', id: v.id, label: v.label ?? null };
}

function findMessage(state, messageId) {
  for (const list of state.messages.values()) {
    const m = list.find((x) => x.id === messageId);
    if (m) return m;
  }
  return null;
}

function register(ctx) {
  const { api, state, sockets } = ctx;

  const memberConv = (conversationId, userId) => {
    if (!isStr(conversationId)) throw badRequest('"conversationId" must be a string');
    const conv = state.conversations.get(conversationId);
    if (!conv) throw notFound('Conversation not found');
    if (!state.isMember(conv, userId)) throw forbidden('You are not a member of this conversation');
    return conv;
  };

  const ownedMessage = (payload, userId) => {
    if (!isPlainObject(payload) || !isStr(payload.messageId)) throw badRequest('"messageId" must be a string');
    const m = findMessage(state, payload.messageId);
    if (!m) throw notFound('Message not found');
    const conv = memberConv(m.conversationId, userId);
    return { m, conv };
  };

  const others = (conv, userId) => conv.members.filter((id) => id !== userId);

  function sendMessage(conv, sender, payload, exceptSocket) {
    if (!isPlainObject(payload)) throw badRequest('Message must be a JSON object');
    const type = payload.type ?? 'text';
    if (!SEND_TYPES.has(type)) throw badRequest(`Unknown message type "${type}"`);
    if (payload.text !== undefined && payload.text !== null && !isStr(payload.text)) throw badRequest('"text" must be a string');
    const encrypted = payload.encrypted === true;
    if (encrypted && (!isStr(payload.ciphertext) || !isPlainObject(payload.e2eHeader))) {
      throw badRequest('An encrypted message needs "ciphertext" and "e2eHeader"');
    }
    const text = isStr(payload.text) ? payload.text : null;
    if (type === 'text' && !encrypted && (!text || !text.trim())) throw badRequest('A text message needs text');
    if (text && text.length > MAX_TEXT) throw badRequest('Message is too long');
    const fields = { senderId: sender.id, type, text };
    if (payload.media != null) fields.media = readMedia(payload.media);
    if (payload.location != null) fields.location = readLocation(payload.location);
    if (payload.contact != null) fields.contact = readContact(payload.contact);
    if (payload.sticker != null) fields.sticker = readSticker(payload.sticker);
    if (payload.emoji != null) fields.emoji = readEmoji(payload.emoji);
    if (['image', 'video', 'audio', 'file', 'document'].includes(type) && !fields.media) throw badRequest(`A ${type} message needs "media"`);
    if (type === 'location' && !fields.location) throw badRequest('A location message needs "location"');
    if (type === 'sticker' && !fields.sticker) throw badRequest('A sticker message needs "sticker"');
    if (payload.mentions != null) {
      if (!isStrList(payload.mentions)) throw badRequest('"mentions" must be a list of user ids');
      fields.mentions = payload.mentions.filter((id) => conv.members.includes(id));
    }
    if (payload.replyToId != null) {
      if (!isStr(payload.replyToId)) throw badRequest('"replyToId" must be a string');
      const quoted = state.messagesOf(conv.id).find((m) => m.id === payload.replyToId);
      if (!quoted) throw badRequest('The quoted message does not exist');
      fields.replyTo = {
        messageId: quoted.id,
        senderId: quoted.senderId,
        preview: quoted.deleted ? '' : (quoted.text || '').slice(0, 120),
        type: quoted.type,
        thumbUrl: quoted.media ? quoted.media.thumbUrl : null,
      };
    }
    fields.forwarded = payload.forwarded === true;
    if (encrypted) {
      fields.encrypted = true;
      fields.ciphertext = payload.ciphertext;
      fields.e2eHeader = payload.e2eHeader;
      fields.text = null;
    }
    const now = new Date(Date.now()).toISOString();
    fields.createdAt = now;
    fields.deliveredTo = others(conv, sender.id)
      .filter((id) => sockets.isUserOnline(id))
      .map((userId) => ({ userId, at: now }));
    const msg = state.addMessage(conv.id, fields);
    for (const [, mine] of conv.perUser) mine.hiddenFromChats = false;
    sockets.emitToUsers(conv.members, 'message:new', { message: msg }, exceptSocket);
    return msg;
  }
  ctx.sendMessage = sendMessage;

  api.post('/conversations/:id/messages', (req, res) => {
    const conv = memberConv(req.params.id, req.user.id);
    const msg = sendMessage(conv, req.user, { ...req.body, conversationId: conv.id }, null);
    res.json({ message: msg });
  });

  const asAck = (fn) => (socket, payload) => {
    try {
      return fn(socket, payload);
    } catch (e) {
      if (e instanceof HttpError) return { error: e.message };
      throw e;
    }
  };

  sockets.handle(
    'message:send',
    asAck((socket, payload) => {
      if (!isPlainObject(payload)) throw badRequest('Message must be a JSON object');
      const conv = memberConv(payload.conversationId, socket.data.userId);
      const msg = sendMessage(conv, state.users.get(socket.data.userId), payload, socket);
      return { ok: true, message: msg };
    }),
  );

  sockets.handle(
    'message:edit',
    asAck((socket, payload) => {
      const { m, conv } = ownedMessage(payload, socket.data.userId);
      if (m.senderId !== socket.data.userId) throw forbidden('You can only edit your own messages');
      if (m.deleted || m.type !== 'text' || m.encrypted) throw badRequest('This message cannot be edited');
      if (!isStr(payload.text) || !payload.text.trim()) throw badRequest('"text" must not be empty');
      m.text = payload.text;
      m.editedAt = new Date().toISOString();
      sockets.emitToUsers(conv.members, 'message:edited', { message: m }, socket);
      return { ok: true, message: m };
    }),
  );

  sockets.handle(
    'message:delete',
    asAck((socket, payload) => {
      const { m, conv } = ownedMessage(payload, socket.data.userId);
      const isGroupAdmin = conv.type === 'group' && conv.admins.includes(socket.data.userId);
      if (m.senderId !== socket.data.userId && !isGroupAdmin) throw forbidden('You can only delete your own messages');
      Object.assign(m, { deleted: true, text: null, media: null, location: null, contact: null, sticker: null, emoji: null, ciphertext: null, e2eHeader: null });
      m.reactions = [];
      sockets.emitToUsers(conv.members, 'message:deleted', { conversationId: conv.id, messageId: m.id });
      return { ok: true };
    }),
  );

  // One reaction per user and message: the same emoji again removes it,
  // another emoji replaces it.
  sockets.handle(
    'message:react',
    asAck((socket, payload) => {
      const { m, conv } = ownedMessage(payload, socket.data.userId);
      if (!isStr(payload.emoji) || !payload.emoji) throw badRequest('"emoji" must be a non-empty string');
      if (m.deleted) throw badRequest('This message was deleted');
      const userId = socket.data.userId;
      const had = m.reactions.find((r) => r.userId === userId);
      m.reactions = m.reactions.filter((r) => r.userId !== userId);
      if (!had || had.emoji !== payload.emoji) m.reactions.push({ userId, emoji: payload.emoji, at: new Date().toISOString() });
      sockets.emitToUsers(conv.members, 'message:reacted', { message: m, conversationId: conv.id, reactedBy: userId, emoji: payload.emoji }, socket);
      return { ok: true, message: m };
    }),
  );

  sockets.handle(
    'receipt:read',
    asAck((socket, payload) => {
      const userId = socket.data.userId;
      const conv = memberConv(isPlainObject(payload) ? payload.conversationId : undefined, userId);
      const at = new Date().toISOString();
      let last = null;
      for (const m of state.messagesOf(conv.id)) {
        if (m.senderId === userId) continue;
        last = m;
        if (!m.readBy.some((r) => r.userId === userId)) m.readBy.push({ userId, at });
        if (!m.deliveredTo.some((r) => r.userId === userId)) m.deliveredTo.push({ userId, at });
      }
      sockets.emitToUsers(others(conv, userId), 'receipt:read', { conversationId: conv.id, userId, untilMessageId: last ? last.id : null, at });
      return { ok: true };
    }),
  );
}

module.exports = { register };
