'use strict';
// The server's own figures: its live status, the persona's token use, today's
// weather-provider calls, the persona's recent runs and the background jobs
// (the last two for administrators only). Tests replace any of them with
// "/api/test/server-figures" {status?, nivoraStats?, weatherUsage?,
// nivoraLogs?, backgroundJobs?}; a value of null makes that route answer 500.
const { badRequest, forbidden, HttpError, isPlainObject } = require('../http_errors');

function requireAdmin(req) {
  if (!req.user || req.user.role !== 'admin') throw forbidden('Only administrators can do that');
}

const dayText = (ms) => new Date(ms).toISOString().slice(0, 10);

function seedFigures(now) {
  const days = [];
  const burn = [12000, 48000, 30500, 0, 91000, 64000, 22750];
  for (let i = 6; i >= 0; i--) days.push({ day: dayText(now - i * 86400000), totalTokens: burn[6 - i] });
  const at = (minutesAgo) => new Date(now - minutesAgo * 60000).toISOString();
  return {
    status: 'live', // built on each request
    nivoraStats: {
      tokens: {
        today: { totalTokens: 22750, requests: 31 },
        total: { totalTokens: 1523400, requests: 2210 },
        last7Days: days,
      },
      balance: { totalBalance: '4.82', currency: 'USD' },
      model: 'deepseek-chat',
      liteModel: 'deepseek-lite',
    },
    weatherUsage: {
      totalCalls: 412,
      limit: 1000,
      perUserLimit: 200,
      nivoraLimit: 100,
      bySource: { 'u-anna': 180, nivora: 96, 'u-bence': 120, 'u-unknown-guest': 16 },
    },
    nivoraLogs: [
      {
        id: 'nl-1',
        at: at(4),
        conversationId: 'c-family',
        triggerMessageId: 'm-fam-3',
        triggerType: 'text',
        triggerPreview: 'Nivora, what is the weather tomorrow?',
        status: 'success',
        durationMs: 2345,
        toolRounds: 2,
        toolsUsed: ['weather', 'calendar'],
        rawAssistant: 'Tomorrow: sunny, 64°F. [tool:weather]',
        replySent: 'Tomorrow: sunny, 64°F.',
        concurrent: false,
        phases: [
          { at: at(4), label: 'received' },
          { at: at(4), label: 'tool', detail: 'weather' },
          { at: at(4), label: 'sent' },
        ],
      },
      {
        id: 'nl-2',
        at: at(30),
        conversationId: 'c-family',
        triggerMessageId: 'm-fam-2',
        triggerType: 'mention',
        triggerPreview: 'Works for me.',
        status: 'skipped',
        concurrent: true,
        phases: [],
      },
      {
        id: 'nl-3',
        at: at(90),
        conversationId: 'c-anna-bence',
        triggerMessageId: 'm-ab-3',
        triggerPreview: 'See you tonight!',
        status: 'error',
        durationMs: 15000,
        error: 'Model timed out',
        phases: [{ at: at(90), label: 'received' }],
      },
    ],
    backgroundJobs: [
      {
        jobKey: 'daily-digest',
        displayName: 'Daily digest',
        category: 'cron',
        schedule: 'Every day at 07:00',
        lastRun: { id: 'r-1', startedAt: at(300), status: 'success', summary: 'Sent 3 digests', finishedAt: at(299) },
        recentRuns: [
          { id: 'r-1', startedAt: at(300), status: 'success', summary: 'Sent 3 digests' },
          { id: 'r-0', startedAt: at(1740), status: 'partial', summary: 'Sent 2 of 3 digests' },
        ],
      },
      {
        jobKey: 'presence-sweeper',
        displayName: 'Presence sweeper',
        category: 'scheduler',
        schedule: 'Every 5 minutes',
        lastRun: { id: 'r-2', startedAt: at(3), status: 'running' },
        recentRuns: [{ id: 'r-2', startedAt: at(3), status: 'running' }],
      },
      {
        jobKey: null,
        displayName: 'Walk distance write',
        category: 'nivora',
        recentRuns: [],
      },
    ],
  };
}

function liveStatus() {
  const seconds = Math.floor(process.uptime());
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return {
    ok: true,
    uptimeHuman: h > 0 ? `${h}h ${m}m` : `${m}m ${seconds % 60}s`,
    db: 'connected',
    memory: { heapUsedMb: Math.round(process.memoryUsage().heapUsed / 1048576) },
    nodeVersion: process.version,
    platform: process.platform,
    version: '2.4.0',
  };
}

function register(ctx) {
  const { api, state } = ctx;
  state.seeders.push((s) => {
    s.figures = seedFigures(Date.now());
  });

  // A figure replaced by null stands for a server that cannot tell it.
  const figure = (key) => {
    const v = state.figures[key];
    if (v === null) throw new HttpError(500, 'That figure is unavailable');
    return v;
  };

  api.get('/status', (_req, res) => {
    res.json(state.figures.status === 'live' ? liveStatus() : figure('status'));
  });
  api.get('/nivora/stats', (_req, res) => res.json(figure('nivoraStats')));
  api.get('/weather/usage', (_req, res) => res.json(figure('weatherUsage')));

  api.get('/nivora/debug/logs', (req, res) => {
    requireAdmin(req);
    const limit = Math.max(1, Math.min(200, Number.parseInt(req.query.limit, 10) || 50));
    res.json({ logs: figure('nivoraLogs').slice(0, limit) });
  });
  api.delete('/nivora/debug/logs', (req, res) => {
    requireAdmin(req);
    state.figures.nivoraLogs = [];
    res.json({ ok: true });
  });

  api.get('/admin/background-jobs', (req, res) => {
    requireAdmin(req);
    res.json({ jobs: figure('backgroundJobs') });
  });

  if (ctx.controls) {
    ctx.testRouter.post('/server-figures', (req, res) => {
      const b = req.body;
      if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
      for (const key of ['status', 'nivoraStats', 'weatherUsage', 'nivoraLogs', 'backgroundJobs']) {
        if (key in b) state.figures[key] = b[key];
      }
      // "status": "live" brings back the figures of this very process.
      res.json({ ok: true });
    });
  }
}

module.exports = { register };
