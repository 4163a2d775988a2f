'use strict';
// Sticker packs offered to every signed-in user.
const { notFound } = require('../http_errors');

const PNG_1X1 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

function register(ctx) {
  const { api, state } = ctx;

  state.seeders.push((s) => {
    const pack = (id, name, files) => ({
      id,
      name,
      stickers: files.map(([file, label]) => ({ packId: id, file, url: `/api/stickers/file/${file}`, label })),
    });
    s.stickerPacks = [
      pack('cats', 'Cats', [['cat_wave.png', 'Wave'], ['cat_sleep.png', 'Sleep'], ['cat_love.png', 'Love']]),
      pack('dogs', 'Dogs', [['dog_happy.png', 'Happy'], ['dog_sad.png', 'Sad']]),
    ];
  });

  api.get('/stickers/packs', (_req, res) => {
    res.json({ packs: state.stickerPacks });
  });

  api.get('/stickers/file/:file', (req, res) => {
    const known = state.stickerPacks.some((p) => p.stickers.some((st) => st.file === req.params.file));
    if (!known) throw notFound('Sticker not found');
    res.type('png').send(PNG_1X1);
  });
}

module.exports = { register };
