'use strict';
// Map tiles for the pet maps. The second origin stands for the two outside
// tile services: the street map ("/rastertiles/voyager/{z}/{x}/{y}{r}.png")
// and the world imagery ("/ArcGIS/rest/services/World_Imagery/MapServer/tile/
// {z}/{y}/{x}") and the standard raster tiles of still thumbnails
// ("/{z}/{x}/{y}.png"); the server's own origin serves the garden's drone tiles
// ("/garden_tiles/{z}/{x}/{y}.png", zoom 15 to 22, inside the garden only).
// Every tile is a PNG with a grid and its z/x/y written on it, so a
// screenshot shows which tile stands where. In test mode chosen tiles fail
// or answer with bytes that are no picture, and the garden's requests are
// logged beside the second origin's.
const zlib = require('zlib');
const { pngChunk: chunk } = require('../origin2');

// The garden: the same square round the household's default centre as the
// client's built-in bounds.
const GARDEN = { south: 47.5139, west: 19.0764, north: 47.5159, east: 19.0794 };

// 5x7 glyphs for the tile's label.
const GLYPHS = {
  0: ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
  1: ['00100', '01100', '00100', '00100', '00100', '00100', '01110'],
  2: ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
  3: ['11110', '00001', '00001', '01110', '00001', '00001', '11110'],
  4: ['00010', '00110', '01010', '10010', '11111', '00010', '00010'],
  5: ['11111', '10000', '11110', '00001', '00001', '10001', '01110'],
  6: ['00110', '01000', '10000', '11110', '10001', '10001', '01110'],
  7: ['11111', '00001', '00010', '00100', '01000', '01000', '01000'],
  8: ['01110', '10001', '10001', '01110', '10001', '10001', '01110'],
  9: ['01110', '10001', '10001', '01111', '00001', '00010', '01100'],
  '/': ['00001', '00010', '00010', '00100', '01000', '01000', '10000'],
};

// A square RGBA tile of one colour with a grid every quarter and its label.
function gridTile(label, { size = 256, fill, line, ink }) {
  const px = Buffer.alloc(size * size * 4);
  const set = (x, y, c) => {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    px.set(c, (y * size + x) * 4);
  };
  for (let y = 0; y < size; y++) for (let x = 0; x < size; x++) set(x, y, fill);
  const step = size / 4;
  for (let i = 0; i < size; i++) {
    for (let k = 0; k < 4; k++) {
      set(k * step, i, line);
      set(i, k * step, line);
    }
    set(size - 1, i, line);
    set(i, size - 1, line);
  }
  const scale = Math.max(2, Math.floor(size / 96));
  let cx = 8;
  for (const ch of label) {
    const g = GLYPHS[ch];
    if (g) {
      for (let gy = 0; gy < 7; gy++)
        for (let gx = 0; gx < 5; gx++)
          if (g[gy][gx] === '1')
            for (let sy = 0; sy < scale; sy++) for (let sx = 0; sx < scale; sx++) set(cx + gx * scale + sx, 8 + gy * scale + sy, ink);
    }
    cx += 6 * scale;
  }
  const raw = Buffer.alloc(size * (1 + size * 4));
  for (let y = 0; y < size; y++) {
    raw[y * (1 + size * 4)] = 0;
    px.copy(raw, y * (1 + size * 4) + 1, y * size * 4, (y + 1) * size * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const STYLES = {
  street: { fill: [0xf2, 0xef, 0xe6, 0xff], line: [0xc8, 0xc2, 0xb0, 0xff], ink: [0x6d, 0x66, 0x55, 0xff] },
  imagery: { fill: [0x3b, 0x5a, 0x3a, 0xff], line: [0x6f, 0x8f, 0x5f, 0xff], ink: [0xe8, 0xf0, 0xd8, 0xff] },
  garden: { fill: [0x5c, 0x9e, 0x4a, 0x90], line: [0x2e, 0x6b, 0x22, 0xff], ink: [0xff, 0xff, 0xff, 0xff] },
};

function tileLatLng(z, x, y) {
  const n = 2 ** z;
  const lng = (x / n) * 360 - 180;
  const lat = (Math.atan(Math.sinh(Math.PI * (1 - (2 * y) / n))) * 180) / Math.PI;
  return { lat, lng };
}

function insideGarden(z, x, y) {
  const nw = tileLatLng(z, x, y);
  const se = tileLatLng(z, x + 1, y + 1);
  return nw.lat > GARDEN.south && se.lat < GARDEN.north && se.lng > GARDEN.west && nw.lng < GARDEN.east;
}

function intParts(...values) {
  const out = values.map((v) => Number.parseInt(v, 10));
  return out.every((v) => Number.isInteger(v) && v >= 0) ? out : null;
}

function register(ctx) {
  // Paths that fail ({path, count}) or answer with no picture ({path}).
  const faults = { fail: [], garbage: [] };
  const gardenRequests = [];
  ctx.state.resetHooks.push(() => {
    faults.fail = [];
    faults.garbage = [];
    gardenRequests.length = 0;
  });

  const send = (req, res, style, z, x, y) => {
    const fail = faults.fail.find((f) => f.path === req.path);
    if (fail) {
      fail.count -= 1;
      if (fail.count <= 0) faults.fail.splice(faults.fail.indexOf(fail), 1);
      res.status(503).type('text/plain').send('tile unavailable');
      return;
    }
    if (faults.garbage.includes(req.path)) {
      res.type('image/png').send(Buffer.from('this is no picture at all'));
      return;
    }
    res.set('Cache-Control', 'no-store');
    res.type('image/png').send(gridTile(`${z}/${x}/${y}`, { ...STYLES[style], size: req.path.includes('@2x') ? 512 : 256 }));
  };

  const o2 = ctx.origin2.router;
  o2.get('/rastertiles/voyager/:z/:x/:file', (req, res) => {
    const m = /^(\d+)(@2x)?\.png$/.exec(req.params.file);
    const parts = m && intParts(req.params.z, req.params.x, m[1]);
    if (!parts) return res.status(404).send('no such tile');
    return send(req, res, 'street', ...parts);
  });
  // The standard raster tiles of the still location thumbnails: "/{z}/{x}/{y}.png".
  o2.get(/^\/(\d+)\/(\d+)\/(\d+)\.png$/, (req, res) => {
    const parts = intParts(req.params[0], req.params[1], req.params[2]);
    if (!parts) return res.status(404).send('no such tile');
    return send(req, res, 'street', ...parts);
  });
  o2.get('/ArcGIS/rest/services/World_Imagery/MapServer/tile/:z/:y/:x', (req, res) => {
    const parts = intParts(req.params.z, req.params.x, req.params.y);
    if (!parts) return res.status(404).send('no such tile');
    return send(req, res, 'imagery', ...parts);
  });

  // The garden's drone tiles, public like the outside services.
  ctx.app.get('/garden_tiles/:z/:x/:file', (req, res) => {
    const m = /^(\d+)\.png$/.exec(req.params.file);
    const parts = m && intParts(req.params.z, req.params.x, m[1]);
    gardenRequests.push({
      path: req.path,
      authorization: req.get('authorization') ?? null,
      cookie: req.get('cookie') ?? null,
      timeMs: Date.now(),
    });
    if (!parts) return res.status(404).send('no such tile');
    const [z, x, y] = parts;
    if (z < 15 || z > 22 || !insideGarden(z, x, y)) return res.status(404).send('outside the garden');
    return send(req, res, 'garden', z, x, y);
  });

  if (ctx.testRouter) {
    // {"fail": [paths], "count": n (default 1), "garbage": [paths]}
    ctx.testRouter.post('/tile-faults', (req, res) => {
      const b = req.body || {};
      const count = Number.isInteger(b.count) && b.count > 0 ? b.count : 1;
      for (const p of Array.isArray(b.fail) ? b.fail : []) if (typeof p === 'string') faults.fail.push({ path: p, count });
      for (const p of Array.isArray(b.garbage) ? b.garbage : []) if (typeof p === 'string') faults.garbage.push(p);
      res.json({ ok: true });
    });
    const gardenLog = (_req, res) => res.json({ requests: gardenRequests });
    ctx.testRouter.get('/garden-tile-requests', gardenLog);
    ctx.testRouter.post('/garden-tile-requests', gardenLog);
  }
}

module.exports = { register, gridTile, GARDEN };
