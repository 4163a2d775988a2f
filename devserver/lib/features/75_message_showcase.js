'use strict';
// Test control "message-showcase": a group conversation "c-showcase" holding
// every kind of message the client draws (each type, replies, forwarded,
// edited, deleted, translated, reactions, stored previews, a bot), and with
// {count: N} N more mixed messages for scrolling through a long history.
const { badRequest, isPlainObject } = require('../http_errors');
const { iso } = require('../state');

const MEMBERS = ['u-anna', 'u-bence', 'u-csilla', 'u-nivora'];
const HEART = '\u2764\uFE0F';
const THUMBS = '\u{1F44D}\u{1F3FB}';
const PARTY = '\u{1F973}';

function media(name, extra = {}) {
  return {
    url: `/api/media/file/${name}`,
    thumbUrl: null,
    mimeType: null,
    size: null,
    name: null,
    durationMs: null,
    width: null,
    height: null,
    ...extra,
  };
}

// Every kind once, oldest first: [id suffix, sender, fields].
function showcase(now) {
  const ended = iso(now - 30 * 60000);
  return [
    ['system', 'u-anna', { type: 'system', text: 'Anna created the group "Showcase"' }],
    ['text-1', 'u-bence', { text: 'Good morning, everyone!' }],
    ['text-2', 'u-bence', { text: 'Who is up for a walk *after lunch*?' }],
    ['text-3', 'u-anna', { text: '*Me!* Let us go at _ten_, see https://quillo.example/park' }],
    ['edited', 'u-anna', { text: 'I will bring the ~umbrella~ sunscreen', editedAt: iso(now - 50 * 60000) }],
    ['forwarded', 'u-csilla', { text: 'Weather: sunny all day', forwarded: true }],
    ['emoji-text', 'u-csilla', { text: ':smile: :grin: :joy:' }],
    ['unicode-emoji', 'u-bence', { text: `${HEART} ${PARTY}` }],
    ['sticker', 'u-bence', { type: 'sticker', sticker: { packId: 'cats', file: 'cat_wave.png', url: '/api/stickers/file/cat_wave.png', size: 150 } }],
    ['emoji', 'u-anna', { type: 'emoji', emoji: { packId: 'yellow_heads', id: 'smile', label: 'Smile' } }],
    ['image', 'u-bence', { type: 'image', media: media('photo-1.png', { thumbUrl: '/api/media/file/photo-1_thumb.png', mimeType: 'image/png', width: 96, height: 96 }) }],
    ['image-caption', 'u-anna', { type: 'image', text: 'The park from above', media: media('photo-2.png', { mimeType: 'image/png', width: 1600, height: 1200 }) }],
    ['video', 'u-bence', { type: 'video', media: media('video-1.mp4', { thumbUrl: '/api/media/file/video-1_thumb.png', mimeType: 'video/mp4', durationMs: 12000, width: 1080, height: 1920 }) }],
    ['video-bare', 'u-csilla', { type: 'video', media: media('gen-bare.mp4', { mimeType: 'video/mp4', durationMs: 4000, width: 640, height: 360 }) }],
    ['pdf', 'u-anna', { type: 'file', media: media('gen-plan.pdf', { mimeType: 'application/pdf', name: 'plan.pdf', size: 48213 }) }],
    ['file', 'u-bence', { type: 'file', media: media('gen-notes.bin', { mimeType: 'application/octet-stream', name: 'notes.bin', size: 2048 }) }],
    ['audio', 'u-csilla', { type: 'audio', media: media('gen-voice.bin', { mimeType: 'audio/ogg', durationMs: 7000 }) }],
    ['location', 'u-anna', { type: 'location', location: { lat: 47.49791, lng: 19.04023, label: 'Vörösmarty tér' } }],
    ['live', 'u-bence', { type: 'location', location: { lat: 47.5, lng: 19.05, isLive: true, sessionId: 'live-1', expiresAt: iso(now + 3600000) } }],
    ['live-ended', 'u-anna', { type: 'location', location: { lat: 47.51, lng: 19.06, isLive: true, sessionId: 'live-2', expiresAt: ended, endedAt: ended } }],
    ['contact', 'u-csilla', { type: 'contact', contact: { name: 'Dr. Kovács', phones: ['+36 1 234 5678'], emails: ['vet@example.com'] } }],
    ['reply-text', 'u-bence', { text: 'Ten is perfect', replyTo: { messageId: 'm-sc-text-3', senderId: 'u-anna', preview: 'Me! Let us go at ten', type: 'text', thumbUrl: null } }],
    ['reply-image', 'u-anna', { text: 'Nice picture', replyTo: { messageId: 'm-sc-image', senderId: 'u-bence', preview: 'Photo', type: 'image', thumbUrl: '/api/media/file/photo-1_thumb.png' } }],
    ['reply-video', 'u-csilla', { text: 'Cute', replyTo: { messageId: 'm-sc-video', senderId: 'u-bence', preview: 'Video', type: 'video', thumbUrl: '/api/media/file/video-1_thumb.png' } }],
    ['reply-sticker', 'u-csilla', { type: 'sticker', sticker: { packId: 'dogs', file: 'dog_happy.png', url: '/api/stickers/file/dog_happy.png', size: 120 }, replyTo: { messageId: 'm-sc-sticker', senderId: 'u-bence', preview: 'Sticker', type: 'sticker', thumbUrl: '/api/stickers/file/cat_wave.png' } }],
    ['reply-unknown', 'u-anna', { text: 'Answering an old one', replyTo: { messageId: 'm-gone', senderId: 'u-ghost', preview: 'Something old', type: 'file', thumbUrl: '/api/media/file/photo-1_thumb.png' } }],
    ['deleted', 'u-bence', { text: null, deleted: true }],
    ['link', 'u-anna', { text: 'Route: https://maps.example/route', linkPreviews: [{ url: 'https://maps.example/route', kind: 'link', title: 'The walking route', description: 'Four kilometres along the river', imageUrl: null, siteName: 'Maps', author: null }] }],
    ['film', 'u-bence', { text: 'Tonight: https://www.imdb.com/title/tt0000001/', imdbPreviews: [{ imdbId: 'tt0000001', title: 'The Long Walk', year: '1999', released: '', runtime: '', genre: '', actors: '', plot: '', country: '', poster: null, imdbRating: '7.9' }] }],
    ['translated', 'u-csilla', { text: 'Ki hozza a vizet?', translations: { en: 'Who brings the water?' } }],
    ['bot', 'u-nivora', { text: 'Reminder: the cats are fed at six.' }],
    ['reactions', 'u-anna', {
      text: 'See you all there',
      reactions: [
        { userId: 'u-bence', emoji: PARTY },
        { userId: 'u-csilla', emoji: HEART },
        { userId: 'u-bence', emoji: HEART },
        { userId: 'u-nivora', emoji: '\u{1F600}' },
      ],
    }],
    ['own-1', 'u-anna', { text: 'First of three' }],
    ['own-2', 'u-anna', { text: 'Second of three' }],
    ['own-3', 'u-anna', { text: 'Third of three', reactions: [{ userId: 'u-bence', emoji: THUMBS }] }],
  ];
}

// A repeating mix of kinds for long histories.
function mixed(i) {
  const sender = MEMBERS[i % 3];
  switch (i % 8) {
    case 0:
      return [sender, { text: `Message ${i}: a line of ordinary chat text` }];
    case 1:
      return [sender, { text: `Message ${i} with *bold*, _italic_ and a longer tail that wraps onto a second line in the bubble` }];
    case 2:
      return [sender, { type: 'image', media: media(`gen-p${i % 50}.png`, { thumbUrl: `/api/media/file/gen-t${i % 50}.png`, width: 400, height: 300 }) }];
    case 3:
      return [sender, { text: ':smile: :joy:' }];
    case 4:
      return [sender, { type: 'sticker', sticker: { packId: 'cats', file: 'cat_love.png', url: '/api/stickers/file/cat_love.png', size: 120 } }];
    case 5:
      return [sender, { text: `Reply ${i}`, replyTo: { messageId: `m-sc-n${i - 1}`, senderId: MEMBERS[(i - 1) % 3], preview: 'earlier', type: 'text', thumbUrl: null } }];
    case 6:
      return [sender, { text: `Message ${i}`, reactions: [{ userId: 'u-bence', emoji: HEART }] }];
    default:
      return [sender, { type: 'file', media: media(`gen-f${i}.bin`, { name: `file-${i}.bin`, size: 1000 + i }) }];
  }
}

function register(ctx) {
  const { state } = ctx;
  if (!ctx.controls) return;
  ctx.testRouter.post('/message-showcase', (req, res) => {
    const b = req.body || {};
    if (!isPlainObject(b)) throw badRequest('body must be an object');
    const count = b.count === undefined ? 0 : b.count;
    if (!Number.isInteger(count) || count < 0 || count > 50000) throw badRequest('"count" must be 0 to 50000');
    // "now" (ISO time) stamps the messages against a client's own clock
    // (a test's virtual one) instead of the server's.
    let now = Date.now();
    if (b.now !== undefined) {
      now = typeof b.now === 'string' ? Date.parse(b.now) : NaN;
      if (!Number.isFinite(now)) throw badRequest('"now" must be an ISO time');
    }
    if (!state.conversations.has('c-showcase')) {
      state.addConversation({
        id: 'c-showcase',
        type: 'group',
        name: 'Showcase',
        members: MEMBERS,
        admins: ['u-anna'],
        createdBy: 'u-anna',
        createdAt: iso(now - 86400000),
      });
    }
    state.messages.set('c-showcase', []);
    const add = (id, sender, fields, at) => {
      const m = state.addMessage('c-showcase', { id, senderId: sender, createdAt: iso(at), ...fields });
      m.readBy = MEMBERS.filter((u) => u !== sender).map((userId) => ({ userId, at: m.createdAt }));
      m.reactions = (fields.reactions || []).map((r) => ({ ...r, at: m.createdAt }));
    };
    for (let i = 0; i < count; i++) {
      const [sender, fields] = mixed(i);
      add(`m-sc-n${i}`, sender, fields, now - 2 * 3600000 - (count - i) * 1000);
    }
    const kinds = showcase(now);
    kinds.forEach(([suffix, sender, fields], i) => {
      add(`m-sc-${suffix}`, sender, fields, now - (kinds.length - i) * 60000);
    });
    res.json({ ok: true, conversationId: 'c-showcase', count: state.messagesOf('c-showcase').length });
  });
}

module.exports = { register };
