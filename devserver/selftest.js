'use strict';
// Self-test of the realtime side, run by ctest as "devserver_selftest":
//   node --test devserver/selftest.js
// Starts the server in-process on free loopback ports and talks to it with
// the official socket.io client.
const test = require('node:test');
const assert = require('node:assert/strict');
const { io: connectClient } = require('socket.io-client');
const { start } = require('./server');

let srv;
let base;
const clients = [];

async function api(method, path, body, token) {
  const headers = {};
  if (body !== undefined) headers['content-type'] = 'application/json';
  if (token) headers.authorization = `Bearer ${token}`;
  const res = await fetch(`${base}${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    json = null;
  }
  return { status: res.status, json };
}

const control = async (action, body = {}) => (await api('POST', `/api/test/${action}`, body)).json;

async function login(email = 'anna@quillo.test') {
  const r = await api('POST', '/api/auth/login', { email, password: 'quillo-demo', platform: 'linux', deviceLabel: 'selftest', clientLabel: 'Quillo selftest' });
  assert.equal(r.status, 200);
  return r.json;
}

// Connects as the client does: websocket only, no reconnection, a new engine each time.
function connect(auth) {
  const socket = connectClient(base, { path: '/socket.io', transports: ['websocket'], reconnection: false, forceNew: true, auth });
  clients.push(socket);
  return socket;
}

function once(socket, event, ms = 5000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${event}" within ${ms} ms`)), ms);
    socket.once(event, (...args) => {
      clearTimeout(timer);
      resolve(args);
    });
  });
}

async function connected(auth) {
  const socket = connect(auth);
  await once(socket, 'connect');
  return socket;
}

// Resolves with the ack's arguments, or with null when none arrives in time.
function emitWithAck(socket, event, payload, ms = 1500) {
  return new Promise((resolve) => {
    socket.timeout(ms).emit(event, payload, (err, ...args) => resolve(err ? null : args));
  });
}

const settle = (ms = 150) => new Promise((r) => setTimeout(r, ms));

test.before(async () => {
  srv = await start({ port: 0, origin2Port: 0, testMode: true });
  base = `http://127.0.0.1:${srv.port}`;
});

test.afterEach(async () => {
  while (clients.length) clients.pop().close();
  await control('reset');
});

test.after(async () => {
  await srv.close();
});

test('handshake without a valid token is refused with a readable error', async () => {
  const cases = [
    [{}, 'Missing token'],
    [{ token: 'qa_made_up' }, 'Invalid token'],
  ];
  for (const [auth, message] of cases) {
    const [err] = await once(connect(auth), 'connect_error');
    assert.equal(err.message, message);
  }
  const { accessToken } = await login();
  await control('expire-tokens');
  const [err] = await once(connect({ token: accessToken }), 'connect_error');
  assert.equal(err.message, 'Token expired');
});

test('a valid handshake connects and the server records token and client label', async () => {
  const { accessToken, user } = await login();
  const socket = await connected({ token: accessToken, clientLabel: 'Quillo 1.6 on test' });
  assert.ok(socket.connected);
  const { handshakes } = await control('socket-handshakes');
  const last = handshakes[handshakes.length - 1];
  assert.equal(last.ok, true);
  assert.equal(last.userId, user.id);
  assert.equal(last.token, accessToken);
  assert.equal(last.clientLabel, 'Quillo 1.6 on test');
  const me = await api('GET', '/api/auth/me', undefined, accessToken);
  assert.equal(me.json.user.online, true);
  assert.equal(me.json.user.lastClientLabel, 'Quillo 1.6 on test');
});

test('refuse-handshake refuses the next handshakes only', async () => {
  const { accessToken } = await login();
  await control('refuse-handshake', { count: 2 });
  for (let i = 0; i < 2; i++) {
    const [err] = await once(connect({ token: accessToken }), 'connect_error');
    assert.equal(err.message, 'Handshake refused');
  }
  await connected({ token: accessToken });
});

test('events are acknowledged with {ok: true} and recorded', async () => {
  const { accessToken, user } = await login();
  const socket = await connected({ token: accessToken });
  const ack = await emitWithAck(socket, 'selftest:join', { board: 'main' });
  assert.deepEqual(ack, [{ ok: true }]);
  socket.emit('presence:ping');
  await settle();
  const { events } = await control('socket-events');
  const join = events.find((e) => e.event === 'selftest:join');
  assert.deepEqual(join.payload, { board: 'main' });
  assert.equal(join.userId, user.id);
  assert.equal(join.withAck, true);
  const ping = events.find((e) => e.event === 'presence:ping');
  assert.equal(ping.payload, null);
  await control('clear-socket-events');
  assert.deepEqual((await control('socket-events')).events, []);
});

test('withhold-ack swallows the next ack of that event only', async () => {
  const { accessToken } = await login();
  const socket = await connected({ token: accessToken });
  const send = { conversationId: 'c-family', type: 'text', text: 'hi' };
  await control('withhold-ack', { event: 'message:send', count: 1 });
  assert.deepEqual(await emitWithAck(socket, 'typing', { conversationId: 'c-family', typing: true }), [{ ok: true }]);
  assert.equal(await emitWithAck(socket, 'message:send', send, 600), null);
  const [ack] = await emitWithAck(socket, 'message:send', send);
  assert.equal(ack.ok, true);
  const { events } = await control('socket-events');
  assert.equal(events.filter((e) => e.event === 'message:send').length, 2);
});

test('ack-next answers the next ack of that event with the given body', async () => {
  const { accessToken } = await login();
  const socket = await connected({ token: accessToken });
  await control('ack-next', { event: 'selftest:anything', ack: { error: 'Not allowed' } });
  assert.deepEqual(await emitWithAck(socket, 'selftest:anything', {}), [{ error: 'Not allowed' }]);
  await control('ack-next', { event: 'selftest:anything', ack: 'not an object' });
  assert.deepEqual(await emitWithAck(socket, 'selftest:anything', {}), ['not an object']);
  await control('ack-next', { event: 'selftest:anything', args: [{ ok: true }, 2] });
  assert.deepEqual(await emitWithAck(socket, 'selftest:anything', {}), [{ ok: true }, 2]);
  // Events nobody serves are acknowledged with {ok: true}.
  assert.deepEqual(await emitWithAck(socket, 'selftest:anything', {}), [{ ok: true }]);
  // An overridden send is answered without being processed.
  await control('ack-next', { event: 'message:send', ack: { error: 'Slow down' } });
  assert.deepEqual(await emitWithAck(socket, 'message:send', { conversationId: 'c-family', text: 'x' }), [{ error: 'Slow down' }]);
  const history = await api('GET', '/api/conversations/c-family/messages?limit=1', undefined, accessToken);
  assert.notEqual(history.json.messages[0].text, 'x');
});

test('emit reaches the sockets of one user, or everyone', async () => {
  const anna = await login('anna@quillo.test');
  const bence = await login('bence@quillo.test');
  const a = await connected({ token: anna.accessToken });
  const b = await connected({ token: bence.accessToken });
  const got = { a: [], b: [] };
  a.on('journal:changed', (...args) => got.a.push(args));
  b.on('journal:changed', (...args) => got.b.push(args));

  assert.equal((await control('emit', { event: 'journal:changed', payload: { id: 'j1' }, userId: anna.user.id })).sockets, 1);
  await control('emit', { event: 'journal:changed', payload: { id: 'j2' } });
  await control('emit', { event: 'journal:changed' });
  await control('emit', { event: 'journal:changed', args: [{ id: 'x' }, 2] });
  await settle();
  assert.deepEqual(got.a, [[{ id: 'j1' }], [{ id: 'j2' }], [], [{ id: 'x' }, 2]]);
  assert.deepEqual(got.b, [[{ id: 'j2' }], [], [{ id: 'x' }, 2]]);
});

test('drop-sockets disconnects every socket from the server side', async () => {
  const { accessToken } = await login();
  const a = await connected({ token: accessToken });
  const b = await connected({ token: accessToken });
  const reasons = [once(a, 'disconnect'), once(b, 'disconnect')];
  assert.equal((await control('drop-sockets')).dropped, 2);
  const [[ra], [rb]] = await Promise.all(reasons);
  assert.equal(ra, 'io server disconnect');
  assert.equal(rb, 'io server disconnect');
  assert.deepEqual((await control('sockets')).sockets, []);
});

test('presence goes online on connect and offline on the last disconnect', async () => {
  const anna = await login('anna@quillo.test');
  const bence = await login('bence@quillo.test');
  const b = await connected({ token: bence.accessToken });
  const online = once(b, 'presence:update');
  const a = await connected({ token: anna.accessToken });
  const [up] = await online;
  assert.equal(up.userId, anna.user.id);
  assert.equal(up.online, true);
  const offline = once(b, 'presence:update');
  a.close();
  const [down] = await offline;
  assert.equal(down.online, false);
  assert.ok(!Number.isNaN(Date.parse(down.lastSeenAt)));
});

test('typing reaches the other members of the conversation only', async () => {
  const anna = await login('anna@quillo.test');
  const bence = await login('bence@quillo.test');
  const csilla = await login('csilla@quillo.test');
  const a = await connected({ token: anna.accessToken });
  const b = await connected({ token: bence.accessToken });
  const c = await connected({ token: csilla.accessToken });
  const seen = [];
  c.on('typing', (p) => seen.push(p));
  const typing = once(b, 'typing');
  a.emit('typing', { conversationId: 'c-anna-bence', typing: true });
  const [p] = await typing;
  assert.deepEqual(p, { conversationId: 'c-anna-bence', userId: anna.user.id, typing: true });
  await settle();
  assert.deepEqual(seen, []);
});

test('signing out a device session drops its sockets', async () => {
  const { accessToken } = await login();
  const socket = await connected({ token: accessToken });
  const gone = once(socket, 'disconnect');
  assert.equal((await api('POST', '/api/auth/logout', undefined, accessToken)).status, 200);
  await gone;
  const [err] = await once(connect({ token: accessToken }), 'connect_error');
  assert.equal(err.message, 'Invalid token');
});

test('message:send is acknowledged with the server message and reaches the other members', async () => {
  const anna = await login('anna@quillo.test');
  const bence = await login('bence@quillo.test');
  const a = await connected({ token: anna.accessToken });
  const b = await connected({ token: bence.accessToken });
  const arrived = once(b, 'message:new');
  const [ack] = await emitWithAck(a, 'message:send', { conversationId: 'c-anna-bence', type: 'text', text: 'Hello there', replyToId: 'm-ab-2' });
  assert.equal(ack.ok, true);
  assert.equal(ack.message.text, 'Hello there');
  assert.equal(ack.message.senderId, anna.user.id);
  assert.equal(ack.message.replyTo.messageId, 'm-ab-2');
  assert.deepEqual(ack.message.deliveredTo.map((r) => r.userId), [bence.user.id]);
  const [event] = await arrived;
  assert.equal(event.message.id, ack.message.id);

  const history = await api('GET', '/api/conversations/c-anna-bence/messages?limit=1', undefined, bence.accessToken);
  assert.equal(history.json.messages[0].id, ack.message.id);
});

test('message:send refusals come back as {error}', async () => {
  const csilla = await login('csilla@quillo.test');
  const c = await connected({ token: csilla.accessToken });
  const cases = [
    [{ conversationId: 'c-anna-bence', text: 'let me in' }, 'You are not a member of this conversation'],
    [{ conversationId: 'c-family', type: 'text', text: '   ' }, 'A text message needs text'],
    [{ conversationId: 'c-family', type: 'image', media: { size: 1 } }, '"media" needs a "url"'],
    [{ conversationId: 'c-family', type: 'teleport', text: 'x' }, 'Unknown message type "teleport"'],
  ];
  for (const [payload, error] of cases) {
    assert.deepEqual(await emitWithAck(c, 'message:send', payload), [{ error }]);
  }
});

test('messages can also be sent over HTTP, edited, reacted to and read', async () => {
  const anna = await login('anna@quillo.test');
  const bence = await login('bence@quillo.test');
  const posted = await api('POST', '/api/conversations/c-family/messages', { type: 'text', text: 'Over HTTP' }, anna.accessToken);
  assert.equal(posted.status, 200);
  const id = posted.json.message.id;
  assert.equal((await api('POST', '/api/conversations/c-family/messages', { type: 'text', text: 'x' })).status, 401);

  const a = await connected({ token: anna.accessToken });
  const b = await connected({ token: bence.accessToken });
  assert.deepEqual(await emitWithAck(b, 'message:edit', { messageId: id, text: 'hijack' }), [{ error: 'You can only edit your own messages' }]);
  const [edited] = await emitWithAck(a, 'message:edit', { messageId: id, text: 'Over HTTP, edited' });
  assert.equal(edited.message.text, 'Over HTTP, edited');
  assert.ok(edited.message.editedAt);

  const reacted = once(a, 'message:reacted');
  const [r1] = await emitWithAck(b, 'message:react', { messageId: id, emoji: '🥳' });
  assert.deepEqual(r1.message.reactions.map((r) => [r.userId, r.emoji]), [[bence.user.id, '🥳']]);
  const [ev] = await reacted;
  assert.equal(ev.reactedBy, bence.user.id);
  const [r2] = await emitWithAck(b, 'message:react', { messageId: id, emoji: '🥳' });
  assert.deepEqual(r2.message.reactions, []);

  const receipt = once(a, 'receipt:read');
  assert.deepEqual(await emitWithAck(b, 'receipt:read', { conversationId: 'c-family' }), [{ ok: true }]);
  const [rr] = await receipt;
  assert.equal(rr.userId, bence.user.id);
  assert.equal(rr.untilMessageId, id);
  const list = await api('GET', '/api/conversations', undefined, bence.accessToken);
  assert.equal(list.json.conversations.find((c) => c.id === 'c-family').unreadCount, 0);

  const deleted = once(b, 'message:deleted');
  assert.deepEqual(await emitWithAck(a, 'message:delete', { messageId: id }), [{ ok: true }]);
  assert.deepEqual((await deleted)[0], { conversationId: 'c-family', messageId: id });
});

test('a withheld acknowledgement still delivers the message', async () => {
  const anna = await login('anna@quillo.test');
  const a = await connected({ token: anna.accessToken });
  await control('withhold-ack', { event: 'message:send' });
  assert.equal(await emitWithAck(a, 'message:send', { conversationId: 'c-family', text: 'lost ack' }, 500), null);
  const history = await api('GET', '/api/conversations/c-family/messages?limit=1', undefined, anna.accessToken);
  assert.equal(history.json.messages[0].text, 'lost ack');
});

test('media paths are signed for a short time', async () => {
  const { accessToken } = await login();
  const r = await api('POST', '/api/media/sign', { path: '/api/media/files/abc.jpg' }, accessToken);
  assert.equal(r.status, 200);
  const url = new URL(r.json.url, base);
  assert.equal(url.pathname, '/api/media/files/abc.jpg');
  const exp = Number(url.searchParams.get('exp'));
  assert.ok(exp * 1000 > Date.now() + 200000);
  assert.ok(url.searchParams.get('sig'));
  assert.equal((await api('POST', '/api/media/sign', { path: 'https://elsewhere.test/x' }, accessToken)).status, 400);
  assert.equal((await api('POST', '/api/media/sign', { path: '/api/media/files/abc.jpg' })).status, 401);
});

test('translate and transcribe answer members only', async () => {
  const anna = await login('anna@quillo.test');
  const csilla = await login('csilla@quillo.test');
  const path = '/api/conversations/c-anna-bence/messages/m-ab-1/translate';
  const ok = await api('POST', path, { targetLocale: 'hu' }, anna.accessToken);
  assert.deepEqual(ok.json, { translation: '[hu] Did you feed the cats?' });
  assert.equal((await api('POST', path, { targetLocale: 'hu' }, csilla.accessToken)).status, 403);
  assert.equal((await api('POST', path, { targetLocale: 42 }, anna.accessToken)).status, 400);
  const transcribe = await api('POST', '/api/conversations/c-anna-bence/messages/m-ab-1/transcribe', undefined, anna.accessToken);
  assert.equal(transcribe.status, 400);
  assert.equal(transcribe.json.error, 'Only voice messages can be transcribed');
});

test('--keep-data keeps conversations and messages across a restart', async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillo-keep-data-'));
  const opts = { port: 0, origin2Port: 0, testMode: true, keepData: dir };
  const call = async (server, method, route, body, token) => {
    const res = await fetch(`http://127.0.0.1:${server.port}${route}`, {
      method,
      headers: { 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return res.json();
  };
  const signIn = (server) =>
    call(server, 'POST', '/api/auth/login', { email: 'anna@quillo.test', password: 'quillo-demo', platform: 'linux', deviceLabel: 'selftest' });
  try {
    const first = await start(opts);
    const anna = await signIn(first);
    const sent = await call(first, 'POST', '/api/conversations/c-anna-bence/messages', { text: 'kept over HTTP' }, anna.accessToken);
    await call(first, 'POST', '/api/conversations/c-family/clear', {}, anna.accessToken);
    // A socket send whose ack is withheld is kept too: the server stored it.
    await call(first, 'POST', '/api/test/withhold-ack', { event: 'message:send' });
    const socket = connectClient(`http://127.0.0.1:${first.port}`, {
      path: '/socket.io', transports: ['websocket'], reconnection: false, forceNew: true, auth: { token: anna.accessToken },
    });
    clients.push(socket);
    await once(socket, 'connect');
    assert.equal(await emitWithAck(socket, 'message:send', { conversationId: 'c-anna-bence', text: 'kept over the socket' }, 300), null);
    socket.close();
    await first.close();

    const second = await start(opts);
    try {
      const again = await signIn(second);
      const history = await call(second, 'GET', '/api/conversations/c-anna-bence/messages?limit=100', undefined, again.accessToken);
      const texts = history.messages.map((m) => m.text);
      assert.equal(texts.filter((t) => t === 'kept over HTTP').length, 1);
      assert.equal(texts.filter((t) => t === 'kept over the socket').length, 1);
      assert.ok(history.messages.some((m) => m.id === sent.message.id));
      assert.ok(history.messages.some((m) => m.id === 'm-ab-1'), 'the seeded history is still there');
      const family = await call(second, 'GET', '/api/conversations/c-family', undefined, again.accessToken);
      assert.ok(family.conversation.clearedAt, 'per-member state is kept');
      // A reset goes back to the seed, in the file too.
      await call(second, 'POST', '/api/test/reset');
      const saved = JSON.parse(fs.readFileSync(path.join(dir, 'chat.json'), 'utf8'));
      const direct = new Map(saved.messages).get('c-anna-bence');
      assert.ok(direct.every((m) => !m.text || !m.text.startsWith('kept')));
    } finally {
      await second.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the download area serves the published feed and archives without a token', async () => {
  const crypto = require('crypto');
  assert.equal((await api('GET', '/downloads/releases.json')).status, 404);
  const published = await control('downloads', {
    releases: [{ platform: 'windows', buildNumber: 10604, file: 'windows/q-v1.6.4.zip' }],
    version: '{not json',
    files: { 'windows/q-v1.6.4.zip': { size: 200000, seed: 9 }, 'gone.zip': { size: 10, status: 404 } },
  });
  const info = published.files['windows/q-v1.6.4.zip'];
  assert.equal(info.size, 200000);
  const feed = await api('GET', '/downloads/releases.json');
  assert.equal(feed.json[0].buildNumber, 10604);
  assert.equal((await (await fetch(`${base}/downloads/version.json`)).text()), '{not json');
  const archive = await fetch(`${base}/downloads/windows%2Fq-v1.6.4.zip`);
  assert.equal(archive.headers.get('content-length'), '200000');
  const bytes = Buffer.from(await archive.arrayBuffer());
  assert.equal(crypto.createHash('sha256').update(bytes).digest('hex'), info.sha256);
  assert.equal((await api('GET', '/downloads/gone.zip')).status, 404);
  const asked = await api('GET', '/api/test/downloads/requests');
  assert.deepEqual(asked.json.requests, ['releases.json', 'releases.json', 'version.json', 'windows/q-v1.6.4.zip', 'gone.zip']);
  // Without a length, and cut off: the bytes that came are the first ones.
  await control('downloads', { files: { 'n.zip': { size: 5000, noLength: true }, 'c.zip': { size: 300000, cutAfter: 1000 } } });
  const open = await fetch(`${base}/downloads/n.zip`);
  assert.equal(open.headers.get('content-length'), null);
  assert.equal(Buffer.from(await open.arrayBuffer()).length, 5000);
  await assert.rejects(async () => {
    const cut = await fetch(`${base}/downloads/c.zip`);
    await cut.arrayBuffer();
  });
});
