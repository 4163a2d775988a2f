'use strict';
// The public download area "/downloads/": the release feed ("releases.json",
// "version.json") and the release archives. Nothing is published until a
// test (or a person trying the update screen) publishes it through
// POST /api/test/downloads. An archive is either given as base64 bytes or
// generated: "size" bytes of a repeating pattern from "seed", streamed
// without being held in memory, so that a benchmark can fetch hundreds of
// megabytes. Each archive may be served without a Content-Length, slowly
// ("chunkDelayMs" between "chunkBytes" pieces), cut off after "cutAfter"
// bytes, or answered with a "status" such as 404. The answer names every
// archive's size and SHA-256, so the feed can carry the right digest.
const crypto = require('crypto');

const PATTERN_BLOCK = 64 * 1024;

function patternBlock(seed) {
  const block = Buffer.alloc(PATTERN_BLOCK);
  let x = (Number(seed) >>> 0) || 0x9e3779b9;
  for (let i = 0; i < PATTERN_BLOCK; i++) {
    // xorshift32: cheap, and different seeds give different archives
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    block[i] = x & 0xff;
  }
  return block;
}

// Calls emit(buffer) for the bytes [0, size) of a generated archive.
function forEachPiece(file, emit) {
  if (file.bytes) {
    emit(file.bytes);
    return;
  }
  const block = patternBlock(file.seed);
  let left = file.size;
  while (left > 0) {
    const n = Math.min(left, PATTERN_BLOCK);
    emit(n === PATTERN_BLOCK ? block : block.subarray(0, n));
    left -= n;
  }
}

function digestOf(file) {
  const hash = crypto.createHash('sha256');
  forEachPiece(file, (b) => hash.update(b));
  return hash.digest('hex');
}

function makeFile(spec) {
  const file = {
    noLength: spec.noLength === true,
    chunkDelayMs: Number.isInteger(spec.chunkDelayMs) ? spec.chunkDelayMs : 0,
    chunkBytes: Number.isInteger(spec.chunkBytes) && spec.chunkBytes > 0 ? spec.chunkBytes : PATTERN_BLOCK,
    cutAfter: Number.isInteger(spec.cutAfter) ? spec.cutAfter : null,
    status: Number.isInteger(spec.status) ? spec.status : 200,
    holdAfter: Number.isInteger(spec.holdAfter) ? spec.holdAfter : null,
  };
  if (typeof spec.content === 'string') {
    file.bytes = Buffer.from(spec.content, 'base64');
    file.size = file.bytes.length;
  } else if (typeof spec.text === 'string') {
    file.bytes = Buffer.from(spec.text, 'utf8');
    file.size = file.bytes.length;
  } else {
    file.size = Number.isInteger(spec.size) && spec.size >= 0 ? spec.size : 0;
    file.seed = Number.isInteger(spec.seed) ? spec.seed : 1;
  }
  file.sha256 = digestOf(file);
  return file;
}

function register(ctx) {
  const area = { releases: null, version: null, files: new Map(), requests: [], held: [] };
  const reset = () => {
    area.releases = null;
    area.version = null;
    area.files.clear();
    area.requests.length = 0;
    for (const res of area.held.splice(0)) res.destroy();
  };
  ctx.state.resetHooks.push(reset);

  const feedText = (value) => (typeof value === 'string' ? value : JSON.stringify(value));

  // Public: no token, like a static folder of the web server.
  ctx.app.get('/downloads/:name', (req, res) => {
    const name = req.params.name;
    area.requests.push(name);
    if (name === 'releases.json' || name === 'version.json') {
      const value = name === 'releases.json' ? area.releases : area.version;
      if (value === null || value === undefined) return res.status(404).type('text/plain').send('Not Found');
      return res.type('application/json').send(feedText(value));
    }
    const file = area.files.get(name);
    if (!file) return res.status(404).type('text/plain').send('Not Found');
    if (file.status !== 200) return res.status(file.status).type('text/plain').send('Not Found');
    res.status(200);
    res.setHeader('Content-Type', 'application/zip');
    if (file.noLength) {
      // No length and no chunking: the end of the connection ends the body.
      res.useChunkedEncodingByDefault = false;
      res.shouldKeepAlive = false;
      res.setHeader('Connection', 'close');
    } else {
      res.setHeader('Content-Length', String(file.size));
    }
    const limit = file.cutAfter !== null ? Math.min(file.cutAfter, file.size) : file.size;
    const pieces = [];
    let offset = 0;
    forEachPiece(file, (b) => {
      // Pieces of at most chunkBytes, up to the limit.
      for (let at = 0; at < b.length && offset < limit; ) {
        const n = Math.min(file.chunkBytes, b.length - at, limit - offset);
        pieces.push(b.subarray(at, at + n));
        at += n;
        offset += n;
      }
    });
    let i = 0;
    let sent = 0;
    const finish = () => {
      if (file.cutAfter !== null && file.cutAfter < file.size) {
        // Cut off: the connection goes before the promised bytes arrived.
        res.socket && res.socket.destroy();
        return;
      }
      res.end();
    };
    const pump = () => {
      while (i < pieces.length) {
        if (file.holdAfter !== null && sent >= file.holdAfter) {
          area.held.push(res);
          return;
        }
        const piece = pieces[i++];
        sent += piece.length;
        const more = res.write(piece);
        if (file.chunkDelayMs > 0) return setTimeout(pump, file.chunkDelayMs);
        if (!more) return res.once('drain', pump);
      }
      finish();
    };
    pump();
  });

  if (!ctx.controls) return;
  // {releases?, version?, files?: {name: spec}, clear?: bool}; a key left
  // out keeps what was published. "releases"/"version" are JSON values or
  // raw text; null unpublishes.
  ctx.testRouter.post('/downloads', (req, res) => {
    const b = req.body || {};
    if (b.clear === true) reset();
    if ('releases' in b) area.releases = b.releases;
    if ('version' in b) area.version = b.version;
    if (b.files && typeof b.files === 'object') {
      for (const [name, spec] of Object.entries(b.files)) {
        if (spec === null) area.files.delete(name);
        else area.files.set(name, makeFile(spec || {}));
      }
    }
    const files = {};
    for (const [name, f] of area.files) files[name] = { size: f.size, sha256: f.sha256 };
    res.json({ ok: true, files });
  });
  // What was asked of the download area, in order.
  ctx.testRouter.get('/downloads/requests', (_req, res) => res.json({ requests: area.requests }));
  // Lets held transfers go on.
  ctx.testRouter.post('/downloads/release-held', (_req, res) => {
    const held = area.held.splice(0);
    for (const r of held) r.destroy();
    res.json({ ok: true, released: held.length });
  });
}

module.exports = { register };
