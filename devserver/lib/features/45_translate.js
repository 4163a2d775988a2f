'use strict';
// Translation and transcription of a message, answered by the dev server with
// predictable fake texts: {"translation": "[<locale>] <text>"} and
// {"transcript": "Transcript of <name>"}.
const { badRequest, notFound } = require('../http_errors');

function register(ctx) {
  const { api, state } = ctx;

  const messageOf = (req) => {
    const conv = ctx.memberConversation(state, req);
    const m = state.messagesOf(conv.id).find((x) => x.id === req.params.messageId);
    if (!m) throw notFound('Message not found');
    return m;
  };

  api.post('/conversations/:id/messages/:messageId/translate', (req, res) => {
    const m = messageOf(req);
    const locale = req.body && req.body.targetLocale;
    if (typeof locale !== 'string' || !/^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})*$/.test(locale)) {
      throw badRequest('"targetLocale" must be a locale code');
    }
    if (m.deleted || !m.text) throw badRequest('This message has no text to translate');
    const translation = `[${locale}] ${m.text}`;
    m.translations = { ...m.translations, [locale]: translation };
    res.json({ translation });
  });

  api.post('/conversations/:id/messages/:messageId/transcribe', (req, res) => {
    const m = messageOf(req);
    if (m.deleted || m.type !== 'audio') throw badRequest('Only voice messages can be transcribed');
    m.transcript = `Transcript of ${(m.media && m.media.name) || 'a voice message'}`;
    res.json({ transcript: m.transcript });
  });
}

module.exports = { register };
