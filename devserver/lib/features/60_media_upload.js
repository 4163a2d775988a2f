'use strict';
// Media uploads: a file in one multipart request (streamed to disk, never held
// whole in memory) for chats and the media bank, and resumable upload sessions
// that take a large file in chunks ("Content-Range" checked against the query)
// and survive a restart of the server when it runs with --keep-sessions.
//
// Stored files are served back under "/api/media/files/<id>", so a client (or
// a test) can compare what arrived with what was sent.
//
// Bytes on their way in cost one search for the form's delimiter (native) and
// one write each, nothing more: the SHA-256 that tests read is taken from the
// stored file when "/api/test/uploads" is first asked about it, never while
// the upload runs, so the upload routes run at the speed of the socket.
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const path = require('path');
const { badRequest, notFound, isPlainObject, HttpError } = require('../http_errors');
const { openUploadsFolder } = require('../uploads_folder');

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

// Writes the pieces of a request body to an open file, in order from
// `position`, on the thread pool: the socket goes on being read while earlier
// pieces go to disk, and pieces that queue up meanwhile go out in one writev.
// With more than SINK_BACKLOG bytes waiting the request is paused. `done()`
// resolves once every piece is written (and rejects with the first write
// error); the file descriptor stays the caller's.
const SINK_BACKLOG = 8 * 1024 * 1024;
class FileSink {
  constructor(fd, position, req) {
    this.fd = fd;
    this.position = position;
    this.req = req;
    this.queue = [];
    this.queued = 0;
    this.busy = false;
    this.error = null;
    this.waiters = [];
  }

  write(piece) {
    if (this.error || piece.length === 0) return;
    this.queue.push(piece);
    this.queued += piece.length;
    if (this.queued > SINK_BACKLOG) this.req.pause();
    this.kick();
  }

  kick() {
    if (this.busy || this.queue.length === 0) return;
    this.busy = true;
    const batch = this.queue;
    this.queue = [];
    const length = batch.reduce((n, b) => n + b.length, 0);
    const settle = (err) => {
      this.busy = false;
      this.queued -= length;
      if (err && !this.error) this.error = err;
      if (this.error) this.queue = [];
      else if (this.queued <= SINK_BACKLOG / 2) this.req.resume();
      this.kick();
      if (!this.busy) for (const w of this.waiters.splice(0)) w();
    };
    const writeRest = (pieces, at) => {
      fs.writev(this.fd, pieces, at, (err, n) => {
        if (err) return settle(err);
        // A short write leaves the rest of the batch to go again.
        let left = n;
        const rest = [];
        for (const b of pieces) {
          if (left >= b.length) left -= b.length;
          else {
            rest.push(left > 0 ? b.subarray(left) : b);
            left = 0;
          }
        }
        if (rest.length === 0) settle(null);
        else writeRest(rest, at + n);
      });
    };
    const at = this.position;
    this.position += length;
    writeRest(batch, at);
  }

  done() {
    return new Promise((resolve, reject) => {
      const check = () => (this.error ? reject(this.error) : resolve());
      if (!this.busy && this.queue.length === 0) check();
      else this.waiters.push(check);
    });
  }
}

// Takes a raw request body into `fd` from `position`, as it arrives, through
// a FileSink: the one way both the chunks of a session and the benchmark's
// stored POST reach the disk. Bytes past `limit` are counted, not written.
function receiveToFile(req, fd, position, limit = Infinity) {
  const sink = new FileSink(fd, position, req);
  const body = { sink, received: 0 };
  req.on('data', (d) => {
    const take = Math.min(d.length, limit - body.received);
    body.received += d.length;
    if (take > 0) sink.write(take === d.length ? d : d.subarray(0, take));
  });
  return body;
}

// Streams the part named "file" of a multipart/form-data request into `dest`.
// Resolves {fileName, contentType, size} or null when the form has no such part.
//
// The file's bytes go out through a FileSink, as the chunks of a session do.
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
    let fd = null;
    let sink = null; // writes the file part while it is open
    let written = null; // resolves once the file part is on disk
    let found = null;
    let size = 0;
    let failed = false;

    // The file's descriptor closes once its last piece is written.
    const closeOut = () => {
      if (sink === null) return;
      const [closing, draining] = [fd, sink];
      fd = null;
      sink = null;
      written = draining.done().finally(() => fs.closeSync(closing));
    };
    const fail = (e) => {
      if (failed) return;
      failed = true;
      closeOut();
      // The error being reported matters more than one from writing.
      written?.catch(() => {});
      reject(e);
    };
    const writeOut = (chunk) => {
      if (sink === null || chunk.length === 0) return;
      sink.write(chunk);
      size += chunk.length;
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
            fd = fs.openSync(dest, 'w');
            sink = new FileSink(fd, 0, req);
            found = part;
          }
          stateName = 'body';
        }
        if (stateName === 'body') {
          const i = buffer.indexOf(delimiter);
          if (i < 0) {
            // A delimiter starting before the last delimiter.length - 1 bytes
            // would have been found.
            const keep = Math.max(0, buffer.length - delimiter.length + 1);
            writeOut(buffer.subarray(0, keep));
            buffer = buffer.subarray(keep);
            return;
          }
          writeOut(buffer.subarray(0, i));
          buffer = buffer.subarray(i + delimiter.length);
          closeOut();
          stateName = 'afterDelimiter';
        }
        if (stateName === 'done') return;
      }
    };
    req.on('data', (d) => {
      if (failed) return;
      try {
        if (buffer.length === 0) {
          buffer = d;
        } else if (stateName === 'body' && buffer.length < delimiter.length && d.length >= delimiter.length) {
          // What was held back is shorter than the delimiter, so a delimiter
          // starting in it ends within the probe. Otherwise it is file data:
          // it goes out and the new piece is searched in place, uncopied.
          const probe = Buffer.concat([buffer, d.subarray(0, delimiter.length)]);
          const i = probe.indexOf(delimiter);
          if (i >= 0 && i < buffer.length) {
            buffer = Buffer.concat([buffer, d]);
          } else {
            writeOut(buffer);
            buffer = d;
          }
        } else {
          buffer = Buffer.concat([buffer, d]);
        }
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
      written.then(
        () => resolve({ fileName: found.fileName, contentType: found.contentType, size }),
        (e) => reject(e),
      );
    });
  });
}

// The uploads folders of servers without --keep-sessions are scratch: they
// go when the process ends, or every run would leave its uploads behind
// (in memory or in the system's temporary folder).
const scratchDirs = new Set();
function removeAtExit(dir) {
  if (scratchDirs.size === 0) {
    process.on('exit', () => {
      for (const d of scratchDirs) fs.rmSync(d, { recursive: true, force: true });
    });
  }
  scratchDirs.add(dir);
}

function register(ctx) {
  const { api, publicApi, state, controls } = ctx;
  const keep = ctx.options.keepSessions;
  const { dir, scratch } = openUploadsFolder(keep);
  if (scratch) removeAtExit(dir);
  const indexFile = path.join(dir, 'index.json');

  // `sha256` is null until a test asks for it (see "/test/uploads").
  let uploads = new Map(); // id -> {id, userId, purpose, name, mimeType, size, sha256, file, createdAt}
  let sessions = new Map(); // id -> {id, userId, purpose, fileName, fileSize, mimeType, chunkSize, receivedBytes, file}
  let holdFromByte = null; // test control: chunks starting at or after it are never answered
  const held = [];
  const stalled = [];
  const sinkFiles = []; // bodies the stored test sink kept

  // Only a server started with --keep-sessions reads its uploads back. It
  // keeps them in index.json, rewritten when an upload or a session comes or
  // goes, and the chunks' progress in progress.log, one appended line per
  // chunk: replacing a file by a rename, with a large chunk file still being
  // written back, costs milliseconds per chunk on ext4, an append does not.
  const progressFile = path.join(dir, 'progress.log');
  const save = () => {
    if (!keep) return;
    const data = JSON.stringify({ uploads: [...uploads.values()], sessions: [...sessions.values()] });
    fs.writeFileSync(`${indexFile}.tmp`, data);
    fs.renameSync(`${indexFile}.tmp`, indexFile);
    // The index now holds every count; a line left here by a kill between
    // these two steps is at most that count and changes nothing.
    fs.writeFileSync(progressFile, '');
  };
  const saveProgress = (s) => {
    if (!keep) return;
    fs.appendFileSync(progressFile, `${JSON.stringify({ id: s.id, receivedBytes: s.receivedBytes })}\n`);
  };
  const loadSaved = () => {
    if (!fs.existsSync(indexFile)) return;
    try {
      const saved = JSON.parse(fs.readFileSync(indexFile, 'utf8'));
      uploads = new Map(saved.uploads.map((u) => [u.id, u]));
      sessions = new Map(saved.sessions.map((s) => [s.id, s]));
    } catch (e) {
      console.error(`devserver: ignoring unreadable ${indexFile}: ${e.message}`);
      return;
    }
    const lines = fs.existsSync(progressFile) ? fs.readFileSync(progressFile, 'utf8').split('\n') : [];
    for (const line of lines) {
      let entry;
      try {
        entry = JSON.parse(line);
      } catch {
        continue; // an empty last line
      }
      const s = sessions.get(entry?.id);
      if (s && Number.isInteger(entry.receivedBytes) && entry.receivedBytes <= s.fileSize) {
        s.receivedBytes = Math.max(s.receivedBytes, entry.receivedBytes);
      }
    }
  };
  const clearAll = () => {
    for (const u of uploads.values()) fs.rmSync(u.file, { force: true });
    for (const s of sessions.values()) fs.rmSync(s.file, { force: true });
    for (const file of sinkFiles.splice(0)) fs.rmSync(file, { force: true });
    uploads = new Map();
    sessions = new Map();
    holdFromByte = null;
    for (const res of held.splice(0)) res.destroy();
    for (const res of stalled.splice(0)) res.socket?.destroy();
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

  const store = (userId, purpose, name, mimeType, file) => {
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
      sha256: null,
      file: finalFile,
      createdAt: new Date().toISOString(),
    };
    uploads.set(id, u);
    save();
    // The bank's own feature files the new item and tells the owner's sockets.
    if (purpose === 'media-bank' && ctx.mediaBankAdded) ctx.mediaBankAdded(userId, answerFor(u).item);
    return u;
  };

  const singleShot = (purpose) => async (req, res, next) => {
    const tmp = path.join(dir, `incoming-${crypto.randomBytes(8).toString('hex')}`);
    try {
      const part = await streamMultipartFile(req, tmp);
      if (!part) throw badRequest('The form has no "file" part');
      if (part.size === 0) throw badRequest('The file is empty');
      const u = store(req.user.id, purpose, part.fileName, part.contentType, tmp);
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
    // The chunk goes to its place in the file as it arrives; it counts once
    // all of it is written (the kernel keeps it when this process is killed).
    // Bytes of a refused or broken chunk lie beyond the received count, where
    // the chunk sent again overwrites them.
    let fd;
    try {
      fd = fs.openSync(s.file, 'r+');
    } catch (e) {
      console.error(`devserver: chunk not written: ${e.message}`);
      return refuse(500, 'The chunk could not be written', false);
    }
    const incoming = receiveToFile(req, fd, start, length);
    const { sink } = incoming;
    let closed = false;
    const closeFd = () => {
      if (closed) return;
      closed = true;
      sink.done().then(
        () => fs.closeSync(fd),
        () => fs.closeSync(fd),
      );
    };
    req.on('end', async () => {
      try {
        await sink.done();
      } catch (e) {
        console.error(`devserver: chunk not written: ${e.message}`);
        closeFd();
        res.status(500).json({ error: 'The chunk could not be written' });
        return;
      }
      closeFd();
      if (incoming.received !== length) {
        refuse(400, 'Chunk size mismatch: the body does not match Content-Range');
        return;
      }
      // Another request for this session may have moved it meanwhile.
      if (s.receivedBytes !== start) {
        refuse(409, 'Chunk does not start at the received count');
        return;
      }
      s.receivedBytes = end + 1;
      saveProgress(s);
      res.json({ receivedBytes: s.receivedBytes });
    });
    req.on('error', closeFd);
    req.on('close', closeFd);
  });

  api.post('/media/upload-sessions/:id/complete', async (req, res, next) => {
    try {
      const s = sessionOf(req);
      if (s.receivedBytes !== s.fileSize) {
        throw Object.assign(new HttpError(409, 'The upload is not complete'), { receivedBytes: s.receivedBytes });
      }
      sessions.delete(s.id);
      const u = store(s.userId, s.purpose, s.fileName, s.mimeType, s.file);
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
    // What has arrived, for tests: stored uploads with the SHA-256 of their
    // stored files (read here, once per upload), open sessions.
    const listUploads = async (_req, res, next) => {
      try {
        for (const u of [...uploads.values()]) {
          if (u.sha256 == null) u.sha256 = await sha256File(u.file);
        }
        res.json({
          uploads: [...uploads.values()].map(({ file, ...u }) => u),
          sessions: [...sessions.values()].map(({ file, ...s }) => s),
        });
      } catch (e) {
        next(e);
      }
    };
    publicApi.get('/test/uploads', listUploads);
    publicApi.post('/test/uploads', listUploads);
    // Takes a body of any length and type in and drops it: the bare HTTP
    // transfer, for a benchmark to set the uploads beside.
    // With "?pieces=N" the answer is sent in N pieces of chunked coding. The
    // answer names the client's port ("port"), so a test sees whether
    // requests shared a connection; "?close=1" answers with "Connection:
    // close", and "?dropNext=1" makes the next request on this connection
    // end it unanswered (a kept connection the server let go meanwhile).
    // "?store=1" writes the body to a new file the way uploads and chunks are
    // written, kept like an upload until the next reset: the transfer plus
    // the server's disk, with no form or session.
    publicApi.post('/test/upload-sink', (req, res, next) => {
      if (req.socket.quilloDropNext) {
        req.socket.destroy();
        return;
      }
      if (req.query.dropNext === '1') req.socket.quilloDropNext = true;
      if (req.query.close === '1') res.set('Connection', 'close');
      const port = req.socket.remotePort;
      let incoming;
      let fd = null;
      if (req.query.store === '1') {
        // Stored as an upload is: a new file beside the uploads, kept until
        // the next reset.
        const file = path.join(dir, `sink-${crypto.randomBytes(9).toString('hex')}`);
        sinkFiles.push(file);
        fd = fs.openSync(file, 'w');
        incoming = receiveToFile(req, fd, 0);
      } else {
        incoming = { received: 0 };
        req.on('data', (d) => {
          incoming.received += d.length;
        });
      }
      req.on('end', async () => {
        const receivedBytes = incoming.received;
        if (fd !== null) {
          try {
            await incoming.sink.done();
          } catch (e) {
            next(e);
            return;
          } finally {
            fs.closeSync(fd);
          }
        }
        const pieces = Number(req.query.pieces);
        if (!Number.isInteger(pieces) || pieces < 2) {
          res.json({ receivedBytes, port });
          return;
        }
        const text = JSON.stringify({ receivedBytes, port, padding: 'p'.repeat(4000) });
        const step = Math.ceil(text.length / pieces);
        res.type('application/json');
        for (let at = 0; at < text.length; at += step) res.write(text.slice(at, at + step));
        res.end();
      });
    });
    // What this server takes in without HTTP, for a benchmark to set the
    // uploads beside: a bare TCP listener in this process (started by the
    // first call, answered with its port) that writes each connection's bytes
    // to a new file in the uploads folder through the same FileSink as the
    // upload routes, kept like an upload until the next reset, and once the
    // sender has shut its side answers with the count in decimal and closes.
    let rawSink = null;
    const takeRaw = (socket) => {
      const file = path.join(dir, `sink-${crypto.randomBytes(9).toString('hex')}`);
      sinkFiles.push(file);
      const fd = fs.openSync(file, 'w');
      const sink = new FileSink(fd, 0, socket);
      let received = 0;
      let finished = false;
      const finish = (answer) => {
        if (finished) return;
        finished = true;
        sink.done().then(
          () => {
            fs.closeSync(fd);
            if (answer) socket.end(`${received}`);
            else socket.destroy();
          },
          () => {
            fs.closeSync(fd);
            socket.destroy();
          },
        );
      };
      socket.on('data', (d) => {
        received += d.length;
        sink.write(d);
      });
      socket.on('end', () => finish(true));
      socket.on('error', () => finish(false));
      socket.on('close', () => finish(false));
    };
    publicApi.post('/test/raw-sink', (_req, res, next) => {
      if (!rawSink) {
        rawSink = net.createServer({ allowHalfOpen: true }, takeRaw);
        rawSink.unref();
        rawSink.listen(0, '127.0.0.1');
      }
      const answer = () => res.json({ port: rawSink.address().port });
      if (rawSink.listening) {
        answer();
        return;
      }
      rawSink.once('listening', answer);
      rawSink.once('error', next);
    });
    // Never reads the body and never answers: the sender's bytes fill the
    // socket buffers and stop moving, as with a peer that hung. A reset drops
    // the held connections.
    publicApi.post('/test/upload-stall', (req, res) => {
      req.pause();
      stalled.push(res);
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
