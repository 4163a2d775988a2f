'use strict';
// Test-mode routes for the client's HTTP layer (only with --test-mode):
//   POST /api/test-probes/upload   (bearer) a multipart body is read raw and
//        described: {bytes, contentType, fileName, fileContentType, fileBytes}.
//   GET  /api/test-probes/redirect?to=<url>   (public) answers 302 to <url>.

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
}

module.exports = { register };
