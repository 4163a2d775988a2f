'use strict';
// Previews of links in messages: the server's lookups ("/api/link-preview",
// "/api/youtube/:id", "/api/imdb/:id") with answers set by the tests, and on
// the second origin the outside web that the client reaches through its
// host-override setting: pages with every meta-tag form, pages that answer
// per user agent, challenge pages, redirects, a page far beyond the client's
// cut that records how much it sent, the oEmbed endpoints and images.
const { makeTilePng } = require('../origin2');

function page(head, body = '') {
  return `<!doctype html><html><head><meta charset="utf-8">${head}</head><body>${body}</body></html>`;
}

const og = (key, value) => `<meta property="${key}" content="${value}">`;
const named = (key, value) => `<meta name="${key}" content="${value}">`;

// Pages of the outside web by name (GET /pages/<name> on the second origin).
const PAGES = {
  full: () =>
    page(og('og:title', 'Lake walk in autumn') + og('og:description', 'Ten photos &amp; a map') +
      og('og:image', '/img/lake.png') + og('og:site_name', 'Walks Weekly')),
  'content-first': () =>
    page('<meta content="Content first title" property="og:title">' +
      '<meta content="//' + 'cdn.walks.test/img/first.png" property="og:image">'),
  'single-quotes': () =>
    page("<meta property='og:title' content='Single quoted title'>" +
      "<meta property='og:description' content='Single quoted description'>"),
  twitter: () =>
    page(named('twitter:title', 'Bird title') + named('twitter:image:src', 'https://img.walks.test/bird.png') +
      named('description', 'Plain description')),
  'title-element': () => page('<title>Only the title element</title>'),
  'image-only': () => page(og('og:image', 'img/only.png') + og('og:site_name', 'Image Site')),
  'title-is-site': () =>
    page(og('og:title', 'walks weekly') + og('og:site_name', 'Walks Weekly') +
      og('og:image', '/img/site.png')),
  bare: () => page('', '<p>Nothing to preview</p>'),
  challenge: () => page('<title>Just a moment...</title>', '<p>Checking your browser</p>'),
  'cf-marker': () => page(og('og:title', 'Hidden') + '<script>window._cf_chl_opt={}</script>' +
    '<script src="https://challenges.cloudflare.com/x.js"></script>'),
};

function register(ctx) {
  const { api, state } = ctx;

  state.seeders.push((s) => {
    s.linkPreviewAnswers = new Map();
    s.youtubeAnswers = new Map();
    s.imdbAnswers = new Map();
    s.oembedAnswers = { youtube: null, tiktok: null };
    s.hugePage = { requests: 0, bytesSent: 0, closedEarly: 0 };
    s.slowPage = { requests: 0, closed: 0 };
  });

  // The server's page lookup: a set answer for the URL, else a poor preview
  // (url and kind only), as a real server gives for a page it could not read.
  api.get('/link-preview', (req, res) => {
    const url = String(req.query.url || '');
    const kind = String(req.query.kind || 'link');
    if (state.linkPreviewAnswers.has(url)) {
      const answer = state.linkPreviewAnswers.get(url);
      if (answer && answer.status) return res.status(answer.status).json(answer.body ?? {});
      return res.json({ preview: answer });
    }
    res.json({ preview: { url, kind, title: '' } });
  });

  api.get('/youtube/:id', (req, res) => {
    const id = req.params.id;
    if (state.youtubeAnswers.has(id)) {
      const answer = state.youtubeAnswers.get(id);
      if (answer === null) return res.status(404).json({ error: 'Video not found' });
      return res.json({ preview: answer });
    }
    res.json({
      preview: {
        videoId: id, title: `Video ${id}`,
        thumbnail: `https://i.ytimg.com/vi/${id}/hqdefault.jpg`, viewCount: 1234, likeCount: 56,
      },
    });
  });

  api.get('/imdb/:id', (req, res) => {
    const id = req.params.id;
    if (state.imdbAnswers.has(id)) {
      const answer = state.imdbAnswers.get(id);
      if (answer === null) return res.status(404).json({ error: 'Title not found' });
      return res.json({ preview: answer });
    }
    if (!/^tt\d{7,}$/.test(id)) return res.status(404).json({ error: 'Title not found' });
    res.json({
      preview: {
        imdbId: id, title: `Film ${id}`, year: '1999', released: '31 Mar 1999', runtime: '136 min',
        genre: 'Action, Sci-Fi', actors: 'Ann Example, Bo Sample', plot: 'A film made for tests.',
        country: 'Hungary', poster: `https://m.media-amazon.com/images/${id}.png`, imdbRating: '8.7',
      },
    });
  });

  if (ctx.controls) {
    // {answers: {url: preview | null | {status, body}}}: answers of "/api/link-preview".
    ctx.testRouter.post('/link-preview-answers', (req, res) => {
      for (const [url, answer] of Object.entries(req.body?.answers || {}))
        state.linkPreviewAnswers.set(url, answer);
      res.json({ ok: true });
    });
    // {previews: {id: preview | null}}: null answers 404.
    ctx.testRouter.post('/youtube-answers', (req, res) => {
      for (const [id, answer] of Object.entries(req.body?.previews || {}))
        state.youtubeAnswers.set(id, answer);
      res.json({ ok: true });
    });
    ctx.testRouter.post('/imdb-answers', (req, res) => {
      for (const [id, answer] of Object.entries(req.body?.previews || {}))
        state.imdbAnswers.set(id, answer);
      res.json({ ok: true });
    });
    // {youtube?: {status, body}, tiktok?: {status, body}}: the oEmbed endpoints' answers.
    ctx.testRouter.post('/oembed-answers', (req, res) => {
      for (const site of ['youtube', 'tiktok'])
        if (site in (req.body || {})) state.oembedAnswers[site] = req.body[site];
      res.json({ ok: true });
    });
    ctx.testRouter.all('/huge-page', (_req, res) => res.json(state.hugePage));
    ctx.testRouter.all('/slow-page', (_req, res) => res.json(state.slowPage));
  }

  const o2 = ctx.origin2.router;
  const agentOf = (req) => String(req.get('user-agent') || '');
  const isCrawler = (req) => agentOf(req).startsWith('facebookexternalhit/');

  o2.get('/pages/:name', (req, res) => {
    const make = PAGES[req.params.name];
    if (!make) return res.status(404).type('text/html').send(page('<title>Not found</title>'));
    res.type('text/html').send(make());
  });
  // 403 to the messenger agent, the page to the crawler.
  o2.get('/picky/:name', (req, res) => {
    if (!isCrawler(req)) return res.status(403).type('text/html').send(page('<title>Forbidden</title>'));
    res.type('text/html').send(PAGES.full());
  });
  // 503 to the messenger agent, the page to the crawler.
  o2.get('/flaky/:name', (req, res) => {
    if (!isCrawler(req)) return res.status(503).type('text/html').send('busy');
    res.type('text/html').send(PAGES.full());
  });
  // A redirect to any address (?to=), or along a path of this origin.
  o2.get('/redirect', (req, res) => res.redirect(302, String(req.query.to || '/pages/full')));
  o2.get('/redirect-private', (_req, res) => res.redirect(302, 'http://10.0.0.1/admin'));

  // 64 MiB of page after a head with meta tags, written as the reader takes
  // it; records what it managed to send before the client went.
  o2.get('/huge/:name', (req, res) => {
    const stats = state.hugePage;
    stats.requests += 1;
    const total = 64 * 1024 * 1024;
    const filler = Buffer.alloc(64 * 1024, 'x');
    let sent = 0;
    res.type('text/html');
    const head = Buffer.from(page(og('og:title', 'Huge page') + og('og:image', '/img/huge.png')).replace('</body></html>', ''));
    res.write(head);
    sent += head.length;
    stats.bytesSent += head.length;
    let closed = false;
    res.on('close', () => {
      if (!res.writableFinished) stats.closedEarly += 1;
      closed = true;
    });
    const pump = () => {
      while (!closed && sent < total) {
        sent += filler.length;
        stats.bytesSent += filler.length;
        if (!res.write(filler)) return res.once('drain', pump);
      }
      if (!closed) res.end('</body></html>');
    };
    pump();
  });

  // Pages built to make backtracking tag patterns take minutes: about
  // 880 KB of tags that never close ("metas", "titles") or of content
  // attributes without a key ("contents"), after a title element.
  const HOSTILE = {
    metas: '<meta property="og:title" ',
    titles: '<title',
    contents: '<meta content="x" content="y" ',
  };
  o2.get('/hostile/:kind', (req, res) => {
    const unit = HOSTILE[req.params.kind];
    if (!unit) return res.status(404).type('text/html').send('no such page');
    const body = '<html><head><title>Hostile page</title>' + unit.repeat(Math.floor(880000 / unit.length));
    res.type('text/html').send(body);
  });

  // A page that never ends: one byte every 200 ms until the reader goes.
  o2.get('/slow/:name', (req, res) => {
    res.type('text/html');
    res.write(page(og('og:title', 'Slow page')).replace('</body></html>', ''));
    state.slowPage.requests += 1;
    const timer = setInterval(() => res.write(' '), 200);
    res.on('close', () => {
      clearInterval(timer);
      state.slowPage.closed += 1;
    });
  });

  // The photo site: posts and reels with tags; "login" shows only the login page.
  o2.get(['/p/:id', '/reel/:id', '/reels/:id', '/tv/:id'], (req, res) => {
    if (req.params.id === 'login')
      return res.type('text/html').send(page('<title>Login • Instagram</title>'));
    res.type('text/html').send(page(
      og('og:title', 'Kata Example on Instagram: "Sunset over the lake"') +
      og('og:description', '120 likes, 4 comments - kata.example on June 1, 2026') +
      og('og:image', `/img/ig-${req.params.id}.png`)));
  });

  // The short-video site: "embedded" pages carry the app's JSON, "user-only"
  // only the user name, "logo" a generic title and the site's logo.
  o2.get('/:user/video/:id', (req, res) => {
    const user = req.params.user.replace(/^@/, '');
    const id = req.params.id;
    if (id === 'embedded')
      return res.type('text/html').send(page('<title>TikTok - Make Your Day</title>',
        `<script id="data">{"itemInfo":{"desc":"Dance \\u0026 \\"fun\\"","video":{"originCover":"https://p16.tiktokcdn.test/cover-${user}.png"},"author":{"uniqueId":"${user}"}}}</script>`));
    if (id === 'user-only')
      return res.type('text/html').send(page(og('og:title', 'Clip by ' + user),
        `<script>{"uniqueId":"${user}"}</script>`));
    if (id === 'logo')
      return res.type('text/html').send(page(og('og:title', 'TIKTOK - MAKE YOUR DAY') +
        og('og:image', 'https://sf16.tiktokcdn.test/obj/tiktok-web-common/logo.png')));
    res.status(404).type('text/html').send(page('<title>Not found</title>'));
  });

  // Both oEmbed endpoints live at "/oembed"; the video site's is asked with
  // format=json.
  o2.get('/oembed', (req, res) => {
    const site = req.query.format === 'json' ? 'youtube' : 'tiktok';
    const set = state.oembedAnswers[site];
    if (set) return res.status(set.status || 200).json(set.body ?? {});
    const link = String(req.query.url || '');
    if (site === 'youtube') {
      const id = (link.match(/[?&]v=([A-Za-z0-9_-]{11})/) || [])[1] || 'unknown';
      return res.json({ title: `Oembed ${id}`, thumbnail_url: `https://i.ytimg.com/vi/${id}/hqdefault.jpg` });
    }
    const user = (link.match(/tiktok\.com\/@([^/?#]+)/i) || [])[1];
    res.json(user ? { title: `Clip by ${user}`, author_name: user } : {});
  });

  // Pictures: a PNG in a colour of the name's own.
  const pngs = new Map();
  const colourPng = (name) => {
    if (!pngs.has(name)) {
      let h = 7;
      for (const ch of name) h = (h * 31 + ch.charCodeAt(0)) >>> 0;
      pngs.set(name, makeTilePng(64, [60 + (h % 160), 60 + ((h >> 8) % 160), 60 + ((h >> 16) % 160)]));
    }
    return pngs.get(name);
  };
  o2.get(['/img/:name', '/vi/:id/:file', '/images/:name', '/cover-:name'], (req, res) => {
    res.type('png').send(colourPng(req.path));
  });
}

module.exports = { register };
