'use strict';
// Every failed answer of the server is a JSON object {"error": "<reason>"}; the
// client shows the reason to the user, so it is worded for people.

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

const badRequest = (msg) => new HttpError(400, msg);
const unauthorized = (msg) => new HttpError(401, msg);
const forbidden = (msg) => new HttpError(403, msg);
const notFound = (msg) => new HttpError(404, msg || 'Not found');
const conflict = (msg) => new HttpError(409, msg);

// Small type checks for request bodies. They throw a 400 with a readable reason.
function requireString(body, key, { trim = false, allowEmpty = false } = {}) {
  const v = body ? body[key] : undefined;
  if (typeof v !== 'string') throw badRequest(`"${key}" must be a string`);
  const out = trim ? v.trim() : v;
  if (!allowEmpty && out.length === 0) throw badRequest(`"${key}" must not be empty`);
  return out;
}

function optionalString(body, key, fallback = null) {
  const v = body ? body[key] : undefined;
  if (v === undefined || v === null) return fallback;
  if (typeof v !== 'string') throw badRequest(`"${key}" must be a string`);
  return v;
}

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// Express error handler: turns HttpError and body-parser failures into the JSON shape.
function errorHandler(err, req, res, _next) {
  if (res.headersSent) return;
  if (err instanceof HttpError) {
    res.status(err.status).json({ error: err.message });
    return;
  }
  if (err && err.type === 'entity.parse.failed') {
    res.status(400).json({ error: 'Invalid JSON body' });
    return;
  }
  if (err && err.type === 'entity.too.large') {
    res.status(413).json({ error: 'Request body too large' });
    return;
  }
  process.stderr.write(`devserver: ${req.method} ${req.path} failed: ${err && err.stack}\n`);
  res.status(500).json({ error: 'Internal server error' });
}

module.exports = {
  HttpError,
  badRequest,
  unauthorized,
  forbidden,
  notFound,
  conflict,
  requireString,
  optionalString,
  isPlainObject,
  errorHandler,
};
