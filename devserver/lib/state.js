'use strict';
// In-memory state of the server, seeded with a demo household. Every record the
// server hands out carries every key the client's strict parsers expect, with
// the JSON type they expect (null where a value is optional and absent).
const crypto = require('crypto');
const { TokenStore } = require('./tokens');

const DEMO_PASSWORD = 'quillo-demo';

const SEED_USERS = [
  { id: 'u-anna', email: 'anna@quillo.test', displayName: 'Anna', role: 'admin', isFounder: true },
  { id: 'u-bence', email: 'bence@quillo.test', displayName: 'Bence', role: 'user' },
  { id: 'u-csilla', email: 'csilla@quillo.test', displayName: 'Csilla', role: 'user' },
  // The assistant persona's account: a bot that cannot sign in.
  { id: 'u-nivora', email: 'nivora@quillo.test', displayName: 'Nivora', role: 'user', isBot: true, noLogin: true },
];

// The server's clock: true time, or (reset by a test with "clockOffsetMs") a
// clock that is off by that much, as a badly set server's would be. Every
// time the server writes goes through Date.now().
let clockOffsetMs = 0;
const trueNow = Date.now;
Date.now = () => trueNow() + clockOffsetMs;

const iso = (ms) => new Date(ms).toISOString();
const newId = (prefix) => `${prefix}-${crypto.randomBytes(8).toString('hex')}`;

class State {
  constructor({ accessTtlMs = 15 * 60 * 1000, demoPasswordHash }) {
    this.tokens = new TokenStore({ accessTtlMs });
    this.demoPasswordHash = demoPasswordHash;
    this.seeders = []; // feature modules add theirs; run after the base seed on every reset
    this.resetHooks = []; // run on every reset (controls, sockets, logs)
    this.reset();
  }

  // Back to the demo household (or to a server without accounts, for the
  // first-administrator flow). All tokens and sessions are forgotten.
  reset({ empty = false, clockOffset = 0 } = {}) {
    clockOffsetMs = clockOffset;
    this.tokens.clear();
    this.users = new Map();
    this.conversations = new Map();
    this.messages = new Map(); // conversationId -> [message], oldest first
    this.sessions = new Map();
    this.timezones = new Map(); // userId -> {offsetMinutes, abbrev}
    if (!empty) this.seed();
    for (const fn of this.seeders) fn(this, { empty });
    for (const fn of this.resetHooks) fn({ empty });
  }

  seed() {
    const now = Date.now();
    for (const u of SEED_USERS) {
      this.addUser({ ...u, passwordHash: u.noLogin ? null : this.demoPasswordHash, createdAt: iso(now - 30 * 86400000) });
    }
    this.users.get('u-bence').lastSeenAt = iso(now - 2 * 3600000);
    this.users.get('u-csilla').lastSeenAt = iso(now - 26 * 3600000);

    const direct = this.addConversation({
      id: 'c-anna-bence',
      type: 'direct',
      members: ['u-anna', 'u-bence'],
      createdBy: 'u-anna',
      createdAt: iso(now - 7 * 86400000),
    });
    const group = this.addConversation({
      id: 'c-family',
      type: 'group',
      name: 'Family',
      members: ['u-anna', 'u-bence', 'u-csilla'],
      admins: ['u-anna'],
      createdBy: 'u-anna',
      createdAt: iso(now - 7 * 86400000),
    });

    const at = (minutesAgo) => now - minutesAgo * 60000;
    this.addMessage(direct.id, { id: 'm-ab-1', senderId: 'u-anna', text: 'Did you feed the cats?', createdAt: iso(at(180)) });
    this.addMessage(direct.id, {
      id: 'm-ab-2',
      senderId: 'u-bence',
      text: 'Yes, both of them. *Miso* wanted seconds.',
      createdAt: iso(at(175)),
      reactions: [{ userId: 'u-anna', emoji: '\u2764\uFE0F', at: iso(at(170)) }],
    });
    this.addMessage(direct.id, { id: 'm-ab-3', senderId: 'u-bence', text: 'See you tonight!', createdAt: iso(at(60)) });
    this.addMessage(group.id, { id: 'm-fam-1', senderId: 'u-csilla', text: 'Dinner at 7?', createdAt: iso(at(300)) });
    this.addMessage(group.id, { id: 'm-fam-2', senderId: 'u-anna', text: 'Works for me.', createdAt: iso(at(290)) });
    this.addMessage(group.id, {
      id: 'm-fam-3',
      senderId: 'u-bence',
      text: 'I will bring dessert, @Csilla',
      mentions: ['u-csilla'],
      createdAt: iso(at(20)),
    });
    // Earlier history has been read by everyone; the newest message of each
    // conversation is still unread for its recipients.
    for (const conv of [direct, group]) {
      const msgs = this.messagesOf(conv.id);
      for (const m of msgs.slice(0, -1)) {
        m.readBy = conv.members.filter((id) => id !== m.senderId).map((userId) => ({ userId, at: m.createdAt }));
      }
    }
  }

  // ---- users ----

  addUser(u) {
    const user = {
      id: u.id || newId('u'),
      email: u.email,
      displayName: u.displayName,
      role: u.role || 'user',
      isBot: !!u.isBot,
      isActive: u.isActive !== false,
      isFounder: !!u.isFounder,
      avatarUrl: u.avatarUrl || null,
      lastSeenAt: u.lastSeenAt || null,
      lastClientLabel: u.lastClientLabel || null,
      online: false,
      batteryPercent: null,
      batteryCharging: false,
      createdAt: u.createdAt || iso(Date.now()),
      passwordHash: u.passwordHash || null,
    };
    this.users.set(user.id, user);
    return user;
  }

  findUserByEmail(email) {
    const wanted = String(email).trim().toLowerCase();
    for (const u of this.users.values()) if (u.email.toLowerCase() === wanted) return u;
    return null;
  }

  // The user record as the API sends it; never the password hash.
  userJson(user) {
    return {
      id: user.id,
      email: user.email,
      displayName: user.displayName,
      role: user.role,
      isBot: user.isBot,
      isActive: user.isActive,
      isFounder: user.isFounder,
      avatarUrl: user.avatarUrl,
      lastSeenAt: user.lastSeenAt,
      lastClientLabel: user.lastClientLabel,
      online: user.online,
      batteryPercent: user.batteryPercent,
      batteryCharging: user.batteryCharging,
      createdAt: user.createdAt,
    };
  }

  // ---- conversations and messages ----

  addConversation(c) {
    const conv = {
      id: c.id || newId('c'),
      type: c.type,
      members: [...c.members],
      name: c.name || null,
      avatarUrl: c.avatarUrl || null,
      admins: c.admins ? [...c.admins] : [],
      createdBy: c.createdBy || null,
      createdAt: c.createdAt || iso(Date.now()),
      e2eEnabled: false,
      e2eEnabledAt: null,
      e2eVersion: null,
      perUser: new Map(), // userId -> {hiddenFromChats, clearedAt, wallpaperId}
    };
    this.conversations.set(conv.id, conv);
    this.messages.set(conv.id, []);
    return conv;
  }

  isMember(conv, userId) {
    return !!conv && conv.members.includes(userId);
  }

  addMessage(conversationId, m) {
    const msg = {
      id: m.id || newId('m'),
      conversationId,
      senderId: m.senderId,
      type: m.type || 'text',
      text: m.text === undefined ? null : m.text,
      media: m.media || null,
      location: m.location || null,
      contact: m.contact || null,
      sticker: m.sticker || null,
      emoji: m.emoji || null,
      replyTo: m.replyTo || null,
      imdbPreviews: m.imdbPreviews || [],
      youtubePreviews: m.youtubePreviews || [],
      linkPreviews: m.linkPreviews || [],
      forwarded: !!m.forwarded,
      mentions: m.mentions || [],
      editedAt: m.editedAt || null,
      deleted: !!m.deleted,
      deliveredTo: m.deliveredTo || [],
      readBy: m.readBy || [],
      reactions: m.reactions || [],
      transcript: m.transcript || null,
      translations: m.translations || {},
      createdAt: m.createdAt || iso(Date.now()),
      encrypted: !!m.encrypted,
      ciphertext: m.ciphertext || null,
      e2eHeader: m.e2eHeader || null,
    };
    const conv = this.conversations.get(conversationId);
    // A message reaches every other member at once in this server.
    if (!m.deliveredTo && conv) {
      msg.deliveredTo = conv.members.filter((id) => id !== msg.senderId).map((userId) => ({ userId, at: msg.createdAt }));
    }
    this.messages.get(conversationId).push(msg);
    return msg;
  }

  messagesOf(conversationId) {
    return this.messages.get(conversationId) || [];
  }

  // The history one member sees: nothing from before they emptied the chat.
  visibleMessagesOf(conversationId, userId) {
    const conv = this.conversations.get(conversationId);
    const mine = (conv && conv.perUser.get(userId)) || {};
    const all = this.messagesOf(conversationId);
    return mine.clearedAt ? all.filter((m) => m.createdAt > mine.clearedAt) : all;
  }

  // Deleted for this member, and nothing new has arrived since.
  isDeletedFor(conv, userId) {
    const mine = conv.perUser.get(userId);
    if (!mine || !mine.deletedAt) return false;
    const msgs = this.messagesOf(conv.id);
    return !msgs.length || msgs[msgs.length - 1].createdAt <= mine.deletedAt;
  }

  // The conversation list entry as one member sees it.
  conversationJsonFor(conv, userId) {
    const msgs = this.visibleMessagesOf(conv.id, userId);
    const mine = conv.perUser.get(userId) || {};
    const last = msgs.length ? msgs[msgs.length - 1] : null;
    const unread = msgs.filter(
      (m) => m.senderId !== userId && !m.deleted && !m.readBy.some((r) => r.userId === userId),
    ).length;
    return {
      id: conv.id,
      type: conv.type,
      members: [...conv.members],
      name: conv.name,
      avatarUrl: conv.avatarUrl,
      admins: [...conv.admins],
      createdBy: conv.createdBy,
      createdAt: conv.createdAt,
      lastMessageAt: last ? last.createdAt : null,
      lastMessagePreview: last ? previewOf(last) : null,
      lastMessageType: last ? last.type : null,
      lastMessageEmoji: last && last.emoji ? { id: last.emoji.id, packId: last.emoji.packId || null } : null,
      lastMessageSticker:
        last && last.sticker ? { packId: last.sticker.packId || null, file: last.sticker.file || null, url: last.sticker.url || null } : null,
      unreadCount: unread,
      e2eEnabled: conv.e2eEnabled,
      e2eEnabledAt: conv.e2eEnabledAt,
      e2eVersion: conv.e2eVersion,
      hiddenFromChats: !!mine.hiddenFromChats,
      clearedAt: mine.clearedAt || null,
    };
  }

  // ---- sessions ----

  createSession(userId, device) {
    const now = iso(Date.now());
    const session = {
      id: newId('s'),
      userId,
      deviceLabel: device.deviceLabel || 'Unknown device',
      platform: device.platform || 'unknown',
      clientLabel: device.clientLabel || null,
      createdAt: now,
      lastSeenAt: now,
    };
    this.sessions.set(session.id, session);
    return session;
  }

  revokeSession(sessionId) {
    this.sessions.delete(sessionId);
    this.tokens.revokeSession(sessionId);
  }
}

function previewOf(m) {
  if (m.deleted) return 'Message deleted';
  if (m.encrypted) return 'Encrypted message';
  if (m.text) return m.text.length > 80 ? `${m.text.slice(0, 80)}…` : m.text;
  return m.type;
}

module.exports = { State, DEMO_PASSWORD, SEED_USERS, iso, newId };
