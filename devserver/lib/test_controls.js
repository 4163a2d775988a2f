'use strict';
// Test-only controls under "/api/test/" (only with --test-mode): reset, fault
// injection for the next requests, token expiry, socket faults and the logs
// tests use to prove what reached the server.
const express = require('express');
const http = require('http');
const { badRequest, isPlainObject } = require('./http_errors');

const TEST_PREFIX = '/api/test/';

class Controls {
  constructor() {
    this.clear();
    this.requests = [];
    this.socketEvents = [];
    this.handshakes = [];
  }

  clear() {
    this.failRules = [];
    this.delayRules = [];
    this.refuseHandshakes = { count: 0, message: null };
    this.withheldAcks = []; // {event, count}
    this.ackOverrides = []; // {event, args, count}
  }

  clearLogs() {
    this.requests = [];
    this.socketEvents = [];
    this.handshakes = [];
  }

  // Takes one use of the first rule that matches the request, or null.
  static take(rules, method, path) {
    const i = rules.findIndex((r) => ruleMatches(r, method, path));
    if (i < 0) return null;
    const rule = rules[i];
    // "skip": that many matching requests pass before the rule applies.
    if (rule.skip > 0) {
      rule.skip -= 1;
      return null;
    }
    rule.count -= 1;
    if (rule.count <= 0) rules.splice(i, 1);
    return rule;
  }

  takeWithheldAck(event) {
    return Controls.take(this.withheldAcks, null, event) !== null;
  }

  takeAckOverride(event) {
    return Controls.take(this.ackOverrides, null, event);
  }

  takeHandshakeRefusal() {
    if (this.refuseHandshakes.count <= 0) return null;
    this.refuseHandshakes.count -= 1;
    return this.refuseHandshakes.message || 'Handshake refused';
  }
}

// "path" matches the request path exactly, or as a prefix when it ends in "*";
// no path matches everything. For socket rules the "path" is the event name.
function ruleMatches(rule, method, path) {
  if (rule.method && method && rule.method !== method) return false;
  if (rule.path === null || rule.path === undefined) return true;
  if (rule.path.endsWith('*')) return path.startsWith(rule.path.slice(0, -1));
  return rule.path === path;
}

function countOf(body) {
  if (body.count === undefined || body.count === null) return 1;
  if (!Number.isInteger(body.count) || body.count < 1) throw badRequest('"count" must be a positive integer');
  return body.count;
}

function pathOf(body, key = 'path') {
  const v = body[key];
  if (v === undefined || v === null) return null;
  if (typeof v !== 'string') throw badRequest(`"${key}" must be a string`);
  return v;
}

function methodOf(body) {
  if (body.method === undefined || body.method === null) return null;
  if (typeof body.method !== 'string') throw badRequest('"method" must be a string');
  return body.method.toUpperCase();
}

// First middleware of the app: records every request outside the controls,
// then applies delay and failure rules.
function makeRequestMiddleware(ctx) {
  const { controls } = ctx;
  return async function faults(req, res, next) {
    if (req.path.startsWith(TEST_PREFIX)) return next();
    const now = Date.now();
    controls.requests.push({
      method: req.method,
      path: req.path,
      query: req.url.includes('?') ? req.url.slice(req.url.indexOf('?') + 1) : null,
      authorization: req.get('authorization') ?? null,
      body: null, // filled in after the body parser
      time: new Date(now).toISOString(),
      timeMs: now,
      endMs: null, // set when the answer has gone out or the connection closed
    });
    req.logEntry = controls.requests[controls.requests.length - 1];
    const entry = req.logEntry;
    const ended = () => {
      if (entry.endMs === null) entry.endMs = Date.now();
    };
    res.on('finish', ended);
    res.on('close', ended);
    const delay = Controls.take(controls.delayRules, req.method, req.path);
    if (delay) await new Promise((r) => setTimeout(r, delay.ms));
    const fail = Controls.take(controls.failRules, req.method, req.path);
    if (!fail) return next();
    if (fail.close) {
      req.socket.destroy();
      return;
    }
    res.status(fail.status);
    if (fail.body === undefined) res.json({ error: http.STATUS_CODES[fail.status] || 'Error' });
    else if (typeof fail.body === 'string') res.type('text/plain').send(fail.body);
    else res.json(fail.body);
  };
}

function register(ctx) {
  const { app, state, controls, sockets } = ctx;
  const r = express.Router();

  r.post('/reset', (req, res) => {
    const empty = req.body && req.body.empty === true;
    const clockOffset = req.body && req.body.clockOffsetMs !== undefined ? req.body.clockOffsetMs : 0;
    if (!Number.isInteger(clockOffset)) throw badRequest('"clockOffsetMs" must be an integer');
    state.reset({ empty, clockOffset }); // reset hooks clear the controls, logs and sockets
    res.json({ ok: true, needsSetup: state.users.size === 0 });
  });

  r.post('/fail-next', (req, res) => {
    const b = req.body || {};
    const status = b.status === undefined ? 503 : b.status;
    if (!Number.isInteger(status) || status < 100 || status > 599) throw badRequest('"status" must be an HTTP status code');
    const skip = b.skip === undefined ? 0 : b.skip;
    if (!Number.isInteger(skip) || skip < 0) throw badRequest('"skip" must be a non-negative integer');
    controls.failRules.push({ path: pathOf(b), method: methodOf(b), status, body: b.body, close: b.close === true, count: countOf(b), skip });
    res.json({ ok: true });
  });

  r.post('/delay-next', (req, res) => {
    const b = req.body || {};
    if (!Number.isInteger(b.ms) || b.ms < 0) throw badRequest('"ms" must be a non-negative integer');
    controls.delayRules.push({ path: pathOf(b), method: methodOf(b), ms: b.ms, count: countOf(b) });
    res.json({ ok: true });
  });

  r.post('/expire-tokens', (_req, res) => {
    state.tokens.expireAllAccess();
    res.json({ ok: true });
  });

  r.post('/drop-sockets', (_req, res) => {
    const dropped = sockets.dropAll();
    res.json({ ok: true, dropped });
  });

  r.post('/refuse-handshake', (req, res) => {
    const b = req.body || {};
    controls.refuseHandshakes = { count: countOf(b), message: pathOf(b, 'message') };
    res.json({ ok: true });
  });

  r.post('/withhold-ack', (req, res) => {
    const b = req.body || {};
    controls.withheldAcks.push({ path: pathOf(b, 'event'), count: countOf(b) });
    res.json({ ok: true });
  });

  r.post('/ack-next', (req, res) => {
    const b = req.body || {};
    let args;
    if (Array.isArray(b.args)) args = b.args;
    else if (b.ack !== undefined) args = [b.ack];
    else throw badRequest('"ack" or "args" is required');
    controls.ackOverrides.push({ path: pathOf(b, 'event'), args, count: countOf(b) });
    res.json({ ok: true });
  });

  r.post('/emit', (req, res) => {
    const b = req.body || {};
    if (typeof b.event !== 'string' || !b.event) throw badRequest('"event" must be a non-empty string');
    const userId = pathOf(b, 'userId');
    let args = [];
    if (Array.isArray(b.args)) args = b.args;
    else if (b.payload !== undefined) args = [b.payload];
    const reached = sockets.emitTo(userId, b.event, ...args);
    res.json({ ok: true, sockets: reached });
  });

  // Read-only controls answer GET as well as POST.
  const both = (path, handler) => {
    r.get(path, handler);
    r.post(path, handler);
  };
  both('/requests', (_req, res) => res.json({ requests: controls.requests }));
  // The most requests under a path prefix that were in the server at once
  // since the last reset or clear (a request counts from its arrival, delay
  // included, until its answer went out).
  both('/max-in-flight', (req, res) => {
    const prefix = typeof req.query.prefix === 'string' ? req.query.prefix : (req.body && req.body.prefix) || '';
    const edges = [];
    for (const e of controls.requests) {
      if (!e.path.startsWith(prefix)) continue;
      edges.push([e.timeMs, 1]);
      edges.push([e.endMs === null ? Infinity : e.endMs, -1]);
    }
    // Ends before starts at the same millisecond: touching is not overlapping.
    edges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    let current = 0;
    let max = 0;
    for (const [, step] of edges) {
      current += step;
      max = Math.max(max, current);
    }
    res.json({ prefix, max, count: edges.length / 2 });
  });
  r.post('/clear-requests', (_req, res) => {
    controls.requests = [];
    res.json({ ok: true });
  });
  both('/socket-events', (_req, res) => res.json({ events: controls.socketEvents, socketEvents: controls.socketEvents }));
  r.post('/clear-socket-events', (_req, res) => {
    controls.socketEvents = [];
    res.json({ ok: true });
  });
  both('/socket-handshakes', (_req, res) => res.json({ handshakes: controls.handshakes }));
  both('/sockets', (_req, res) => res.json({ sockets: sockets.list() }));

  both('/origin2-requests', (_req, res) => res.json({ requests: ctx.origin2.requests }));
  r.post('/clear-origin2-requests', (_req, res) => {
    ctx.origin2.requests.length = 0;
    res.json({ ok: true });
  });

  // The signed-in state of a user without going through the login form.
  r.post('/issue-token', (req, res) => {
    const b = req.body || {};
    const user = typeof b.email === 'string' ? state.findUserByEmail(b.email) : state.users.get(b.userId);
    if (!user) throw badRequest('Unknown user');
    const session = state.createSession(user.id, { platform: 'test', deviceLabel: 'Test', clientLabel: null });
    res.json({ user: state.userJson(user), ...state.tokens.issue(user.id, session.id), sessionId: session.id });
  });

  app.use('/api/test', r);
  // Features add their own controls here (they load after this).
  ctx.testRouter = r;
}

// Fills the body of the request's log entry once the JSON parser has run.
function recordBody(req, _res, next) {
  if (req.logEntry && req.body !== undefined) req.logEntry.body = req.body;
  next();
}

module.exports = { Controls, register, makeRequestMiddleware, recordBody, TEST_PREFIX };
