'use strict';
// The second origin: a separate listener standing for outside sites the client
// calls directly (map tiles, geocoding, link previews). It records every
// request so tests can prove that no bearer token or cookie reached it, and
// answers any GET with a small 200 body: a PNG tile for ".png" paths, JSON for
// ".json" paths, else a small HTML page with preview metadata. Features may
// add routes of their own through `origin2.app`.
const express = require('express');
const zlib = require('zlib');

function crc32(buf) {
  let c;
  let crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}

// A plain 256x256 RGB tile in a light map colour.
function makeTilePng(size = 256, rgb = [0xe8, 0xe4, 0xd8]) {
  const row = Buffer.alloc(1 + size * 3);
  for (let x = 0; x < size; x++) row.set(rgb, 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: size }, () => row));
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // colour type RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', zlib.deflateSync(raw)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

function createOrigin2() {
  const app = express();
  const requests = [];
  const tile = makeTilePng();

  app.use((req, _res, next) => {
    const now = Date.now();
    requests.push({
      method: req.method,
      path: req.path,
      url: req.originalUrl,
      authorization: req.get('authorization') ?? null,
      cookie: req.get('cookie') ?? null,
      userAgent: req.get('user-agent') ?? null,
      host: req.get('host') ?? null,
      time: new Date(now).toISOString(),
      timeMs: now,
    });
    next();
  });

  // Routes added by features go before the catch-all below.
  const featureRouter = express.Router();
  app.use(featureRouter);

  app.get('/{*any}', (req, res) => {
    if (req.path.endsWith('.png')) {
      res.type('image/png').send(tile);
    } else if (req.path.endsWith('.json')) {
      res.json({ ok: true, path: req.path });
    } else {
      res
        .type('text/html')
        .send(
          '<!doctype html><html><head><meta charset="utf-8"><title>Origin two</title>' +
            '<meta property="og:title" content="Origin two page">' +
            '<meta property="og:description" content="A page on the second origin.">' +
            '<meta property="og:site_name" content="Origin two">' +
            '</head><body><p>Origin two</p></body></html>',
        );
    }
  });
  app.use((_req, res) => res.status(405).json({ error: 'Method not allowed' }));

  return { app, router: featureRouter, requests, tilePng: tile };
}

module.exports = { createOrigin2, makeTilePng, pngChunk };
