'use strict';
// Self-test of the upload routes' byte handling, run by ctest as
// "devserver_upload_selftest":  node --test devserver/upload_selftest.js
// Multipart bodies arrive in pieces of every size (a delimiter split across
// reads, file bytes that look like the start of one) and chunks of a session;
// what is stored must equal what was sent, hash included.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { start } = require('./server');

let srv;
let token;

function sendTo(port, method, route, headers, pieces) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: route, headers }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => resolve({ status: res.statusCode, json: text ? JSON.parse(text) : null }));
    });
    req.on('error', reject);
    (async () => {
      for (const piece of pieces) {
        req.write(piece);
        // A pause lets each piece arrive as a read of its own.
        if (pieces.length > 1) await new Promise((r) => setTimeout(r, 1));
      }
      req.end();
    })();
  });
}
const send = (...args) => sendTo(srv.port, ...args);

// A fresh folder under the system's temporary folder holding the named
// empty folders; returns [base, ...their paths].
function scratchFolders(prefix, ...names) {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const made = names.map((n) => path.join(base, n));
  for (const folder of made) fs.mkdirSync(folder);
  return [base, ...made];
}

const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');
const auth = () => ({ authorization: `Bearer ${token}` });
async function lastUpload() {
  const r = await send('GET', '/api/test/uploads', {}, []);
  return r.json.uploads.at(-1);
}

test.before(async () => {
  srv = await start({ port: 0, origin2Port: 0, testMode: true });
  const body = JSON.stringify({ email: 'anna@quillo.test', password: 'quillo-demo', platform: 'linux', deviceLabel: 'selftest', clientLabel: 'selftest' });
  const r = await send('POST', '/api/auth/login', { 'content-type': 'application/json' }, [body]);
  token = r.json.accessToken;
});

test.after(async () => {
  await srv.close();
});

test('a multipart file arrives whole however the body is cut', async () => {
  const boundary = 'XyZ-boundary-42';
  const near = Buffer.from(`\r\n--${boundary}`);
  const files = [
    Buffer.from('x'),
    ...[1, 2, 4, near.length - 1].map((k) => Buffer.concat([Buffer.from('abc'), near.subarray(0, k), Buffer.from('tail')])),
    near.subarray(0, near.length - 1), // ends with all but the last byte of a delimiter
    Buffer.concat([crypto.randomBytes(150000), near.subarray(0, 9), crypto.randomBytes(90000), Buffer.from('\r\n--')]),
  ];
  for (const [i, file] of files.entries()) {
    const head = Buffer.from(
      `--${boundary}\r\nContent-Disposition: form-data; name="note"\r\n\r\nhello\r\n` +
        `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="f${i}.bin"\r\n` +
        'Content-Type: application/octet-stream\r\n\r\n',
    );
    const body = Buffer.concat([head, file, Buffer.from(`\r\n--${boundary}--\r\n`)]);
    for (const size of [1, 5, 19, 20, 23, 31, 4099, 65536]) {
      if (size < 4099 && body.length > 2000) continue;
      const pieces = [];
      for (let at = 0; at < body.length; at += size) pieces.push(body.subarray(at, at + size));
      const headers = { ...auth(), 'content-type': `multipart/form-data; boundary=${boundary}`, 'content-length': body.length };
      const r = await send('POST', '/api/media/upload', headers, pieces);
      assert.equal(r.status, 200, `file ${i} in pieces of ${size}`);
      const stored = await lastUpload();
      assert.deepEqual([stored.name, stored.size, stored.sha256], [`f${i}.bin`, file.length, sha256(file)], `file ${i} in pieces of ${size}`);
    }
  }
});

test('a session\'s chunks make up the file, a refused chunk included', async () => {
  const file = crypto.randomBytes(9 * 1024 * 1024 + 7);
  const created = await send('POST', '/api/media/upload-sessions', { ...auth(), 'content-type': 'application/json' }, [
    JSON.stringify({ purpose: 'media', fileName: 'big.bin', fileSize: file.length }),
  ]);
  const { sessionId, chunkSize } = created.json;
  const put = (start, bytes) => {
    const end = start + bytes.length - 1;
    const headers = { ...auth(), 'content-type': 'application/octet-stream', 'content-range': `bytes ${start}-${end}/${file.length}` };
    return send('PUT', `/api/media/upload-sessions/${sessionId}?start=${start}&end=${end}&total=${file.length}`, headers, [bytes]);
  };
  assert.equal((await put(0, file.subarray(0, chunkSize))).status, 200);
  // A chunk whose body is shorter than its range is refused and counts for nothing.
  const short = await send(
    'PUT',
    `/api/media/upload-sessions/${sessionId}?start=${chunkSize}&end=${2 * chunkSize - 1}&total=${file.length}`,
    { ...auth(), 'content-type': 'application/octet-stream', 'content-range': `bytes ${chunkSize}-${2 * chunkSize - 1}/${file.length}` },
    [crypto.randomBytes(1000)],
  );
  assert.equal(short.status, 400);
  assert.equal(short.json.receivedBytes, chunkSize);
  for (let at = chunkSize; at < file.length; at += chunkSize) {
    assert.equal((await put(at, file.subarray(at, at + chunkSize))).status, 200);
  }
  const done = await send('POST', `/api/media/upload-sessions/${sessionId}/complete`, auth(), []);
  assert.equal(done.status, 200);
  const stored = await lastUpload();
  assert.deepEqual([stored.size, stored.sha256], [file.length, sha256(file)]);
});

test('the stored sink takes in every byte of a body that comes in pieces', async () => {
  const body = crypto.randomBytes(3 * 65536 + 11);
  const pieces = [body.subarray(0, 7), body.subarray(7, 70000), body.subarray(70000)];
  const r = await send('POST', '/api/test/upload-sink?store=1', { 'content-length': body.length }, pieces);
  assert.equal(r.status, 200);
  assert.equal(r.json.receivedBytes, body.length);
});

// Starts server.js as a process of its own with `env` added and `args`;
// resolves {child, exited} once it is ready.
async function spawnServer(env, args = []) {
  const child = spawn(process.execPath, [path.join(__dirname, 'server.js'), '--port', '0', '--origin2-port', '0', '--test-mode', '--exit-with-stdin', ...args], {
    env: { ...process.env, ...env },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /QUILLO_DEVSERVER_READY (\{.*\})/.exec(out);
      if (m) resolve(JSON.parse(m[1]).port);
    });
    child.on('exit', () => reject(new Error(`the server ended before it was ready: ${out}`)));
  });
  return { child, exited, port };
}

test('a server without --keep-sessions keeps its uploads in memory when there is room, and removes them when it ends', async () => {
  const [base, tmp, fast] = scratchFolders('quillo-selftest-roots-', 'tmp', 'fast');
  const folders = (root) => fs.readdirSync(root).filter((n) => n.startsWith('quillo-uploads-'));
  const cases = [
    // [what, fast dir, minimum free, where the folder goes]
    ['room in memory', fast, '0', 'fast'],
    ['no room in memory', fast, String(Number.MAX_SAFE_INTEGER), 'tmp'],
    ['no memory folder', path.join(base, 'missing'), '0', 'tmp'],
    ['memory folder turned off', '', '0', 'tmp'],
  ];
  try {
    for (const [what, fastDir, minFree, where] of cases) {
      const { child, exited } = await spawnServer({ TMPDIR: tmp, QUILLO_DEVSERVER_FAST_DIR: fastDir, QUILLO_DEVSERVER_FAST_DIR_MIN_FREE: minFree });
      assert.deepEqual([folders(fast).length, folders(tmp).length], where === 'fast' ? [1, 0] : [0, 1], what);
      child.stdin.end();
      assert.equal(await exited, 0, what);
      assert.deepEqual([folders(fast), folders(tmp)], [[], []], what);
    }
  } finally {
    fs.rmSync(base, { recursive: true, force: true });
  }
});

test('a kept uploads folder in memory outlives a killed server, and goes once its link is gone', async () => {
  const [base, fast, keepDir] = scratchFolders('quillo-selftest-kept-', 'fast', 'keep');
  const env = { QUILLO_DEVSERVER_FAST_DIR: fast, QUILLO_DEVSERVER_FAST_DIR_MIN_FREE: '0' };
  const keepArgs = ['--keep-sessions', path.join(keepDir, 'sessions.json')];
  const folders = () => fs.readdirSync(fast).filter((n) => n.startsWith('quillo-uploads-'));
  const body = (port, method, route, headers, data) => sendTo(port, method, route, headers, data === undefined ? [] : [data]);
  try {
    let server = await spawnServer(env, keepArgs);
    const login = await body(server.port, 'POST', '/api/auth/login', { 'content-type': 'application/json' }, JSON.stringify({ email: 'anna@quillo.test', password: 'quillo-demo', platform: 'linux', deviceLabel: 'selftest', clientLabel: 'selftest' }));
    const headers = { authorization: `Bearer ${login.json.accessToken}` };
    const file = crypto.randomBytes(5 * 1024 * 1024);
    const created = await body(server.port, 'POST', '/api/media/upload-sessions', { ...headers, 'content-type': 'application/json' }, JSON.stringify({ purpose: 'media', fileName: 'kept.bin', fileSize: file.length }));
    const { sessionId, chunkSize } = created.json;
    const put = (port, at, end) =>
      body(port, 'PUT', `/api/media/upload-sessions/${sessionId}?start=${at}&end=${end - 1}&total=${file.length}`, { ...headers, 'content-range': `bytes ${at}-${end - 1}/${file.length}` }, file.subarray(at, end));
    assert.equal((await put(server.port, 0, chunkSize)).status, 200);
    assert.equal(folders().length, 1, 'the session lives in memory');
    assert.ok(fs.lstatSync(path.join(keepDir, 'uploads')).isSymbolicLink());
    server.child.kill('SIGKILL');
    await server.exited;

    // Another server starting meanwhile leaves the killed one's folder: its link is there.
    const other = await spawnServer(env);
    assert.equal(folders().length, 2);
    other.child.stdin.end();
    await other.exited;
    assert.equal(folders().length, 1);

    server = await spawnServer(env, keepArgs);
    assert.equal((await put(server.port, chunkSize, file.length)).status, 200, 'the session resumes at its count');
    const done = await body(server.port, 'POST', `/api/media/upload-sessions/${sessionId}/complete`, headers);
    assert.equal(done.status, 200);
    const listed = await body(server.port, 'GET', '/api/test/uploads', {});
    assert.equal(listed.json.uploads.at(-1).sha256, sha256(file));
    server.child.kill('SIGKILL');
    await server.exited;

    // The test's folder goes, and with it the link: the next server to start clears the memory.
    fs.rmSync(keepDir, { recursive: true, force: true });
    const last = await spawnServer(env);
    assert.equal(folders().length, 1, 'only the new server\'s own folder is left');
    last.child.stdin.end();
    await last.exited;
    assert.deepEqual(folders(), []);
  } finally {
    fs.rmSync(base, { recursive: true, force: true });
  }
});
