'use strict';
// The media bank: each user's own photos and videos, newest first, the same
// on every device of the account.
//
//   GET    /api/media-bank        {items: [{id, type, media, createdAt}]}
//   DELETE /api/media-bank/:id    {ok}; only an item of the caller's own bank
//   DELETE /api/media-bank        {ok}; empties the caller's bank
//   (uploads: POST /api/media-bank and the resumable sessions with purpose
//   "media-bank", in 60_media_upload.js, put the new item in front)
// Every change sends "mediabank:changed" {at} to the owner's sockets.
//
// Test control:
//   POST /api/test/media-bank {userId, items?: [raw item objects], generate?: n,
//        notify?: bool} replaces the user's bank with the items exactly as
//        given, or with n generated pictures and videos spread over n / 12
//        days, newest first ("mb-gen-<n>"); notify sends the change event.
const { badRequest, notFound } = require('../http_errors');

const MEDIA = '/api/media/file/';

function picture(id, createdAt, name) {
  return {
    id,
    type: 'image',
    media: {
      url: `${MEDIA}${name}`,
      thumbUrl: null,
      mimeType: 'image/png',
      size: 2048,
      name,
      durationMs: null,
      width: 96,
      height: 96,
    },
    createdAt,
  };
}

function video(id, createdAt) {
  return {
    id,
    type: 'video',
    media: {
      url: `${MEDIA}video-1.mp4`,
      thumbUrl: `${MEDIA}video-1_thumb.png`,
      mimeType: 'video/mp4',
      size: 1344,
      name: 'garden.mp4',
      durationMs: 65000,
      width: 1280,
      height: 720,
    },
    createdAt,
  };
}

// n items newest first, a dozen a day, every seventh a video.
function generated(n, now) {
  const items = [];
  for (let i = 0; i < n; i++) {
    const at = new Date(now - Math.floor(i / 12) * 86400000 - (i % 12) * 60000).toISOString();
    const id = `mb-gen-${i}`;
    items.push(i % 7 === 3 ? video(id, at) : picture(id, at, `gen-bank${i}.png`));
  }
  return items;
}

function register(ctx) {
  const { api, state, sockets } = ctx;
  let banks = new Map(); // userId -> [item], newest first

  const bankOf = (userId) => {
    if (!banks.has(userId)) banks.set(userId, []);
    return banks.get(userId);
  };
  const changed = (userId) => {
    sockets.emitToUsers([userId], 'mediabank:changed', { at: new Date().toISOString() });
  };

  // Anna's bank holds a few pictures and a video from this week.
  state.seeders.push((_state, { empty }) => {
    banks = new Map();
    if (empty) return;
    const now = Date.now();
    const ago = (hours) => new Date(now - hours * 3600000).toISOString();
    // The newest three belong to today also just after midnight: squeezed
    // into the part of the day gone so far, in the same order.
    const midnight = new Date(now).setHours(0, 0, 0, 0);
    const today = (hours) =>
      new Date(now - Math.min(hours * 3600000, ((now - midnight) * hours) / 3)).toISOString();
    banks.set('u-anna', [
      picture('mb-seed-1', today(0.5), 'photo-1.png'),
      video('mb-seed-2', today(1)),
      picture('mb-seed-3', today(2), 'photo-2.png'),
      picture('mb-seed-4', ago(26), 'gen-bankseed4.png'),
      picture('mb-seed-5', ago(27), 'gen-bankseed5.png'),
      picture('mb-seed-6', ago(24 * 6), 'gen-bankseed6.png'),
    ]);
  });

  ctx.mediaBankAdded = (userId, item) => {
    bankOf(userId).unshift(item);
    changed(userId);
  };

  api.get('/media-bank', (req, res) => {
    res.json({ items: bankOf(req.user.id) });
  });

  api.delete('/media-bank/:id', (req, res) => {
    const items = bankOf(req.user.id);
    const i = items.findIndex((item) => item && item.id === req.params.id);
    if (i < 0) throw notFound('Media bank item not found');
    items.splice(i, 1);
    changed(req.user.id);
    res.json({ ok: true });
  });

  api.delete('/media-bank', (req, res) => {
    banks.set(req.user.id, []);
    changed(req.user.id);
    res.json({ ok: true });
  });

  if (ctx.testRouter) {
    ctx.testRouter.post('/media-bank', (req, res) => {
      const b = req.body || {};
      if (typeof b.userId !== 'string' || !state.users.has(b.userId)) throw badRequest('Unknown user');
      let items;
      if (Array.isArray(b.items)) items = b.items;
      else if (Number.isInteger(b.generate) && b.generate >= 0 && b.generate <= 100000) items = generated(b.generate, Date.now());
      else throw badRequest('"items" (an array) or "generate" (a count) is required');
      banks.set(b.userId, items);
      if (b.notify === true) changed(b.userId);
      res.json({ ok: true, count: items.length });
    });
  }
}

module.exports = { register };
