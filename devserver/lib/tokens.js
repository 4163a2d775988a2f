'use strict';
// Opaque bearer tokens. Only SHA-256 digests are kept, so the token values
// themselves exist only in the answers handed to clients.
const crypto = require('crypto');

const digest = (token) => crypto.createHash('sha256').update(String(token)).digest('hex');
const randomToken = (prefix) => `${prefix}_${crypto.randomBytes(32).toString('base64url')}`;

class TokenStore {
  constructor({ accessTtlMs }) {
    this.accessTtlMs = accessTtlMs;
    this.access = new Map(); // digest -> {userId, sessionId, expiresAt}
    this.refresh = new Map(); // digest -> {sessionId, used}
  }

  clear() {
    this.access.clear();
    this.refresh.clear();
  }

  issue(userId, sessionId) {
    const accessToken = randomToken('qa');
    const refreshToken = randomToken('qr');
    this.access.set(digest(accessToken), {
      userId,
      sessionId,
      expiresAt: Date.now() + this.accessTtlMs,
    });
    this.refresh.set(digest(refreshToken), { sessionId, used: false });
    return { accessToken, refreshToken };
  }

  // {status: "ok", userId, sessionId} | {status: "expired"} | {status: "unknown"}
  checkAccess(token) {
    if (typeof token !== 'string' || token.length === 0) return { status: 'missing' };
    const rec = this.access.get(digest(token));
    if (!rec) return { status: 'unknown' };
    if (Date.now() >= rec.expiresAt) return { status: 'expired' };
    return { status: 'ok', userId: rec.userId, sessionId: rec.sessionId };
  }

  // Rotates a refresh token: the presented one is spent whatever happens next.
  // Returns the session id it belonged to, or null when it is unknown or spent.
  consumeRefresh(token) {
    if (typeof token !== 'string' || token.length === 0) return null;
    const rec = this.refresh.get(digest(token));
    if (!rec || rec.used) return null;
    rec.used = true;
    return rec.sessionId;
  }

  expireAllAccess() {
    const past = Date.now() - 1;
    for (const rec of this.access.values()) rec.expiresAt = Math.min(rec.expiresAt, past);
  }

  revokeSession(sessionId) {
    for (const [k, rec] of this.access) if (rec.sessionId === sessionId) this.access.delete(k);
    for (const [k, rec] of this.refresh) if (rec.sessionId === sessionId) this.refresh.delete(k);
  }
}

module.exports = { TokenStore };
