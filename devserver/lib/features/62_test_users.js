'use strict';
// Test control "add-user": one more person in the household (demo password),
// with no connections, for flows that need a stranger or a second
// administrator. "set-last-seen": when a person was last seen, for clients
// whose clock is not the server's. "set-user-avatar": a person's picture.
// "set-user-bot": whether a user is a bot (the assistant persona), so that a
// household without a persona can be tried.
const { badRequest, conflict, isPlainObject } = require('../http_errors');

function register(ctx) {
  const { state } = ctx;
  if (!ctx.controls) return;
  ctx.testRouter.post('/add-user', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.id !== 'string' || typeof b.email !== 'string' || typeof b.displayName !== 'string') {
      throw badRequest('"id", "email" and "displayName" must be strings');
    }
    if (b.role !== undefined && b.role !== 'user' && b.role !== 'admin') throw badRequest('"role" must be "user" or "admin"');
    if (state.users.has(b.id)) throw conflict('That user exists');
    const user = state.addUser({
      id: b.id,
      email: b.email,
      displayName: b.displayName,
      role: b.role || 'user',
      passwordHash: state.demoPasswordHash,
    });
    res.json({ user: state.userJson(user) });
  });
  ctx.testRouter.post('/set-last-seen', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string' || typeof b.at !== 'string' || Number.isNaN(Date.parse(b.at))) {
      throw badRequest('"userId" must be a string and "at" a date');
    }
    const user = state.users.get(b.userId);
    if (!user) throw badRequest('No such user');
    user.lastSeenAt = new Date(b.at).toISOString();
    res.json({ user: state.userJson(user) });
  });
  // A person's picture on the server (an uploaded file's url; empty removes it).
  ctx.testRouter.post('/set-user-bot', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string' || !state.users.has(b.userId)) throw badRequest('"userId" must name a user');
    if (typeof b.isBot !== 'boolean') throw badRequest('"isBot" must be a boolean');
    const user = state.users.get(b.userId);
    user.isBot = b.isBot;
    res.json({ user: state.userJson(user) });
  });
  ctx.testRouter.post('/set-user-avatar', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || typeof b.userId !== 'string' || typeof b.avatarUrl !== 'string') {
      throw badRequest('"userId" and "avatarUrl" must be strings');
    }
    const user = state.users.get(b.userId);
    if (!user) throw badRequest('No such user');
    user.avatarUrl = b.avatarUrl || null;
    res.json({ user: state.userJson(user) });
  });
}

module.exports = { register };
