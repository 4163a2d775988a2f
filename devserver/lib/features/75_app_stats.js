'use strict';
// The household's activity figures shown on the home: all messages, those
// sent today (UTC), conversations, active people and shared media.
const MEDIA_TYPES = new Set(['image', 'video', 'audio', 'voice', 'file', 'document']);

function register(ctx) {
  const { api, state } = ctx;

  api.get('/stats/app', (_req, res) => {
    const today = new Date().toISOString().slice(0, 10);
    let totalMessages = 0;
    let messagesToday = 0;
    let mediaShared = 0;
    for (const list of state.messages.values()) {
      for (const m of list) {
        if (m.deleted) continue;
        totalMessages += 1;
        if (String(m.createdAt || '').slice(0, 10) === today) messagesToday += 1;
        if (MEDIA_TYPES.has(m.type)) mediaShared += 1;
      }
    }
    const activeUsers = [...state.users.values()].filter((u) => u.isActive !== false && !u.isBot).length;
    res.json({ totalMessages, messagesToday, conversations: state.conversations.size, activeUsers, mediaShared });
  });
}

module.exports = { register };
