'use strict';
// Short-lived signed media URLs: POST /api/media/sign {"path"} answers
// {"url": "<path>?exp=<unix seconds>&sig=<hmac>"}. ctx.verifySignedMediaUrl
// lets the media routes accept such a URL instead of a bearer token.
const crypto = require('crypto');
const { badRequest } = require('../http_errors');

const TTL_SECONDS = 300;

function register(ctx) {
  const { api } = ctx;
  const key = crypto.randomBytes(32);
  const sign = (path, exp) => crypto.createHmac('sha256', key).update(`${path}\n${exp}`).digest('base64url');

  api.post('/media/sign', (req, res) => {
    const b = req.body || {};
    if (typeof b.path !== 'string' || !b.path) throw badRequest('"path" must be a non-empty string');
    let path = b.path;
    // Absolute URLs of this server are signed by their path.
    if (/^https?:\/\//.test(path)) path = new URL(path).pathname;
    if (!path.startsWith('/api/')) throw badRequest('Only paths of this server can be signed');
    path = path.split('?')[0];
    const exp = Math.floor(Date.now() / 1000) + TTL_SECONDS;
    res.json({ url: `${path}?exp=${exp}&sig=${sign(path, exp)}`, expiresAt: new Date(exp * 1000).toISOString() });
  });

  ctx.verifySignedMediaUrl = (req) => {
    const exp = Number(req.query.exp);
    const sig = typeof req.query.sig === 'string' ? req.query.sig : '';
    if (!Number.isInteger(exp) || exp * 1000 < Date.now() || !sig) return false;
    const expected = Buffer.from(sign(req.path, exp));
    const given = Buffer.from(sig);
    return expected.length === given.length && crypto.timingSafeEqual(expected, given);
  };
}

module.exports = { register };
