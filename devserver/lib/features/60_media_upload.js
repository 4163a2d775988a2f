'use strict';
// Media uploads: a file in one multipart request (streamed to disk, never held
// whole in memory) for chats and the media bank, and resumable upload sessions
// that take a large file in chunks ("Content-Range" checked against the query)
// and survive a restart of the server when it runs with --keep-sessions.
//
// Stored files are served back under "/api/media/files/<id>", so a client (or
// a test) can compare what arrived with what was sent.
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { badRequest, notFound, isPlainObject, HttpError } = require('../http_errors');

const DEFAULT_CHUNK_SIZE = 4 * 1024 * 1024;
const MAX_SESSION_FILE = 4 * 1024 * 1024 * 1024;

function kindOfMime(mime) {
  if (/^image\//.test(mime)) return 'image';
  if (/^video\//.test(mime)) return 'video';
  if (/^audio\//.test(mime)) return 'audio';
  return 'file';
}

function sha256File(file) {
  return new Promise((resolve, reject) => {
    const hash = crypto.createHash('sha256');
    fs.createReadStream(file)
      .on('data', (d) => hash.update(d))
      .on('end', () => resolve(hash.digest('hex')))
      .on('error', reject);
  });
}

// Streams the part named "file" of a multipart/form-data request into `dest`.
// Resolves {fileName, contentType, size} or null when the form has no such part.
function streamMultipartFile(req, dest) {
  return new Promise((resolve, reject) => {
    const type = req.get('content-type') || '';
    const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(type);
    if (!/^multipart\/form-data/i.test(type) || !m) {
      reject(badRequest('Expected a multipart/form-data body'));
      return;
    }
    const delimiter = Buffer.from(`\r\n--${m[1] || m[2]}`);
    // The body starts with the delimiter without its leading CRLF.
    let buffer = Buffer.from('\r\n');
    let stateName = 'preamble'; // preamble -> headers -> body -> (headers | done)
    let part = null; // {name, fileName, contentType}
    let out = null;
    let found = null;
    let written = Promise.resolve();
    let size = 0;
    let failed = false;

    const fail = (e) => {
      if (failed) return;
      failed = true;
      if (out) out.destroy();
      reject(e);
    };
    const writeOut = (chunk) => {
      if (!out || chunk.length === 0) return;
      size += chunk.length;
      if (!out.write(chunk)) {
        // Back-pressure from the disk; the stream may also end (its part is
        // over) before it drains, so either resumes the request.
        req.pause();
        const resume = () => req.resume();
        out.once('drain', resume);
        out.once('close', resume);
      }
    };
    const step = () => {
      for (;;) {
        if (stateName === 'preamble') {
          const i = buffer.indexOf(delimiter);
          if (i < 0) {
            buffer = buffer.subarray(Math.max(0, buffer.length - delimiter.length));
            return;
          }
          buffer = buffer.subarray(i + delimiter.length);
          stateName = 'afterDelimiter';
        }
        if (stateName === 'afterDelimiter') {
          if (buffer.length < 2) return;
          if (buffer.subarray(0, 2).toString() === '--') {
            stateName = 'done';
            return;
          }
          buffer = buffer.subarray(2); // CRLF
          stateName = 'headers';
        }
        if (stateName === 'headers') {
          const end = buffer.indexOf('\r\n\r\n');
          if (end < 0) {
            if (buffer.length > 16384) throw badRequest('Malformed multipart headers');
            return;
          }
          const lines = buffer.subarray(0, end).toString('utf8').split('\r\n');
          buffer = buffer.subarray(end + 4);
          part = { name: null, fileName: null, contentType: 'application/octet-stream' };
          for (const line of lines) {
            const [key, ...rest] = line.split(':');
            const value = rest.join(':').trim();
            if (/^content-disposition$/i.test(key)) {
              const n = /\bname="([^"]*)"/.exec(value);
              const f = /\bfilename="([^"]*)"/.exec(value);
              if (n) part.name = n[1];
              // Clients escape a quote and line breaks the way browsers do.
              if (f) part.fileName = f[1].replace(/%22/g, '"').replace(/%0D/g, '\r').replace(/%0A/g, '\n');
            } else if (/^content-type$/i.test(key)) {
              part.contentType = value;
            }
          }
          if (part.name === 'file' && part.fileName !== null && !found) {
            out = fs.createWriteStream(dest);
            out.on('error', fail);
            written = new Promise((res) => out.once('close', res));
            found = part;
          }
          stateName = 'body';
        }
        if (stateName === 'body') {
          const i = buffer.indexOf(delimiter);
          if (i < 0) {
            const keep = Math.max(0, buffer.length - delimiter.length);
            writeOut(buffer.subarray(0, keep));
            buffer = buffer.subarray(keep);
            return;
          }
          writeOut(buffer.subarray(0, i));
          buffer = buffer.subarray(i + delimiter.length);
          if (out) {
            const closing = out;
            out = null;
            closing.end();
          }
          stateName = 'afterDelimiter';
        }
        if (stateName === 'done') return;
      }
    };
    req.on('data', (d) => {
      if (failed) return;
      buffer = Buffer.concat([buffer, d]);
      try {
        step();
      } catch (e) {
        fail(e);
      }
    });
    req.on('aborted', () => fail(new Error('Upload aborted by the client')));
    req.on('error', fail);
    req.on('end', () => {
      if (failed) return;
      if (stateName !== 'done') {
        fail(badRequest('Malformed multipart body'));
        return;
      }
      if (!found) {
        resolve(null);
        return;
      }
      // Answer once the file is on disk.
      written.then(() => {
        if (!failed) resolve({ fileName: found.fileName, contentType: found.contentType, size });
      });
    });
  });
}

function register(ctx) {
  const { api, publicApi, state, controls } = ctx;
  const keep = ctx.options.keepSessions;
  const dir = keep
    ? path.join(path.dirname(keep), 'uploads')
    : fs.mkdtempSync(path.join(os.tmpdir(), 'quillo-uploads-'));
  fs.mkdirSync(dir, { recursive: true });
  const indexFile = path.join(dir, 'index.json');

  let uploads = new Map(); // id -> {id, userId, purpose, name, mimeType, size, sha256, file, createdAt}
  let sessions = new Map(); // id -> {id, userId, purpose, fileName, fileSize, mimeType, chunkSize, receivedBytes, file}
  let holdFromByte = null; // test control: chunks starting at or after it are never answered
  const held = [];

  const save = () => {
    const data = JSON.stringify({ uploads: [...uploads.values()], sessions: [...sessions.values()] });
    fs.writeFileSync(`${indexFile}.tmp`, data);
    fs.renameSync(`${indexFile}.tmp`, indexFile);
  };
  const loadSaved = () => {
    if (!fs.existsSync(indexFile)) return;
    try {
      const saved = JSON.parse(fs.readFileSync(indexFile, 'utf8'));
      uploads = new Map(saved.uploads.map((u) => [u.id, u]));
      sessions = new Map(saved.sessions.map((s) => [s.id, s]));
    } catch (e) {
      console.error(`devserver: ignoring unreadable ${indexFile}: ${e.message}`);
    }
  };
  const clearAll = () => {
    for (const u of uploads.values()) fs.rmSync(u.file, { force: true });
    for (const s of sessions.values()) fs.rmSync(s.file, { force: true });
    uploads = new Map();
    sessions = new Map();
    holdFromByte = null;
    for (const res of held.splice(0)) res.destroy();
    save();
  };
  // The reset at start-up keeps what the last run left (with --keep-sessions);
  // every later reset forgets it.
  let startingUp = true;
  state.resetHooks.push(() => {
    if (startingUp && keep) loadSaved();
    else clearAll();
    startingUp = false;
  });

  const mediaJson = (u) => ({
    url: `/api/media/files/${u.id}`,
    thumbUrl: null,
    mimeType: u.mimeType,
    size: u.size,
    name: u.name,
    durationMs: null,
    width: null,
    height: null,
  });
  const answerFor = (u) =>
    u.purpose === 'media-bank'
      ? { item: { id: `mb-${u.id}`, type: kindOfMime(u.mimeType), media: mediaJson(u), createdAt: u.createdAt } }
      : { media: mediaJson(u) };

  const store = async (userId, purpose, name, mimeType, file) => {
    const size = fs.statSync(file).size;
    const id = crypto.randomBytes(9).toString('hex');
    const finalFile = path.join(dir, `file-${id}`);
    fs.renameSync(file, finalFile);
    const u = {
      id,
      userId,
      purpose,
      name,
      mimeType,
      size,
      sha256: await sha256File(finalFile),
      file: finalFile,
      createdAt: new Date().toISOString(),
    };
    uploads.set(id, u);
    save();
    return u;
  };

  const singleShot = (purpose) => async (req, res, next) => {
    const tmp = path.join(dir, `incoming-${crypto.randomBytes(8).toString('hex')}`);
    try {
      const part = await streamMultipartFile(req, tmp);
      if (!part) throw badRequest('The form has no "file" part');
      if (part.size === 0) throw badRequest('The file is empty');
      const u = await store(req.user.id, purpose, part.fileName, part.contentType, tmp);
      res.json(answerFor(u));
    } catch (e) {
      fs.rmSync(tmp, { force: true });
      if (req.aborted || req.socket.destroyed) return;
      next(e);
    }
  };
  api.post('/media/upload', singleShot('media'));
  api.post('/media-bank', singleShot('media-bank'));

  api.get('/media/files/:id', (req, res) => {
    const u = uploads.get(req.params.id);
    if (!u) throw notFound('File not found');
    res.type(u.mimeType).sendFile(u.file);
  });

  const sessionOf = (req) => {
    const s = sessions.get(req.params.id);
    if (!s || s.userId !== req.user.id) throw notFound('Upload session not found');
    return s;
  };
  const sessionJson = (s) => ({
    sessionId: s.id,
    receivedBytes: s.receivedBytes,
    chunkSize: s.chunkSize,
    fileSize: s.fileSize,
  });

  api.post('/media/upload-sessions', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Expected a JSON object');
    if (b.purpose !== 'media' && b.purpose !== 'media-bank') throw badRequest('"purpose" must be "media" or "media-bank"');
    if (typeof b.fileName !== 'string' || !b.fileName.trim()) throw badRequest('"fileName" must be a non-empty string');
    if (!Number.isInteger(b.fileSize) || b.fileSize <= 0 || b.fileSize > MAX_SESSION_FILE) {
      throw badRequest('"fileSize" must be a positive whole number');
    }
    const mimeType = typeof b.mimeType === 'string' && b.mimeType ? b.mimeType : 'application/octet-stream';
    const id = `us-${crypto.randomBytes(9).toString('hex')}`;
    const s = {
      id,
      userId: req.user.id,
      purpose: b.purpose,
      fileName: b.fileName,
      fileSize: b.fileSize,
      mimeType,
      chunkSize: DEFAULT_CHUNK_SIZE,
      receivedBytes: 0,
      file: path.join(dir, `session-${id}`),
    };
    fs.writeFileSync(s.file, Buffer.alloc(0));
    sessions.set(id, s);
    save();
    res.json(sessionJson(s));
  });

  api.get('/media/upload-sessions/:id', (req, res) => {
    res.json(sessionJson(sessionOf(req)));
  });

  api.put('/media/upload-sessions/:id', (req, res, next) => {
    let s;
    try {
      s = sessionOf(req);
    } catch (e) {
      next(e);
      return;
    }
    const num = (v) => (typeof v === 'string' && /^\d+$/.test(v) ? Number(v) : NaN);
    const start = num(req.query.start);
    const end = num(req.query.end);
    const total = num(req.query.total);
    const range = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(req.get('content-range') || '');
    const refuse = (status, error, withCount = true) => {
      req.resume();
      res.status(status).json(withCount ? { error, receivedBytes: s.receivedBytes } : { error });
    };
    if (!Number.isInteger(start) || !Number.isInteger(end) || !Number.isInteger(total) || end < start) {
      return refuse(400, '"start", "end" and "total" must be whole numbers with start <= end', false);
    }
    if (!range || Number(range[1]) !== start || Number(range[2]) !== end || Number(range[3]) !== total) {
      return refuse(400, 'Content-Range does not match the query', false);
    }
    if (total !== s.fileSize) return refuse(400, 'Total size does not match the session');
    if (start !== s.receivedBytes) return refuse(409, 'Chunk does not start at the received count');
    const length = end - start + 1;
    const isLast = end + 1 === s.fileSize;
    if (end >= s.fileSize || (!isLast && length !== s.chunkSize) || length > s.chunkSize) {
      return refuse(400, 'Chunk size mismatch');
    }
    if (controls && holdFromByte !== null && start >= holdFromByte) {
      held.push(res);
      req.resume();
      return;
    }
    const parts = [];
    let got = 0;
    let tooLong = false;
    req.on('data', (d) => {
      got += d.length;
      if (got > length) tooLong = true;
      else parts.push(d);
    });
    req.on('end', () => {
      if (tooLong || got !== length) {
        refuse(400, 'Chunk size mismatch: the body does not match Content-Range');
        return;
      }
      // A chunk counts once it is written (the kernel keeps it when this
      // process is killed); a server killed before this line has not
      // acknowledged it.
      const fd = fs.openSync(s.file, 'r+');
      try {
        fs.writeSync(fd, Buffer.concat(parts), 0, length, start);
      } finally {
        fs.closeSync(fd);
      }
      s.receivedBytes = end + 1;
      save();
      res.json({ receivedBytes: s.receivedBytes });
    });
    req.on('error', () => {});
  });

  api.post('/media/upload-sessions/:id/complete', async (req, res, next) => {
    try {
      const s = sessionOf(req);
      if (s.receivedBytes !== s.fileSize) {
        throw Object.assign(new HttpError(409, 'The upload is not complete'), { receivedBytes: s.receivedBytes });
      }
      sessions.delete(s.id);
      const u = await store(s.userId, s.purpose, s.fileName, s.mimeType, s.file);
      res.json(answerFor(u));
    } catch (e) {
      if (e instanceof HttpError && e.receivedBytes !== undefined) {
        res.status(e.status).json({ error: e.message, receivedBytes: e.receivedBytes });
        return;
      }
      next(e);
    }
  });

  if (controls) {
    // What has arrived, for tests: stored uploads with their SHA-256, open sessions.
    publicApi.get('/test/uploads', (_req, res) => {
      res.json({
        uploads: [...uploads.values()].map(({ file, ...u }) => u),
        sessions: [...sessions.values()].map(({ file, ...s }) => s),
      });
    });
    publicApi.post('/test/uploads', (_req, res) => {
      res.json({
        uploads: [...uploads.values()].map(({ file, ...u }) => u),
        sessions: [...sessions.values()].map(({ file, ...s }) => s),
      });
    });
    // Chunks that start at or after `fromByte` are taken in but never answered
    // (null releases nothing and stops holding), so a test can stop a client
    // or the server in the middle of an upload.
    publicApi.post('/test/hold-chunks', (req, res) => {
      const b = req.body || {};
      if (b.fromByte !== null && !Number.isInteger(b.fromByte)) throw badRequest('"fromByte" must be a whole number or null');
      holdFromByte = b.fromByte;
      if (holdFromByte === null) for (const r of held.splice(0)) r.destroy();
      res.json({ ok: true });
    });
  }
}

module.exports = { register };
