'use strict';
// Feedback tickets (bug reports and feature requests) that every user of the
// server sees, and the administrators' view of the crash reports.
//
//   GET    /api/feedback                 {tickets: [...]}, newest first
//   GET    /api/feedback/:id             {ticket}
//   POST   /api/feedback                 {kind, body, media?} -> {ticket}
//   POST   /api/feedback/from-debug      {entries: [...]} -> {ticket} (a bug)
//   PATCH  /api/feedback/:id/resolve     {buildVersion?} founder only
//   PATCH  /api/feedback/:id/reopen      founder only
//   DELETE /api/feedback/:id             founder only
//   GET    /api/crash-reports?limit=N    administrators only
//   DELETE /api/crash-reports[/:id]      administrators only
//
// Every change is told to every connected user as "feedback:changed"
// ({ticket} or {deleted: true, ticketId}). Whether a creator hears of its own
// ticket before or after the POST answer is a test control.
const { badRequest, forbidden, notFound, isPlainObject, requireString, optionalString } = require('../http_errors');

// Long enough that the other message of the pair has landed on loopback.
const ORDER_GAP_MS = 150;

function register(ctx) {
  const { api, state, sockets } = ctx;
  state.feedbackTickets = new Map();
  let nextTicket = 1;
  let eventOrder = 'after'; // the creator's "feedback:changed" vs the POST answer
  let fromDebugUploads = [];
  state.resetHooks.push(() => {
    state.feedbackTickets.clear();
    nextTicket = 1;
    eventOrder = 'after';
    fromDebugUploads = [];
  });

  const userOf = (req) => state.users.get(req.user.id);
  const founderOnly = (req) => {
    const user = userOf(req);
    if (!user || !user.isFounder) throw forbidden('Only the founder may change tickets');
  };
  const adminOnly = (req) => {
    const user = userOf(req);
    if (!user || user.role !== 'admin') throw forbidden('Administrators only');
  };
  const ticketOf = (req) => {
    const ticket = state.feedbackTickets.get(req.params.id);
    if (!ticket) throw notFound('No such ticket');
    return ticket;
  };
  const tellEveryone = (payload) => sockets.emitTo(null, 'feedback:changed', payload);
  const sorted = () => [...state.feedbackTickets.values()].sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));

  function newTicket(req, kind, body, media) {
    const user = userOf(req);
    const now = new Date().toISOString();
    const ticket = {
      id: `fb-${nextTicket++}`,
      userId: req.user.id,
      authorName: user ? user.displayName : null,
      kind,
      body,
      summary: null,
      media: media || null,
      status: 'open',
      resolvedAt: null,
      resolvedBuildVersion: null,
      createdAt: now,
      updatedAt: now,
    };
    state.feedbackTickets.set(ticket.id, ticket);
    return ticket;
  }

  // Answers a new ticket and tells everybody, in the order the control asks.
  function answerCreated(res, ticket) {
    if (eventOrder === 'before') {
      tellEveryone({ ticket });
      setTimeout(() => res.json({ ticket }), ORDER_GAP_MS);
    } else {
      res.json({ ticket });
      setTimeout(() => tellEveryone({ ticket }), ORDER_GAP_MS);
    }
  }

  function mediaOf(value) {
    if (value === undefined || value === null) return null;
    if (!isPlainObject(value) || typeof value.url !== 'string' || value.url === '') throw badRequest('"media" needs a "url"');
    const media = { url: value.url };
    for (const key of ['thumbUrl', 'mimeType', 'name']) {
      if (value[key] === undefined) continue;
      if (typeof value[key] !== 'string') throw badRequest(`"media.${key}" must be a string`);
      media[key] = value[key];
    }
    return media;
  }

  api.get('/feedback', (_req, res) => res.json({ tickets: sorted() }));

  api.get('/feedback/:id', (req, res) => res.json({ ticket: ticketOf(req) }));

  api.post('/feedback', (req, res) => {
    const b = req.body || {};
    const kind = requireString(b, 'kind');
    if (kind !== 'bug' && kind !== 'feature') throw badRequest('"kind" must be "bug" or "feature"');
    const body = requireString(b, 'body', { trim: true });
    answerCreated(res, newTicket(req, kind, body, mediaOf(b.media)));
  });

  api.post('/feedback/from-debug', (req, res) => {
    const b = req.body || {};
    if (!Array.isArray(b.entries) || b.entries.length === 0) throw badRequest('"entries" must be a non-empty array');
    for (const e of b.entries) {
      if (!isPlainObject(e) || typeof e.message !== 'string') throw badRequest('Every entry needs a "message"');
    }
    fromDebugUploads.push({ userId: req.user.id, entries: b.entries });
    const lines = b.entries.map((e) => `[${typeof e.source === 'string' ? e.source : 'unknown'}] ${e.message}`);
    const body = b.entries.length === 1 ? lines[0] : `${b.entries.length} issues:\n${lines.join('\n')}`;
    answerCreated(res, newTicket(req, 'bug', body, null));
  });

  api.patch('/feedback/:id/resolve', (req, res) => {
    founderOnly(req);
    const ticket = ticketOf(req);
    const version = optionalString(req.body || {}, 'buildVersion');
    const now = new Date().toISOString();
    Object.assign(ticket, { status: 'resolved', resolvedAt: now, resolvedBuildVersion: version || null, updatedAt: now });
    res.json({ ticket });
    tellEveryone({ ticket });
  });

  api.patch('/feedback/:id/reopen', (req, res) => {
    founderOnly(req);
    const ticket = ticketOf(req);
    Object.assign(ticket, { status: 'open', resolvedAt: null, resolvedBuildVersion: null, updatedAt: new Date().toISOString() });
    res.json({ ticket });
    tellEveryone({ ticket });
  });

  api.delete('/feedback/:id', (req, res) => {
    founderOnly(req);
    const ticket = ticketOf(req);
    state.feedbackTickets.delete(ticket.id);
    res.json({ ok: true });
    tellEveryone({ deleted: true, ticketId: ticket.id });
  });

  // The stored crash reports as administrators read them back.
  const reportJson = (r) => {
    const user = state.users.get(r.userId);
    const telemetry = isPlainObject(r.telemetry) ? r.telemetry : {};
    const text = (v) => (typeof v === 'string' ? v : undefined);
    return {
      id: r.id,
      fingerprint: r.entryId,
      userId: r.userId,
      userName: user ? user.displayName : undefined,
      source: text(r.source),
      message: r.message,
      stack: text(r.stack) || '',
      count: r.count,
      firstAt: text(r.firstAt),
      lastAt: text(r.lastAt),
      appVersion: text(telemetry.appVersion),
      platform: text(telemetry.platform),
      deviceLabel: text(telemetry.deviceLabel),
      clientLabel: text(telemetry.clientLabel),
      route: text(telemetry.route),
      context: isPlainObject(r.context) ? r.context : {},
      telemetry,
    };
  };

  api.get('/crash-reports', (req, res) => {
    adminOnly(req);
    const limit = Math.max(1, Math.min(1000, parseInt(req.query.limit, 10) || 100));
    const reports = [...state.crashReports.values()]
      .sort((a, b) => (String(a.lastAt) < String(b.lastAt) ? 1 : -1))
      .slice(0, limit)
      .map(reportJson);
    res.json({ reports });
  });

  api.delete('/crash-reports', (req, res) => {
    adminOnly(req);
    const removed = state.crashReports.size;
    state.crashReports.clear();
    res.json({ ok: true, removed });
  });

  api.delete('/crash-reports/:id', (req, res) => {
    adminOnly(req);
    if (!state.crashReports.delete(req.params.id)) throw notFound('No such crash report');
    res.json({ ok: true });
  });

  if (!ctx.controls) return;
  // {order: "before" | "after"}: whether the creator's own "feedback:changed"
  // reaches it before or after the POST answer.
  ctx.testRouter.post('/feedback-event-order', (req, res) => {
    const order = (req.body || {}).order;
    if (order !== 'before' && order !== 'after') throw badRequest('"order" must be "before" or "after"');
    eventOrder = order;
    res.json({ ok: true });
  });
  // The tickets as stored and the entries every from-debug upload carried.
  const feedbackLog = (_req, res) => res.json({ tickets: sorted(), fromDebug: fromDebugUploads });
  ctx.testRouter.get('/feedback', feedbackLog);
  ctx.testRouter.post('/feedback', feedbackLog);
  // {reports: [{userId, entryId, message, ...}]}: stored as if uploaded.
  ctx.testRouter.post('/seed-crash-reports', (req, res) => {
    const b = req.body || {};
    if (!Array.isArray(b.reports)) throw badRequest('"reports" must be an array');
    for (const r of b.reports) {
      if (!isPlainObject(r) || typeof r.userId !== 'string' || typeof r.entryId !== 'string') throw badRequest('a report needs "userId" and "entryId"');
      const id = `${r.userId}:${r.entryId}`;
      state.crashReports.set(id, { count: 1, message: '', ...r, id });
    }
    res.json({ ok: true, stored: b.reports.length });
  });
}

module.exports = { register };
