'use strict';
// The journal: each user's notes, checklists and tickets, stored only as the
// sealed texts the client sends (the server never holds the vault key in the
// clear, only wrapped under a key of the user's identity), and the old notes
// feature that the client imports once.
//
//   GET  /api/journal/vault                 {vault: {wrappedCiphertext, wrappedNonce}} or 404
//   PUT  /api/journal/vault                 {wrappedCiphertext, wrappedNonce} -> {ok}
//   GET  /api/journal/sync?sinceMs=N         {profile, items, attachments}: rows stamped at or
//                                            after N (the profile when stamped so)
//   PUT  /api/journal/profile               {phoneCiphertext, phoneNonce, addressCiphertext,
//                                            addressNonce, updatedAtMs} -> {ok}
//   PUT  /api/journal/items/:clientId        {kind, ciphertext, nonce, updatedAtMs, deleted}
//                                            -> {item: {id, clientId, ...}}
//   POST /api/journal/attachments           multipart: itemClientId, attachmentClientId,
//                                            fileNameCiphertext, fileNameNonce, mimeCiphertext,
//                                            mimeNonce, updatedAtMs and the part "file"
//                                            -> {attachment: {id, ...}}; the bytes go to disk
//   GET  /api/journal/attachments/:id/file  the sealed bytes
//   GET  /api/notes                         {notes: [{id, text, obsolete}]}
//   PATCH /api/notes/:id                    {obsolete: true} -> {note}
// Every change sends "journal:changed" {at} to the user's sockets.
//
// Test controls (what another client of the same identity would do, and
// damage a client must survive):
//   POST /api/test/journal-seal {userId, identitySeed, item: {clientId, kind, title, body,
//        checklistItems, ticketCategory, ticketDateMs, updatedAtMs, deleted},
//        attachments: [{attachmentClientId, fileName, mimeType, contentBase64, updatedAtMs}]}
//        seals with the vault key unwrapped by that seed, as a client would
//   POST /api/test/journal-open {userId, identitySeed} -> every row opened (items, files)
//   POST /api/test/journal-dump {userId} -> the rows as stored, files as base64
//   POST /api/test/journal-damage {userId, clientId} spoils an item's sealed payload
//   POST /api/test/journal-plant-attachment {userId, attachment: {...raw fields},
//        contentBase64} stores an attachment row exactly as given
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { badRequest, notFound, isPlainObject } = require('../http_errors');

const WRAP_LABEL = 'pexrud-wilmost-bazqe-k7';
const MAX_ATTACHMENT_BYTES = 64 * 1024 * 1024;
const KINDS = new Set(['note', 'checklist', 'ticket']);

const isStr = (v) => typeof v === 'string';

function seal(key, plaintext) {
  const nonce = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', key, nonce);
  const body = Buffer.concat([c.update(plaintext), c.final(), c.getAuthTag()]);
  return { ciphertext: body.toString('base64'), nonce: nonce.toString('base64') };
}

function open(key, ciphertextB64, nonceB64) {
  const body = Buffer.from(ciphertextB64, 'base64');
  const d = crypto.createDecipheriv('aes-256-gcm', key, Buffer.from(nonceB64, 'base64'));
  d.setAuthTag(body.subarray(body.length - 16));
  return Buffer.concat([d.update(body.subarray(0, body.length - 16)), d.final()]);
}

const sealJson = (key, obj) => seal(key, Buffer.from(JSON.stringify(obj), 'utf8'));
const openJson = (key, c, n) => JSON.parse(open(key, c, n).toString('utf8'));
const sealValue = (key, v) => (v ? sealJson(key, { v }) : { ciphertext: '', nonce: '' });
const openValue = (key, c, n) => (c && n ? openJson(key, c, n).v ?? '' : '');

function sealBlob(key, bytes) {
  const nonce = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', key, nonce);
  return Buffer.concat([nonce, c.update(bytes), c.final(), c.getAuthTag()]);
}

function openBlob(key, blob) {
  const d = crypto.createDecipheriv('aes-256-gcm', key, blob.subarray(0, 12));
  d.setAuthTag(blob.subarray(blob.length - 16));
  return Buffer.concat([d.update(blob.subarray(12, blob.length - 16)), d.final()]);
}

// The multipart fields and the "file" part of a body.
function multipart(raw, contentType) {
  const boundary = /boundary="?([^";]+)"?/.exec(contentType || '');
  if (!boundary) return null;
  const marker = Buffer.from(`--${boundary[1]}`, 'latin1');
  const fields = {};
  let file = null;
  let at = raw.indexOf(marker);
  while (at !== -1) {
    const next = raw.indexOf(marker, at + marker.length);
    if (next === -1) break;
    const part = raw.subarray(at + marker.length, next);
    const split = part.indexOf('\r\n\r\n');
    if (split !== -1) {
      const head = part.subarray(0, split).toString('latin1');
      const name = /name="([^"]*)"/.exec(head);
      const body = part.subarray(split + 4, part.length - 2);
      if (name && name[1] === 'file' && /filename="/.test(head)) file = Buffer.from(body);
      else if (name) fields[name[1]] = body.toString('utf8');
    }
    at = next;
  }
  return { fields, file };
}

function register(ctx) {
  const { api, state, sockets } = ctx;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillo-journal-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  // userId -> {vault, profile, items: Map(clientId -> row), attachments: Map(id -> row)}
  const journals = new Map();
  const legacy = new Map(); // userId -> [{id, text, obsolete}]
  let nextId = 1;

  const seedLegacy = () => {
    legacy.set('u-csilla', [
      { id: 'n-1', text: 'Shopping\nmilk\nbread', obsolete: false },
      { id: 'n-2', text: '  Call the vet  ', obsolete: false },
      { id: 'n-3', text: 'Old list', obsolete: true },
      { id: 'n-4', text: '   ', obsolete: false },
    ]);
  };
  state.resetHooks.push(() => {
    journals.clear();
    legacy.clear();
    for (const f of fs.readdirSync(folder)) fs.rmSync(path.join(folder, f), { force: true });
    seedLegacy();
  });

  const journalOf = (userId) => {
    if (!journals.has(userId)) {
      journals.set(userId, { vault: null, profile: null, items: new Map(), attachments: new Map() });
    }
    return journals.get(userId);
  };
  const changed = (userId) => sockets.emitToUsers([userId], 'journal:changed', { at: Date.now() });
  const stamp = (v, key) => {
    if (!Number.isInteger(v) || v < 0) throw badRequest(`"${key}" must be a non-negative integer`);
    return v;
  };
  const itemJson = (r) => ({
    id: r.id,
    clientId: r.clientId,
    kind: r.kind,
    ciphertext: r.ciphertext,
    nonce: r.nonce,
    updatedAtMs: r.updatedAtMs,
    deleted: r.deleted,
  });
  const attachmentJson = (a) => {
    const { file, ...rest } = a;
    return rest;
  };

  api.get('/journal/vault', (req, res) => {
    const j = journalOf(req.user.id);
    if (!j.vault) throw notFound('No vault yet');
    res.json({ vault: j.vault });
  });

  api.put('/journal/vault', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b) || !isStr(b.wrappedCiphertext) || !isStr(b.wrappedNonce) || !b.wrappedCiphertext || !b.wrappedNonce) {
      throw badRequest('"wrappedCiphertext" and "wrappedNonce" must be non-empty strings');
    }
    journalOf(req.user.id).vault = { wrappedCiphertext: b.wrappedCiphertext, wrappedNonce: b.wrappedNonce };
    res.json({ ok: true });
  });

  api.get('/journal/sync', (req, res) => {
    const since = Number.parseInt(req.query.sinceMs ?? '0', 10);
    if (!Number.isFinite(since)) throw badRequest('"sinceMs" must be an integer');
    const j = journalOf(req.user.id);
    const out = { items: [], attachments: [] };
    if (j.profile && j.profile.updatedAtMs >= since) out.profile = j.profile;
    for (const r of j.items.values()) if (r.updatedAtMs >= since) out.items.push(itemJson(r));
    for (const a of j.attachments.values()) if (a.updatedAtMs >= since) out.attachments.push(attachmentJson(a));
    res.json(out);
  });

  api.put('/journal/profile', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('The profile must be a JSON object');
    for (const k of ['phoneCiphertext', 'phoneNonce', 'addressCiphertext', 'addressNonce']) {
      if (!isStr(b[k])) throw badRequest(`"${k}" must be a string`);
    }
    journalOf(req.user.id).profile = {
      phoneCiphertext: b.phoneCiphertext,
      phoneNonce: b.phoneNonce,
      addressCiphertext: b.addressCiphertext,
      addressNonce: b.addressNonce,
      updatedAtMs: stamp(b.updatedAtMs, 'updatedAtMs'),
    };
    changed(req.user.id);
    res.json({ ok: true });
  });

  api.put('/journal/items/:clientId', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('The item must be a JSON object');
    if (!KINDS.has(b.kind)) throw badRequest('"kind" must be note, checklist or ticket');
    if (!isStr(b.ciphertext) || !isStr(b.nonce) || !b.ciphertext || !b.nonce) throw badRequest('"ciphertext" and "nonce" must be non-empty strings');
    if (typeof b.deleted !== 'boolean') throw badRequest('"deleted" must be true or false');
    const j = journalOf(req.user.id);
    const old = j.items.get(req.params.clientId);
    const row = {
      id: old ? old.id : `ji-${nextId++}`,
      clientId: req.params.clientId,
      kind: b.kind,
      ciphertext: b.ciphertext,
      nonce: b.nonce,
      updatedAtMs: stamp(b.updatedAtMs, 'updatedAtMs'),
      deleted: b.deleted,
    };
    j.items.set(row.clientId, row);
    changed(req.user.id);
    res.json({ item: itemJson(row) });
  });

  api.post('/journal/attachments', (req, res, next) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size <= MAX_ATTACHMENT_BYTES + 65536) chunks.push(c);
    });
    req.on('error', next);
    req.on('end', () => {
      try {
        if (size > MAX_ATTACHMENT_BYTES + 65536) throw badRequest('The file is too large');
        const form = multipart(Buffer.concat(chunks), req.get('content-type'));
        if (!form || !form.file) throw badRequest('Send the file as the multipart part "file"');
        const f = form.fields;
        for (const k of ['itemClientId', 'attachmentClientId', 'fileNameCiphertext', 'fileNameNonce', 'mimeCiphertext', 'mimeNonce']) {
          if (!isStr(f[k]) || !f[k]) throw badRequest(`"${k}" must be a non-empty string`);
        }
        const updatedAtMs = Number.parseInt(f.updatedAtMs, 10);
        if (!Number.isFinite(updatedAtMs)) throw badRequest('"updatedAtMs" must be an integer');
        const j = journalOf(req.user.id);
        let row = [...j.attachments.values()].find((a) => a.attachmentClientId === f.attachmentClientId);
        if (!row) {
          row = { id: `ja-${nextId++}` };
          j.attachments.set(row.id, row);
        }
        Object.assign(row, {
          itemClientId: f.itemClientId,
          attachmentClientId: f.attachmentClientId,
          fileNameCiphertext: f.fileNameCiphertext,
          fileNameNonce: f.fileNameNonce,
          mimeCiphertext: f.mimeCiphertext,
          mimeNonce: f.mimeNonce,
          updatedAtMs,
          deleted: false,
          file: path.join(folder, row.id),
        });
        fs.writeFileSync(row.file, form.file);
        changed(req.user.id);
        res.json({ attachment: attachmentJson(row) });
      } catch (e) {
        next(e);
      }
    });
  });

  api.get('/journal/attachments/:id/file', (req, res) => {
    const a = journalOf(req.user.id).attachments.get(req.params.id);
    if (!a || !a.file || !fs.existsSync(a.file)) throw notFound('No such attachment');
    res.type('application/octet-stream').send(fs.readFileSync(a.file));
  });

  api.get('/notes', (req, res) => {
    res.json({ notes: legacy.get(req.user.id) || [] });
  });

  api.patch('/notes/:id', (req, res) => {
    const note = (legacy.get(req.user.id) || []).find((n) => n.id === req.params.id);
    if (!note) throw notFound('No such note');
    if (!isPlainObject(req.body) || typeof req.body.obsolete !== 'boolean') throw badRequest('"obsolete" must be true or false');
    note.obsolete = req.body.obsolete;
    res.json({ note });
  });

  if (!ctx.controls) return;

  // The vault key as another client of that identity would hold it.
  const vaultKey = (userId, seedB64) => {
    const j = journalOf(userId);
    if (!j.vault) throw notFound('No vault yet');
    if (!isStr(seedB64)) throw badRequest('"identitySeed" must be Base64');
    const seed = Buffer.from(seedB64, 'base64');
    const wrap = crypto.createHmac('sha256', seed).update(WRAP_LABEL, 'utf8').digest();
    try {
      return open(wrap, j.vault.wrappedCiphertext, j.vault.wrappedNonce);
    } catch (_e) {
      throw badRequest('That identity cannot open the vault');
    }
  };
  const userOf = (b) => {
    if (!isPlainObject(b) || !isStr(b.userId)) throw badRequest('"userId" must be a string');
    return b.userId;
  };

  ctx.testRouter.post('/journal-seal', (req, res) => {
    const userId = userOf(req.body);
    const key = vaultKey(userId, req.body.identitySeed);
    const j = journalOf(userId);
    const it = req.body.item;
    if (isPlainObject(it)) {
      const payload = {
        title: it.title ?? '',
        body: it.body ?? '',
        checklistItems: it.checklistItems ?? [],
        ticketCategory: it.ticketCategory ?? 'other',
        ticketDateMs: it.ticketDateMs ?? null,
      };
      const sealed = sealJson(key, payload);
      const old = j.items.get(it.clientId);
      j.items.set(it.clientId, {
        id: old ? old.id : `ji-${nextId++}`,
        clientId: it.clientId,
        kind: it.kind || 'note',
        ciphertext: sealed.ciphertext,
        nonce: sealed.nonce,
        updatedAtMs: it.updatedAtMs ?? Date.now(),
        deleted: it.deleted === true,
      });
    }
    for (const a of req.body.attachments || []) {
      const id = `ja-${nextId++}`;
      const name = sealValue(key, a.fileName);
      const mime = sealValue(key, a.mimeType);
      const file = path.join(folder, id);
      fs.writeFileSync(file, sealBlob(key, Buffer.from(a.contentBase64 || '', 'base64')));
      j.attachments.set(id, {
        id,
        itemClientId: a.itemClientId || (isPlainObject(it) ? it.clientId : ''),
        attachmentClientId: a.attachmentClientId,
        fileNameCiphertext: name.ciphertext,
        fileNameNonce: name.nonce,
        mimeCiphertext: mime.ciphertext,
        mimeNonce: mime.nonce,
        updatedAtMs: a.updatedAtMs ?? Date.now(),
        deleted: false,
        file,
      });
    }
    changed(userId);
    res.json({ ok: true });
  });

  ctx.testRouter.post('/journal-open', (req, res) => {
    const userId = userOf(req.body);
    const key = vaultKey(userId, req.body.identitySeed);
    const j = journalOf(userId);
    const items = [...j.items.values()].map((r) => ({ ...itemJson(r), payload: openJson(key, r.ciphertext, r.nonce) }));
    const attachments = [...j.attachments.values()].map((a) => ({
      ...attachmentJson(a),
      fileName: openValue(key, a.fileNameCiphertext, a.fileNameNonce),
      mimeType: openValue(key, a.mimeCiphertext, a.mimeNonce),
      contentBase64: a.file && fs.existsSync(a.file) ? openBlob(key, fs.readFileSync(a.file)).toString('base64') : null,
    }));
    const p = j.profile;
    const profile = p
      ? { phone: openValue(key, p.phoneCiphertext, p.phoneNonce), address: openValue(key, p.addressCiphertext, p.addressNonce), updatedAtMs: p.updatedAtMs }
      : null;
    res.json({ items, attachments, profile });
  });

  ctx.testRouter.post('/journal-dump', (req, res) => {
    const j = journalOf(userOf(req.body));
    res.json({
      vault: j.vault,
      profile: j.profile,
      items: [...j.items.values()].map(itemJson),
      attachments: [...j.attachments.values()].map((a) => ({
        ...attachmentJson(a),
        fileBase64: a.file && fs.existsSync(a.file) ? fs.readFileSync(a.file).toString('base64') : null,
      })),
    });
  });

  ctx.testRouter.post('/journal-damage', (req, res) => {
    const userId = userOf(req.body);
    const row = journalOf(userId).items.get(req.body.clientId);
    if (!row) throw notFound('No such item');
    const bytes = Buffer.from(row.ciphertext, 'base64');
    bytes[0] ^= 0xff;
    row.ciphertext = bytes.toString('base64');
    changed(userId);
    res.json({ ok: true });
  });

  ctx.testRouter.post('/journal-plant-attachment', (req, res) => {
    const userId = userOf(req.body);
    const a = req.body.attachment;
    if (!isPlainObject(a)) throw badRequest('"attachment" must be an object');
    const id = isStr(a.id) ? a.id : `ja-${nextId++}`;
    const file = path.join(folder, `planted-${nextId++}`);
    fs.writeFileSync(file, Buffer.from(req.body.contentBase64 || '', 'base64'));
    journalOf(userId).attachments.set(id, { ...a, id, file });
    changed(userId);
    res.json({ ok: true, id });
  });
}

module.exports = { register, seal, open, sealBlob, openBlob };
