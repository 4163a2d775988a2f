'use strict';
// Sticker packs offered to every signed-in user, and their pictures.
const zlib = require('zlib');
const { badRequest, notFound } = require('../http_errors');

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// A 96x96 RGBA picture per file name: a disc in a colour of its own with a
// darker ring, on a transparent ground, so screenshots tell stickers apart.
function stickerPng(file) {
  let h = 0;
  for (const ch of file) h = (h * 31 + ch.charCodeAt(0)) >>> 0;
  const hue = h % 360;
  const rgb = (l) => {
    const c = (1 - Math.abs(2 * l - 1)) * 0.7;
    const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
    const m = l - c / 2;
    const [r, g, b] =
      hue < 60 ? [c, x, 0] : hue < 120 ? [x, c, 0] : hue < 180 ? [0, c, x]
        : hue < 240 ? [0, x, c] : hue < 300 ? [x, 0, c] : [c, 0, x];
    return [r, g, b].map((v) => Math.round((v + m) * 255));
  };
  const fill = rgb(0.62);
  const ring = rgb(0.38);
  const size = 96;
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const d = Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2);
      const o = y * (size * 4 + 1) + 1 + x * 4;
      if (d > 44) continue;
      const [r, g, b] = d > 38 ? ring : fill;
      raw[o] = r;
      raw[o + 1] = g;
      raw[o + 2] = b;
      raw[o + 3] = 255;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function makePack(id, name, stickers) {
  return {
    id,
    name,
    stickers: stickers.map(({ file, label, url }) => {
      const s = { packId: id, file, url: url || `/api/stickers/file/${encodeURIComponent(file)}` };
      if (label !== undefined) s.label = label;
      return s;
    }),
  };
}

function register(ctx) {
  const { api, state } = ctx;

  state.seeders.push((s) => {
    const pack = (id, name, files) => makePack(id, name, files.map(([file, label]) => ({ file, label })));
    s.stickerPacks = [
      pack('cats', 'Cats', [['cat_wave.png', 'Wave'], ['cat_sleep.png', 'Sleep'], ['cat_love.png', 'Love']]),
      pack('dogs', 'Dogs', [['dog_happy.png', 'Happy'], ['dog_sad.png', 'Sad']]),
    ];
    s.brokenStickerFiles = new Set();
    s.stickerPngs = new Map();
  });

  api.get('/stickers/packs', (_req, res) => {
    res.json({ packs: state.stickerPacks });
  });

  api.get('/stickers/file/:file', (req, res) => {
    const file = req.params.file;
    const known = state.stickerPacks.some((p) => p.stickers.some((st) => st.file === file));
    if (!known || state.brokenStickerFiles.has(file)) throw notFound('Sticker not found');
    if (!state.stickerPngs.has(file)) state.stickerPngs.set(file, stickerPng(file));
    res.type('png').send(state.stickerPngs.get(file));
  });

  if (ctx.controls) {
    // Replaces the packs: {packs: [{id, name, stickers: [{file, label?, url?}]}], brokenFiles?: [file]};
    // a sticker's url may stand on another origin.
    ctx.testRouter.post('/sticker-packs', (req, res) => {
      const body = req.body || {};
      if (!Array.isArray(body.packs)) throw badRequest('packs must be an array');
      state.stickerPacks = body.packs.map((p) => makePack(String(p.id), String(p.name || p.id),
        Array.isArray(p.stickers) ? p.stickers : []));
      state.brokenStickerFiles = new Set(Array.isArray(body.brokenFiles) ? body.brokenFiles : []);
      res.json({ ok: true });
    });
  }
}

module.exports = { register };
