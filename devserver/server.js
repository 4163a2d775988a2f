'use strict';
// Quillo dev server: the product server's REST API under "/api/" and its
// realtime events over Socket.IO, with in-memory state seeded with a demo
// household. Binds 127.0.0.1 only.
//
//   node devserver/server.js [--port N] [--origin2-port N] [--test-mode]
//                            [--access-ttl SECONDS] [--empty] [--exit-with-stdin]
//                            [--keep-sessions FILE] [--keep-data DIR]
//
// Prints one line when both listeners are up:
//   QUILLO_DEVSERVER_READY {"port":<n>,"origin2Port":<m>}
//
// Features live in lib/features/*.js; each exports register(ctx) and is loaded
// in file-name order. See lib/features/README.md.
const fs = require('fs');
const http = require('http');
const path = require('path');
const express = require('express');

const { State } = require('./lib/state');
const { hashPassword } = require('./lib/passwords');
const { errorHandler } = require('./lib/http_errors');
const auth = require('./lib/auth');
const testControls = require('./lib/test_controls');
const { Sockets } = require('./lib/socket');
const { createOrigin2 } = require('./lib/origin2');
const { DEMO_PASSWORD } = require('./lib/state');

const HOST = '127.0.0.1';

function parseArgs(argv) {
  const opts = { port: 4455, origin2Port: 0, testMode: false, accessTtlSeconds: 900, empty: false, exitWithStdin: false };
  const intArg = (i, name) => {
    const v = Number(argv[i + 1]);
    if (!Number.isInteger(v) || v < 0 || v > 65535 * 1000) throw new Error(`${name} needs a whole number`);
    return v;
  };
  for (let i = 0; i < argv.length; i++) {
    switch (argv[i]) {
      case '--port': opts.port = intArg(i, '--port'); i++; break;
      case '--origin2-port': opts.origin2Port = intArg(i, '--origin2-port'); i++; break;
      case '--access-ttl': opts.accessTtlSeconds = intArg(i, '--access-ttl'); i++; break;
      case '--test-mode': opts.testMode = true; break;
      case '--empty': opts.empty = true; break;
      case '--exit-with-stdin': opts.exitWithStdin = true; break;
      case '--keep-sessions': opts.keepSessions = argv[i + 1]; i++; break;
      case '--keep-data': opts.keepData = argv[i + 1]; i++; break;
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  return opts;
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function loadFeatures(ctx) {
  const dir = path.join(__dirname, 'lib', 'features');
  const files = fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => f.endsWith('.js')).sort() : [];
  for (const f of files) {
    const mod = require(path.join(dir, f));
    if (typeof mod.register !== 'function') throw new Error(`feature ${f} exports no register(ctx)`);
    mod.register(ctx);
  }
}

async function start(options = {}) {
  const opts = { port: 0, origin2Port: 0, testMode: false, accessTtlSeconds: 900, empty: false, ...options };
  const demoPasswordHash = await hashPassword(DEMO_PASSWORD);
  const state = new State({ accessTtlMs: opts.accessTtlSeconds * 1000, demoPasswordHash });

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  const server = http.createServer(app);

  const ctx = {
    app,
    server,
    state,
    options: opts,
    controls: opts.testMode ? new testControls.Controls() : null,
    origin2: createOrigin2(),
    // GET paths that also accept the access token as "?token=" (media loaders).
    queryTokenPrefixes: ['/api/media/', '/api/files/'],
    publicApi: express.Router(), // mounted at /api before the bearer check
    api: express.Router(), // mounted at /api behind the bearer check
    beforeTellingHooks: [], // run before a socket ack or server event leaves
  };
  const persist = require('./lib/persist');
  const persistence = opts.keepSessions ? persist.attachPersistence(ctx, opts.keepSessions) : null;
  const chatPersistence = opts.keepData ? persist.attachChatPersistence(ctx, opts.keepData) : null;
  ctx.sockets = new Sockets(ctx, server);
  ctx.requireAuth = auth.makeRequireAuth(ctx);
  ctx.revokeSession = (sessionId) => {
    state.revokeSession(sessionId);
    ctx.sockets.disconnectSession(sessionId);
  };

  state.resetHooks.push(() => {
    if (ctx.controls) {
      ctx.controls.clear();
      ctx.controls.clearLogs();
    }
    ctx.origin2.requests.length = 0;
    ctx.sockets.dropAll();
  });

  if (ctx.controls) app.use(testControls.makeRequestMiddleware(ctx));
  app.use(express.json({ limit: '20mb' }));
  if (ctx.controls) app.use(testControls.recordBody);

  app.get('/api/health', (_req, res) => res.json({ ok: true, time: new Date().toISOString() }));
  auth.register(ctx);
  if (ctx.controls) testControls.register(ctx);
  app.use('/api', ctx.publicApi);
  app.use('/api', ctx.requireAuth, ctx.api);

  loadFeatures(ctx);

  app.use('/api', (_req, res) => res.status(404).json({ error: 'Not found' }));
  app.use(errorHandler);

  // Seed again now that the features have added their seed data.
  state.reset({ empty: opts.empty });
  // Then what survived the last run (the seed does not know about it).
  if (persistence) persistence.load();
  if (chatPersistence) chatPersistence.load();

  const port = await listen(server, opts.port);
  const origin2Server = http.createServer(ctx.origin2.app);
  const origin2Port = await listen(origin2Server, opts.origin2Port);
  ctx.port = port;
  ctx.origin2Port = origin2Port;

  const close = async () => {
    origin2Server.close();
    origin2Server.closeAllConnections();
    await ctx.sockets.close();
    server.closeAllConnections();
  };
  return { port, origin2Port, close, ctx };
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`devserver: ${e.message}\n`);
    process.exit(2);
  }
  const running = await start(opts);
  process.stdout.write(`QUILLO_DEVSERVER_READY ${JSON.stringify({ port: running.port, origin2Port: running.origin2Port })}\n`);
  if (opts.exitWithStdin) {
    // The test fixture holds our stdin; when it goes away, so do we.
    process.stdin.on('end', () => process.exit(0));
    process.stdin.on('error', () => process.exit(0));
    process.stdin.resume();
  }
  const quit = () => process.exit(0);
  process.on('SIGTERM', quit);
  process.on('SIGINT', quit);
}

if (require.main === module) {
  main().catch((e) => {
    process.stderr.write(`devserver: failed to start: ${e && e.stack}\n`);
    process.exit(1);
  });
}

module.exports = { start, parseArgs };
