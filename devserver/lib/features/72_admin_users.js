'use strict';
// What administrators change: people's accounts (activate, deactivate, make
// or remove admin, a new password, new people), sticker packs uploaded as a
// multipart form and the meaning of each sticker. Everyone else gets a 403.
//
// Every sticker upload is recorded (fields, file parts and their names) and
// read back by tests through "/api/test/sticker-uploads".
const { hashPassword } = require('../passwords');
const { badRequest, conflict, forbidden, notFound, isPlainObject } = require('../http_errors');

const MIN_PASSWORD = 8;
const MAX_UPLOAD_BYTES = 20 * 1024 * 1024;

function requireAdmin(req) {
  if (!req.user || req.user.role !== 'admin') throw forbidden('Only administrators can do that');
}

// The whole body of a request, refused past `limit` bytes.
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const pieces = [];
    let size = 0;
    req.on('data', (d) => {
      size += d.length;
      if (size > limit) {
        reject(new (require('../http_errors').HttpError)(413, 'Upload too large'));
        req.destroy();
        return;
      }
      pieces.push(d);
    });
    req.on('end', () => resolve(Buffer.concat(pieces)));
    req.on('error', reject);
  });
}

// The parts of a multipart/form-data body: [{name, fileName|null, contentType, data}].
function parseMultipart(type, body) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(type || '');
  if (!/^multipart\/form-data/i.test(type || '') || !m) throw badRequest('Expected a multipart/form-data body');
  const delimiter = Buffer.from(`--${m[1] || m[2]}`);
  const parts = [];
  let at = body.indexOf(delimiter);
  if (at < 0) throw badRequest('Malformed multipart body');
  for (;;) {
    at += delimiter.length;
    if (body.subarray(at, at + 2).toString() === '--') break;
    if (body.subarray(at, at + 2).toString() !== '\r\n') throw badRequest('Malformed multipart body');
    at += 2;
    const headEnd = body.indexOf('\r\n\r\n', at);
    if (headEnd < 0) throw badRequest('Malformed multipart headers');
    const head = body.subarray(at, headEnd).toString('utf8');
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headEnd + 4);
    if (next < 0) throw badRequest('Malformed multipart body');
    const disposition = /content-disposition:([^\r\n]*)/i.exec(head);
    const name = disposition && /\bname="([^"]*)"/i.exec(disposition[1]);
    if (!name) throw badRequest('A form part has no name');
    const fileName = /\bfilename="([^"]*)"/i.exec(disposition[1]);
    const contentType = /content-type:\s*([^\r\n]*)/i.exec(head);
    parts.push({
      name: name[1],
      fileName: fileName ? fileName[1] : null,
      contentType: contentType ? contentType[1].trim() : null,
      data: body.subarray(headEnd + 4, next),
    });
    at = next + 2;
  }
  return parts;
}

function register(ctx) {
  const { api, state } = ctx;
  state.seeders.push((s) => {
    s.stickerUploads = [];
  });

  api.patch('/users/:id', async (req, res) => {
    requireAdmin(req);
    const user = state.users.get(req.params.id);
    if (!user || user.isBot) throw notFound('User not found');
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    const keys = Object.keys(b);
    if (keys.length !== 1) throw badRequest('Change one thing at a time');
    const self = user.id === req.user.id;
    if ('isActive' in b) {
      if (typeof b.isActive !== 'boolean') throw badRequest('"isActive" must be true or false');
      if (self) throw badRequest('You cannot deactivate yourself');
      if (user.isFounder && !b.isActive) throw badRequest('The founder cannot be deactivated');
      user.isActive = b.isActive;
      if (!b.isActive) {
        for (const session of [...state.sessions.values()]) {
          if (session.userId === user.id) ctx.revokeSession(session.id);
        }
      }
    } else if ('role' in b) {
      if (b.role !== 'admin' && b.role !== 'user') throw badRequest('"role" must be "admin" or "user"');
      if (user.isFounder) throw badRequest("The founder's role cannot change");
      if (self) throw badRequest('You cannot change your own role');
      user.role = b.role;
    } else if ('password' in b) {
      if (typeof b.password !== 'string') throw badRequest('"password" must be a string');
      if (b.password.length < MIN_PASSWORD) throw badRequest(`Password must be at least ${MIN_PASSWORD} characters`);
      user.passwordHash = await hashPassword(b.password);
    } else {
      throw badRequest('Nothing to change');
    }
    res.json({ user: state.userJson(user) });
  });

  api.post('/users', async (req, res) => {
    requireAdmin(req);
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    const { displayName, email, password } = b;
    if (typeof displayName !== 'string' || displayName.trim() === '') throw badRequest('A display name is required');
    if (typeof email !== 'string' || !/^[^@\s]+@[^@\s]+$/.test(email.trim())) throw badRequest('A valid e-mail is required');
    if (typeof password !== 'string' || password.length < MIN_PASSWORD) {
      throw badRequest(`Password must be at least ${MIN_PASSWORD} characters`);
    }
    if (state.findUserByEmail(email)) throw conflict('That e-mail is already in use');
    const user = state.addUser({
      email: email.trim(),
      displayName: displayName.trim(),
      role: 'user',
      passwordHash: await hashPassword(password),
    });
    res.status(201).json({ user: state.userJson(user) });
  });

  api.post('/stickers/packs', async (req, res) => {
    requireAdmin(req);
    const body = await readBody(req, MAX_UPLOAD_BYTES);
    const parts = parseMultipart(req.get('content-type'), body);
    state.stickerUploads.push({
      fields: parts.filter((p) => p.fileName === null).map((p) => ({ name: p.name, value: p.data.toString('utf8') })),
      files: parts.filter((p) => p.fileName !== null).map((p) => ({
        name: p.name,
        fileName: p.fileName,
        contentType: p.contentType,
        size: p.data.length,
      })),
    });
    const namePart = parts.find((p) => p.name === 'name' && p.fileName === null);
    const name = namePart ? namePart.data.toString('utf8').trim() : '';
    if (!name) throw badRequest('A pack name is required');
    const files = parts.filter((p) => p.name === 'files' && p.fileName !== null);
    if (files.length === 0) throw badRequest('Add at least one sticker file');
    for (const f of files) {
      if (!/\.(png|gif|webp)$/i.test(f.fileName) || /[\\/]/.test(f.fileName)) {
        throw badRequest(`Not a sticker file: ${f.fileName}`);
      }
    }
    const id = `pack-${state.stickerPacks.length + 1}-${Date.now().toString(36)}`;
    const pack = { id, name, stickers: [] };
    for (const f of files) {
      state.stickerPngs.set(f.fileName, Buffer.from(f.data));
      pack.stickers.push({ packId: id, file: f.fileName, url: `/api/stickers/file/${encodeURIComponent(f.fileName)}` });
    }
    state.stickerPacks.push(pack);
    res.status(201).json({ pack });
  });

  // {"file", "label"}: an empty label takes the meaning away.
  api.patch('/stickers/packs/:packId/sticker', (req, res) => {
    requireAdmin(req);
    const b = req.body;
    if (!isPlainObject(b) || typeof b.file !== 'string' || typeof b.label !== 'string') {
      throw badRequest('"file" and "label" must be strings');
    }
    const pack = state.stickerPacks.find((p) => p.id === req.params.packId);
    const sticker = pack && pack.stickers.find((s) => s.file === b.file);
    if (!sticker) throw notFound('Sticker not found');
    const label = b.label.trim();
    if (label) sticker.label = label;
    else delete sticker.label;
    res.json({ sticker });
  });

  if (ctx.controls) {
    ctx.testRouter.get('/sticker-uploads', (_req, res) => res.json({ uploads: state.stickerUploads }));
  }
}

module.exports = { register };
