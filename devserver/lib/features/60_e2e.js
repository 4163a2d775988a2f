'use strict';
// End-to-end encryption: the key bundles each device publishes, the switch
// that marks a conversation encrypted, and the personal link vault that
// carries one pairing-code PNG from a user's device to another of theirs.
// The server never reads message text of an encrypted conversation; it only
// stores and relays the envelope (see 40_messages.js).
//
//   POST /api/e2e/keys                       bundle -> {ok}; one bundle per (user, deviceId)
//   GET  /api/e2e/keys/:userId               {bundles: [{deviceId, identityPublicKey, ..., updatedAt}]}
//   POST /api/e2e/conversations/:id/enable   {ok, conversation}; "conversation:updated" to members
//   POST /api/e2e/conversations/:id/disable  {ok, conversation}; "conversation:updated" to members
//   GET  /api/e2e/link-vault                 {active, expiresAt, imageUrl}
//   POST /api/e2e/link-vault                 multipart "file" (image/png) -> {ok, expiresAt};
//                                            "e2e:link-vault:changed" to the user's sockets
//   GET  /api/e2e/link-vault/image           the PNG (404 when empty or expired)
//   DELETE /api/e2e/link-vault               empties the slot; "e2e:link-vault:changed"
// Test controls: POST /api/test/e2e-link-vault-expire {userId} ages the slot
// past its expiry without emptying it.
const { badRequest, notFound, isPlainObject } = require('../http_errors');

const VAULT_LIFE_MS = 10 * 60 * 1000;
const MAX_PNG_BYTES = 8 * 1024 * 1024;
const PNG_MAGIC = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const isStr = (v) => typeof v === 'string';

function isKey32(v) {
  if (!isStr(v) || !/^[A-Za-z0-9+/]+={0,2}$/.test(v)) return false;
  return Buffer.from(v, 'base64').length === 32;
}

// The one file part named "file" of a multipart body, or null.
function filePart(raw, contentType) {
  const boundary = /boundary="?([^";]+)"?/.exec(contentType || '');
  if (!boundary) return null;
  const marker = Buffer.from(`--${boundary[1]}`, 'latin1');
  let at = raw.indexOf(marker);
  while (at !== -1) {
    const next = raw.indexOf(marker, at + marker.length);
    if (next === -1) break;
    const part = raw.subarray(at + marker.length, next);
    const split = part.indexOf('\r\n\r\n');
    if (split !== -1) {
      const head = part.subarray(0, split).toString('latin1');
      if (/name="file"/.test(head)) {
        const type = /content-type:\s*([^\r\n]+)/i.exec(head);
        const name = /filename="([^"]*)"/.exec(head);
        // The part ends with CRLF before the next boundary.
        return {
          bytes: part.subarray(split + 4, part.length - 2),
          contentType: type ? type[1].trim() : null,
          fileName: name ? name[1] : null,
        };
      }
    }
    at = next;
  }
  return null;
}

function register(ctx) {
  const { api, state, sockets } = ctx;
  const bundles = new Map(); // userId -> Map(deviceId -> bundle)
  const vaults = new Map(); // userId -> {png, expiresAtMs}
  state.resetHooks.push(() => {
    bundles.clear();
    vaults.clear();
  });

  api.post('/e2e/keys', (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Key bundle must be a JSON object');
    if (!isStr(b.deviceId) || !b.deviceId) throw badRequest('"deviceId" must be a non-empty string');
    if (!isKey32(b.identityPublicKey)) throw badRequest('"identityPublicKey" must be Base64 of 32 bytes');
    if (b.signedPreKey !== undefined && !isKey32(b.signedPreKey)) throw badRequest('"signedPreKey" must be Base64 of 32 bytes');
    if (b.oneTimePreKeys !== undefined && !Array.isArray(b.oneTimePreKeys)) throw badRequest('"oneTimePreKeys" must be a list');
    if (!bundles.has(req.user.id)) bundles.set(req.user.id, new Map());
    bundles.get(req.user.id).set(b.deviceId, {
      userId: req.user.id,
      deviceId: b.deviceId,
      identityPublicKey: b.identityPublicKey,
      signedPreKey: b.signedPreKey ?? null,
      signedPreKeyId: b.signedPreKeyId ?? null,
      signedPreKeySignature: b.signedPreKeySignature ?? null,
      oneTimePreKeys: b.oneTimePreKeys ?? [],
      updatedAt: new Date().toISOString(),
    });
    res.json({ ok: true });
  });

  api.get('/e2e/keys/:userId', (req, res) => {
    if (!state.users.get(req.params.userId)) throw notFound('User not found');
    const mine = bundles.get(req.params.userId);
    res.json({ bundles: mine ? [...mine.values()] : [] });
  });

  const setEncrypted = (req, res, on) => {
    const conv = ctx.memberConversation(state, req);
    conv.e2eEnabled = on;
    conv.e2eEnabledAt = on ? new Date().toISOString() : null;
    conv.e2eVersion = on ? 1 : null;
    for (const userId of conv.members) {
      sockets.emitToUsers([userId], 'conversation:updated', { conversation: state.conversationJsonFor(conv, userId) });
    }
    res.json({ ok: true, conversation: state.conversationJsonFor(conv, req.user.id) });
  };
  api.post('/e2e/conversations/:id/enable', (req, res) => setEncrypted(req, res, true));
  api.post('/e2e/conversations/:id/disable', (req, res) => setEncrypted(req, res, false));

  const liveVault = (userId) => {
    const v = vaults.get(userId);
    return v && v.expiresAtMs > Date.now() ? v : null;
  };

  api.get('/e2e/link-vault', (req, res) => {
    const v = vaults.get(req.user.id);
    if (!v) return res.json({ active: false, expiresAt: null, imageUrl: null });
    // An expired slot still reports its time: the client decides by it.
    res.json({
      active: true,
      expiresAt: new Date(v.expiresAtMs).toISOString(),
      imageUrl: '/api/e2e/link-vault/image',
    });
  });

  api.post('/e2e/link-vault', (req, res, next) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size <= MAX_PNG_BYTES + 4096) chunks.push(c);
    });
    req.on('error', next);
    req.on('end', () => {
      try {
        if (size > MAX_PNG_BYTES + 4096) throw badRequest('The image is too large');
        const part = filePart(Buffer.concat(chunks), req.get('content-type'));
        if (!part) throw badRequest('Send the image as the multipart part "file"');
        if (part.bytes.length < 8 || !part.bytes.subarray(0, 8).equals(PNG_MAGIC)) throw badRequest('The image must be a PNG');
        const expiresAtMs = Date.now() + VAULT_LIFE_MS;
        vaults.set(req.user.id, { png: Buffer.from(part.bytes), expiresAtMs });
        sockets.emitToUsers([req.user.id], 'e2e:link-vault:changed', { active: true, expiresAt: new Date(expiresAtMs).toISOString() });
        res.json({ ok: true, expiresAt: new Date(expiresAtMs).toISOString() });
      } catch (e) {
        next(e);
      }
    });
  });

  api.get('/e2e/link-vault/image', (req, res) => {
    const v = liveVault(req.user.id);
    if (!v) throw notFound('The link vault is empty');
    res.type('image/png').send(v.png);
  });

  api.delete('/e2e/link-vault', (req, res) => {
    vaults.delete(req.user.id);
    sockets.emitToUsers([req.user.id], 'e2e:link-vault:changed', { active: false });
    res.json({ ok: true });
  });

  if (ctx.controls) {
    ctx.testRouter.post('/e2e-link-vault-expire', (req, res) => {
      const userId = isPlainObject(req.body) ? req.body.userId : undefined;
      const v = vaults.get(userId);
      if (!v) throw notFound('No vault for that user');
      v.expiresAtMs = Date.now() - 60 * 60 * 1000;
      res.json({ ok: true });
    });
  }
}

module.exports = { register };
