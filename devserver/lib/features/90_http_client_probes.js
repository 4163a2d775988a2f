'use strict';
// Test-mode routes for the client's HTTP layer (only with --test-mode):
//   POST /api/test-probes/upload   (bearer) a multipart body is read raw and
//        described: {bytes, contentType, fileName, fileContentType, fileBytes}.
//   GET  /api/test-probes/redirect?to=<url>   (public) answers 302 to <url>.
//   GET  /api/test-probes/trickle?chunks=N&intervalMs=M   (public) a JSON array
//        of N numbers, one written every M ms after the headers.
//   GET  <origin2>/private/<anything>   answers 401 {"error": "Token expired"},
//        as an outside file host would for a link it no longer honours.

function describeMultipart(raw, contentType) {
  const boundary = /boundary="?([^";]+)"?/.exec(contentType || '');
  const out = { bytes: raw.length, contentType: contentType || null, fileName: null, fileContentType: null, fileBytes: null };
  if (!boundary) return out;
  const text = raw.toString('latin1');
  for (const part of text.split(`--${boundary[1]}`)) {
    const head = part.slice(0, part.indexOf('\r\n\r\n'));
    if (!/name="file"/.test(head)) continue;
    const name = /filename="([^"]*)"/.exec(head);
    const type = /content-type:\s*([^\r\n]+)/i.exec(head);
    out.fileName = name ? Buffer.from(name[1], 'latin1').toString('utf8') : null;
    out.fileContentType = type ? type[1].trim() : null;
    out.fileBytes = part.length - head.length - 4 - 2; // minus the blank line and trailing CRLF
  }
  return out;
}

function register(ctx) {
  if (!ctx.controls) return;

  ctx.api.post('/test-probes/upload', (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => res.json(describeMultipart(Buffer.concat(chunks), req.get('content-type'))));
  });

  ctx.publicApi.get('/test-probes/redirect', (req, res) => {
    res.redirect(302, String(req.query.to || '/api/health'));
  });

  ctx.publicApi.get('/test-probes/trickle', (req, res) => {
    const chunks = Math.max(1, Math.min(100, Number.parseInt(req.query.chunks, 10) || 1));
    const intervalMs = Math.max(0, Math.min(10000, Number.parseInt(req.query.intervalMs, 10) || 0));
    res.status(200).type('application/json');
    res.flushHeaders();
    let sent = 0;
    const next = () => {
      if (res.destroyed) return;
      res.write((sent === 0 ? '[' : ',') + String(sent));
      sent += 1;
      if (sent === chunks) res.end(']');
      else setTimeout(next, intervalMs);
    };
    setTimeout(next, intervalMs);
  });

  ctx.origin2.router.all('/private/{*any}', (_req, res) => {
    res.status(401).json({ error: 'Token expired' });
  });
}

module.exports = { register };
