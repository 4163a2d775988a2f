'use strict';
// Media files under "/api/media/file/<name>". A request is let in with the
// bearer header, with "?token=<access token>" or with a signed URL from
// POST /api/media/sign. Seeded files are small PNG pictures (each with a
// thumbnail) and a short stand-in for a video; any name "gen-<word>.<ext>"
// is answered with a small body of its own, so tests can ask for as many
// distinct files as they need. Also seeds the media messages that carry them.
const { makeTilePng } = require('../origin2');
const { makePdf } = require('../pdf_sample');

const MEDIA_PREFIX = '/api/media/file/';

const SEEDED = new Map([
  ['photo-1.png', () => makeTilePng(96, [0xd0, 0x30, 0x30])],
  ['photo-1_thumb.png', () => makeTilePng(24, [0xd0, 0x30, 0x30])],
  ['photo-2.png', () => makeTilePng(64, [0x30, 0x90, 0xd0])],
  ['video-1_thumb.png', () => makeTilePng(24, [0x30, 0xb0, 0x50])],
  ['video-1.mp4', () => Buffer.from('not really a video, but bytes all the same\n'.repeat(32))],
]);

const TYPES = { png: 'image/png', mp4: 'video/mp4', pdf: 'application/pdf', jpg: 'image/jpeg', jpeg: 'image/jpeg' };

// Files a test put in place ("put-media-file"), until the next reset.
const PUT = new Map();

function bodyFor(name) {
  if (PUT.has(name)) return PUT.get(name);
  if (SEEDED.has(name)) return SEEDED.get(name)();
  const m = /^gen-([\w-]{1,64})\.(png|bin|jpg|pdf|mp4)$/.exec(name);
  if (!m) return null;
  if (m[2] === 'png') return makeTilePng(16, [m[1].length * 7 % 256, 0x80, 0x40]);
  // "gen-<word>.pdf" is a real three-page document; "gen-damaged-…" is not one.
  if (m[2] === 'pdf' && !m[1].startsWith('damaged')) return makePdf(m[1], 3);
  return Buffer.from(`generated file ${name}\n`);
}

function register(ctx) {
  const { publicApi, state } = ctx;

  publicApi.get('/media/file/:name', (req, res, next) => {
    const fullPath = req.baseUrl + req.path;
    const serve = () => {
      const body = bodyFor(req.params.name);
      if (!body) return res.status(404).json({ error: 'File not found' });
      const ext = req.params.name.split('.').pop();
      // "gen-stale-…" files are stale at once, for clients' revalidation paths.
      res.set('Cache-Control', req.params.name.startsWith('gen-stale-') ? 'private, max-age=0' : 'private, max-age=86400');
      res.type(TYPES[ext] || 'application/octet-stream');
      // "gen-stream-…" files come without a length, in two pieces.
      if (req.params.name.startsWith('gen-stream-')) {
        const half = Math.floor(body.length / 2);
        res.write(body.subarray(0, half));
        setTimeout(() => res.end(body.subarray(half)), 50);
        return;
      }
      res.send(body);
    };
    if (req.query.sig !== undefined && ctx.verifySignedMediaUrl({ path: fullPath, query: req.query })) return serve();
    // The shared bearer check looks for "?token=" by the full path, which a
    // route of the public router does not see; hand it over as the header.
    if (!req.get('authorization') && typeof req.query.token === 'string') req.headers.authorization = `Bearer ${req.query.token}`;
    ctx.requireAuth(req, res, (err) => (err ? next(err) : serve()));
  });

  // Test control "put-media-file" {name, base64}: serves those bytes under
  // the name (a real photo or video for the clients' readers).
  if (ctx.controls) {
    ctx.testRouter.post('/put-media-file', (req, res) => {
      const { name, base64 } = req.body || {};
      if (typeof name !== 'string' || !/^[\w.-]{1,80}$/.test(name) || typeof base64 !== 'string') {
        return res.status(400).json({ error: '"name" and "base64" are required' });
      }
      PUT.set(name, Buffer.from(base64, 'base64'));
      res.json({ ok: true, url: MEDIA_PREFIX + name });
    });
  }

  // Media messages in the direct conversation, older than its text history
  // and read by both, so the newest message and the unread counts stay as
  // the base seed has them.
  state.seeders.push((st, { empty }) => {
    PUT.clear();
    if (empty || !st.conversations.get('c-anna-bence')) return;
    const now = Date.now();
    const at = (minutesAgo) => new Date(now - minutesAgo * 60000).toISOString();
    const readBy = (senderId, when) =>
      ['u-anna', 'u-bence'].filter((id) => id !== senderId).map((userId) => ({ userId, at: when }));
    const media = (file, extra) => ({
      url: MEDIA_PREFIX + file,
      thumbUrl: null,
      mimeType: null,
      size: null,
      name: null,
      durationMs: null,
      width: null,
      height: null,
      ...extra,
    });
    const seed = [
      { id: 'm-ab-media-1', senderId: 'u-bence', type: 'image', minutes: 240,
        media: media('photo-1.png', { thumbUrl: MEDIA_PREFIX + 'photo-1_thumb.png', mimeType: 'image/png', name: 'cats.png', size: 400, width: 96, height: 96 }) },
      { id: 'm-ab-media-2', senderId: 'u-bence', type: 'video', minutes: 235,
        media: media('video-1.mp4', { thumbUrl: MEDIA_PREFIX + 'video-1_thumb.png', mimeType: 'video/mp4', name: 'garden.mp4', durationMs: 3000 }) },
      { id: 'm-ab-media-3', senderId: 'u-anna', type: 'image', minutes: 230,
        media: media('photo-2.png', { mimeType: 'image/png', name: 'mine.png' }) },
    ];
    // Oldest first, ahead of the text messages.
    const list = st.messagesOf('c-anna-bence');
    const made = seed.map((s) =>
      st.addMessage('c-anna-bence', { id: s.id, senderId: s.senderId, type: s.type, media: s.media, createdAt: at(s.minutes), readBy: readBy(s.senderId, at(s.minutes)) }),
    );
    for (const m of made) list.splice(list.indexOf(m), 1);
    list.unshift(...made);
  });
}

module.exports = { register };
