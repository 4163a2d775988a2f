'use strict';
// Presence: a user is online while at least one of their sockets is
// connected; "presence:ping" keeps last-seen and battery current. Every
// change is announced to the other users with "presence:update".
const { isPlainObject } = require('../http_errors');

function register(ctx) {
  const { state, sockets } = ctx;

  const announce = (user, exceptUserId) => {
    const others = [...state.users.keys()].filter((id) => id !== exceptUserId);
    const hidden = (id) => !!ctx.presenceHiddenFrom && ctx.presenceHiddenFrom(user.id, id);
    sockets.emitToUsers(others.filter((id) => !hidden(id)), 'presence:update', { userId: user.id, online: user.online, lastSeenAt: user.lastSeenAt });
  };

  sockets.onConnect((socket) => {
    const user = state.users.get(socket.data.userId);
    if (!user) return;
    if (socket.data.clientLabel) user.lastClientLabel = socket.data.clientLabel;
    user.lastSeenAt = new Date().toISOString();
    if (!user.online) {
      user.online = true;
      announce(user, user.id);
    }
  });

  sockets.onDisconnect((socket) => {
    const user = state.users.get(socket.data.userId);
    if (!user || sockets.isUserOnline(user.id)) return;
    user.online = false;
    user.lastSeenAt = new Date().toISOString();
    user.batteryPercent = null;
    user.batteryCharging = false;
    announce(user, user.id);
  });

  // No payload, or the battery object {"level", "charging", "mobile"}.
  sockets.handle('presence:ping', (socket, payload) => {
    const user = state.users.get(socket.data.userId);
    if (!user) return undefined;
    user.lastSeenAt = new Date().toISOString();
    if (isPlainObject(payload)) {
      if (Number.isFinite(payload.level)) {
        // Accept either a fraction (0..1) or a percentage.
        const pct = payload.level <= 1 ? payload.level * 100 : payload.level;
        user.batteryPercent = Math.max(0, Math.min(100, Math.round(pct)));
      }
      if (typeof payload.charging === 'boolean') user.batteryCharging = payload.charging;
    }
    return undefined;
  });

  // "typing" {"conversationId", "typing"} goes to the other members as
  // {"conversationId", "userId", "typing"}.
  sockets.handle('typing', (socket, payload) => {
    if (!isPlainObject(payload) || typeof payload.conversationId !== 'string') return undefined;
    const conv = state.conversations.get(payload.conversationId);
    if (!state.isMember(conv, socket.data.userId)) return undefined;
    const others = conv.members.filter((id) => id !== socket.data.userId);
    sockets.emitToUsers(others, 'typing', {
      conversationId: conv.id,
      userId: socket.data.userId,
      typing: payload.typing === true,
    });
    return undefined;
  });
}

module.exports = { register };
