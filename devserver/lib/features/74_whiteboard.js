'use strict';
// The one shared board of the server: committed strokes, image layers under
// them, one archived board to restore, and the reference viewport every
// client fits its frame to.
//
//   GET /api/whiteboard   {strokes, images, referenceViewport?, archiveAvailable, archivedAt?}
//
// Socket events (each acknowledged {ok: true, ...} or {error}):
//   "whiteboard:join" {viewportWidth, viewportHeight} -> {ok, referenceViewport}; the first
//       joiner's window becomes the reference (told to everybody as "whiteboard:viewport")
//   "whiteboard:leave"            (no payload, no answer)
//   "whiteboard:stroke" {points, color, width, tool} -> everybody gets the stored stroke
//   "whiteboard:stroke:live" {points, color, width, tool} -> the other sockets get it with userId
//   "whiteboard:undo" {}          the sender's newest stroke goes: "whiteboard:undo" {strokeId}
//   "whiteboard:clear:mine" {}    "whiteboard:clear" {scope: "mine", userId}
//   "whiteboard:clear:all" {}     "whiteboard:clear" {scope: "all"}
//   "whiteboard:blank" {}         the board becomes the one archive: "whiteboard:blank" {archivedAt}
//   "whiteboard:restore" {}       the archive comes back: "whiteboard:restore" {strokes, images}
//   "whiteboard:image:add" {mediaUrl, thumbUrl, x, y, width, height, rotation}
//       -> {ok, image}; everybody gets "whiteboard:image:added"
//
// Test controls:
//   POST /api/test/whiteboard-seed {strokes?, images?, referenceViewport?, archive?}
//        plants records exactly as given (ids and authors included)
//   GET  /api/test/whiteboard      the board as stored, with who has joined
const { badRequest, isPlainObject } = require('../http_errors');

const MAX_POINTS = 20000;
const MAX_WIDTH = 200;
const COLOR = /^#[0-9A-Fa-f]{6}$/;

const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

function readStroke(p) {
  if (!isPlainObject(p)) throw new Error('A stroke must be an object');
  if (!Array.isArray(p.points) || p.points.length < 2) throw new Error('A stroke needs at least two points');
  if (p.points.length > MAX_POINTS) throw new Error('Too many points');
  const points = p.points.map((pt) => {
    if (!isPlainObject(pt) || !isNum(pt.x) || !isNum(pt.y)) throw new Error('Every point needs numbers x and y');
    return { x: pt.x, y: pt.y };
  });
  if (typeof p.color !== 'string' || !COLOR.test(p.color)) throw new Error('"color" must be #RRGGBB');
  if (!isNum(p.width) || p.width <= 0 || p.width > MAX_WIDTH) throw new Error('"width" is out of range');
  if (p.tool !== 'pen' && p.tool !== 'eraser') throw new Error('"tool" must be pen or eraser');
  return { points, color: p.color.toUpperCase(), width: p.width, tool: p.tool };
}

function register(ctx) {
  const { api, state, sockets } = ctx;
  let board;
  let nextId = 1;
  const joined = new Map(); // socket id -> {userId, width, height}

  const reset = () => {
    board = { strokes: [], images: [], referenceViewport: null, archive: null };
    joined.clear();
  };
  reset();
  state.resetHooks.push(reset);

  const nameOf = (userId) => (state.users.get(userId) || {}).displayName || null;
  const snapshot = () => {
    const out = {
      strokes: board.strokes,
      images: board.images,
      archiveAvailable: board.archive !== null,
    };
    if (board.referenceViewport) out.referenceViewport = board.referenceViewport;
    if (board.archive) out.archivedAt = board.archive.archivedAt;
    return out;
  };
  const everybody = (event, payload) => sockets.emitTo(null, event, payload);

  api.get('/whiteboard', (_req, res) => res.json(snapshot()));

  sockets.handle('whiteboard:join', (socket, p) => {
    if (!isPlainObject(p) || !isNum(p.viewportWidth) || !isNum(p.viewportHeight)) {
      throw new Error('"viewportWidth" and "viewportHeight" must be numbers');
    }
    if (p.viewportWidth <= 0 || p.viewportHeight <= 0) throw new Error('The viewport must not be empty');
    joined.set(socket.id, { userId: socket.data.userId, width: p.viewportWidth, height: p.viewportHeight });
    if (!board.referenceViewport) {
      board.referenceViewport = { width: p.viewportWidth, height: p.viewportHeight, sourceUserId: socket.data.userId };
      everybody('whiteboard:viewport', board.referenceViewport);
    }
    return { ok: true, referenceViewport: board.referenceViewport };
  });

  sockets.handle('whiteboard:leave', (socket) => {
    joined.delete(socket.id);
  });
  sockets.onDisconnect((socket) => joined.delete(socket.id));

  sockets.handle('whiteboard:stroke', (socket, p) => {
    const userId = socket.data.userId;
    const stroke = {
      id: `ws-${nextId++}`,
      userId,
      authorName: nameOf(userId),
      ...readStroke(p),
      createdAt: new Date().toISOString(),
    };
    board.strokes.push(stroke);
    everybody('whiteboard:stroke', stroke);
    return { ok: true, stroke };
  });

  sockets.handle('whiteboard:stroke:live', (socket, p) => {
    let stroke;
    try {
      stroke = readStroke(p);
    } catch {
      return; // live strokes are not acknowledged; a bad one is just not relayed
    }
    sockets.beforeTelling();
    socket.broadcast.emit('whiteboard:stroke:live', { userId: socket.data.userId, ...stroke });
  });

  sockets.handle('whiteboard:undo', (socket) => {
    const userId = socket.data.userId;
    for (let i = board.strokes.length - 1; i >= 0; i--) {
      if (board.strokes[i].userId !== userId) continue;
      const [gone] = board.strokes.splice(i, 1);
      everybody('whiteboard:undo', { strokeId: gone.id });
      return { ok: true };
    }
    throw new Error('Nothing to undo');
  });

  sockets.handle('whiteboard:clear:mine', (socket) => {
    const userId = socket.data.userId;
    board.strokes = board.strokes.filter((s) => s.userId !== userId);
    board.images = board.images.filter((i) => i.userId !== userId);
    everybody('whiteboard:clear', { scope: 'mine', userId });
  });

  sockets.handle('whiteboard:clear:all', () => {
    board.strokes = [];
    board.images = [];
    everybody('whiteboard:clear', { scope: 'all' });
  });

  sockets.handle('whiteboard:blank', () => {
    const archivedAt = new Date().toISOString();
    // One archive only: blanking again replaces it.
    board.archive = { strokes: board.strokes, images: board.images, archivedAt };
    board.strokes = [];
    board.images = [];
    everybody('whiteboard:blank', { archivedAt });
  });

  sockets.handle('whiteboard:restore', () => {
    if (!board.archive) throw new Error('Nothing to restore');
    board.strokes = board.archive.strokes;
    board.images = board.archive.images;
    board.archive = null;
    everybody('whiteboard:restore', { strokes: board.strokes, images: board.images });
  });

  sockets.handle('whiteboard:image:add', (socket, p) => {
    if (!isPlainObject(p)) throw new Error('An image layer must be an object');
    if (typeof p.mediaUrl !== 'string' || !p.mediaUrl) throw new Error('"mediaUrl" is required');
    if (p.thumbUrl !== undefined && p.thumbUrl !== null && typeof p.thumbUrl !== 'string') {
      throw new Error('"thumbUrl" must be text');
    }
    for (const k of ['x', 'y', 'width', 'height']) if (!isNum(p[k])) throw new Error(`"${k}" must be a number`);
    if (p.width <= 0 || p.height <= 0) throw new Error('The layer must not be empty');
    const userId = socket.data.userId;
    const image = {
      id: `wi-${nextId++}`,
      userId,
      authorName: nameOf(userId),
      mediaUrl: p.mediaUrl,
      x: p.x,
      y: p.y,
      width: p.width,
      height: p.height,
      rotation: isNum(p.rotation) ? p.rotation : 0,
      createdAt: new Date().toISOString(),
    };
    if (typeof p.thumbUrl === 'string') image.thumbUrl = p.thumbUrl;
    board.images.push(image);
    everybody('whiteboard:image:added', image);
    return { ok: true, image };
  });

  if (ctx.testRouter) {
    ctx.testRouter.post('/whiteboard-seed', (req, res) => {
      const b = req.body || {};
      for (const k of ['strokes', 'images']) {
        if (b[k] !== undefined && !Array.isArray(b[k])) throw badRequest(`"${k}" must be a list`);
      }
      if (b.strokes) board.strokes = b.strokes;
      if (b.images) board.images = b.images;
      if (b.referenceViewport !== undefined) board.referenceViewport = b.referenceViewport;
      if (b.archive !== undefined) board.archive = b.archive;
      res.json({ ok: true });
    });
    ctx.testRouter.get('/whiteboard', (_req, res) =>
      res.json({ ...board, joined: [...joined.entries()].map(([socketId, j]) => ({ socketId, ...j })) }));
  }
}

module.exports = { register };
