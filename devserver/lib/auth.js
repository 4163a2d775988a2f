'use strict';
// Sign-in, first-administrator registration, rotating refresh tokens, the
// signed-in user, sign-out and device sessions, all under "/api/auth/"; and the
// bearer check every other route sits behind.
const express = require('express');
const { hashPassword, verifyPassword } = require('./passwords');
const { badRequest, unauthorized, forbidden, notFound, requireString, optionalString } = require('./http_errors');

const MIN_PASSWORD_LENGTH = 8;

function bearerOf(req) {
  const h = req.get('authorization');
  if (!h) return null;
  const m = /^Bearer\s+(.+)$/i.exec(h);
  return m ? m[1].trim() : null;
}

function deviceOf(body) {
  return {
    platform: optionalString(body, 'platform', 'unknown'),
    deviceLabel: optionalString(body, 'deviceLabel', 'Unknown device'),
    clientLabel: optionalString(body, 'clientLabel', null),
  };
}

// Looks up the bearer token; on success sets req.user and req.session.
// Media paths may carry the token as "?token=" instead, for image loaders
// that cannot set headers.
function makeRequireAuth(ctx) {
  return function requireAuth(req, _res, next) {
    const { state } = ctx;
    let token = bearerOf(req);
    if (!token && req.method === 'GET' && typeof req.query.token === 'string' && ctx.queryTokenPrefixes.some((p) => req.path.startsWith(p))) {
      token = req.query.token;
    }
    const check = state.tokens.checkAccess(token);
    if (check.status === 'missing') return next(unauthorized('Missing token'));
    if (check.status === 'expired') return next(unauthorized('Token expired'));
    if (check.status !== 'ok') return next(unauthorized('Invalid token'));
    const user = state.users.get(check.userId);
    const session = state.sessions.get(check.sessionId);
    if (!user || !session) return next(unauthorized('Invalid token'));
    if (!user.isActive) return next(forbidden('Account is deactivated'));
    session.lastSeenAt = new Date().toISOString();
    req.user = user;
    req.authSession = session;
    next();
  };
}

function authAnswer(state, user, device) {
  const session = state.createSession(user.id, device);
  if (device.clientLabel) user.lastClientLabel = device.clientLabel;
  const { accessToken, refreshToken } = state.tokens.issue(user.id, session.id);
  return { user: state.userJson(user), accessToken, refreshToken, sessionId: session.id };
}

function sessionJson(session, currentId) {
  return {
    id: session.id,
    deviceLabel: session.deviceLabel,
    platform: session.platform,
    clientLabel: session.clientLabel,
    createdAt: session.createdAt,
    lastSeenAt: session.lastSeenAt,
    current: session.id === currentId,
  };
}

function register(ctx) {
  const { app, state } = ctx;
  const router = express.Router();
  const requireAuth = ctx.requireAuth;

  router.get('/status', (_req, res) => {
    res.json({ needsSetup: state.users.size === 0 });
  });

  router.post('/login', async (req, res) => {
    const email = requireString(req.body, 'email');
    const password = requireString(req.body, 'password');
    const device = deviceOf(req.body);
    const user = state.findUserByEmail(email);
    const ok = await verifyPassword(password, user ? user.passwordHash : null);
    if (!user || !ok) throw unauthorized('Invalid email or password');
    if (!user.isActive) throw forbidden('Account is deactivated');
    res.json(authAnswer(state, user, device));
  });

  // Only a server without any account accepts a registration: that first
  // account becomes the founding administrator.
  router.post('/register', async (req, res) => {
    const email = requireString(req.body, 'email', { trim: true });
    const password = requireString(req.body, 'password');
    const displayName = requireString(req.body, 'displayName', { trim: true });
    const device = deviceOf(req.body);
    if (state.users.size > 0) throw forbidden('This server already has an administrator');
    if (!/^[^\s@]+@[^\s@]+$/.test(email)) throw badRequest('Enter a valid email address');
    if (password.length < MIN_PASSWORD_LENGTH) throw badRequest(`Password must be at least ${MIN_PASSWORD_LENGTH} characters`);
    const passwordHash = await hashPassword(password);
    // Two registrations racing on an empty server: only the first wins.
    if (state.users.size > 0) throw forbidden('This server already has an administrator');
    const user = state.addUser({ email, displayName, role: 'admin', isFounder: true, passwordHash });
    res.json(authAnswer(state, user, device));
  });

  // Rotating refresh: the presented refresh token is spent; a new pair is issued.
  router.post('/refresh', (req, res) => {
    const presented = requireString(req.body, 'refreshToken');
    const device = deviceOf(req.body);
    const sessionId = state.tokens.consumeRefresh(presented);
    const session = sessionId ? state.sessions.get(sessionId) : null;
    if (!session) throw unauthorized('Invalid refresh token');
    const user = state.users.get(session.userId);
    if (!user) throw unauthorized('Invalid refresh token');
    if (!user.isActive) throw forbidden('Account is deactivated');
    session.lastSeenAt = new Date().toISOString();
    if (req.body.deviceLabel !== undefined) session.deviceLabel = device.deviceLabel;
    if (req.body.platform !== undefined) session.platform = device.platform;
    if (device.clientLabel) session.clientLabel = device.clientLabel;
    const { accessToken, refreshToken } = state.tokens.issue(user.id, session.id);
    res.json({ accessToken, refreshToken, sessionId: session.id });
  });

  router.get('/me', requireAuth, (req, res) => {
    res.json({ user: state.userJson(req.user) });
  });

  router.post('/logout', requireAuth, (req, res) => {
    ctx.revokeSession(req.authSession.id);
    res.json({ ok: true });
  });

  router.get('/sessions', requireAuth, (req, res) => {
    const list = [...state.sessions.values()]
      .filter((s) => s.userId === req.user.id)
      .sort((a, b) => (a.lastSeenAt < b.lastSeenAt ? 1 : -1))
      .map((s) => sessionJson(s, req.authSession.id));
    res.json({ sessions: list });
  });

  router.delete('/sessions/:id', requireAuth, (req, res) => {
    const s = state.sessions.get(req.params.id);
    if (!s || s.userId !== req.user.id) throw notFound('Session not found');
    ctx.revokeSession(s.id);
    res.json({ ok: true });
  });

  router.delete('/sessions', requireAuth, (req, res) => {
    const exceptCurrent = req.query.exceptCurrent === 'true';
    let count = 0;
    for (const s of [...state.sessions.values()]) {
      if (s.userId !== req.user.id) continue;
      if (exceptCurrent && s.id === req.authSession.id) continue;
      ctx.revokeSession(s.id);
      count += 1;
    }
    res.json({ ok: true, revoked: count });
  });

  app.use('/api/auth', router);
}

module.exports = { register, makeRequireAuth, bearerOf };
