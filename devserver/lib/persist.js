'use strict';
// Keeps state in files across restarts of the server, so a test can stop and
// start the server the way a real deployment restarts.
//
// --keep-sessions FILE: tokens and device sessions, so nobody is signed out.
// --keep-data DIR: conversations and their messages (DIR/chat.json), so a
// test can count what the server holds across a crash. Everything else
// (users, controls, logs) starts from the seed again.
//
// Both are written with write+rename before an HTTP answer leaves; chat data
// also before a socket acknowledgement or event leaves. A server killed at
// any moment keeps everything it has told anybody about, and a file is never
// left half written.
const fs = require('fs');
const path = require('path');

function writeAtomically(file, data) {
  fs.writeFileSync(`${file}.tmp`, data);
  fs.renameSync(`${file}.tmp`, file);
}

// Runs `save` before every HTTP answer and, with `alsoSockets`, before every
// socket acknowledgement and server event.
function saveBeforeAnswers(ctx, what, save, alsoSockets) {
  const trySave = () => {
    try {
      save();
    } catch (e) {
      console.error(`devserver: could not save ${what}: ${e.message}`);
    }
  };
  ctx.app.use((req, res, next) => {
    const end = res.end;
    res.end = function endAfterSaving(...args) {
      trySave();
      return end.apply(this, args);
    };
    next();
  });
  if (alsoSockets) ctx.beforeTellingHooks.push(trySave);
}

function attachPersistence(ctx, file) {
  const { state } = ctx;
  const load = () => {
    if (!fs.existsSync(file)) return;
    try {
      const saved = JSON.parse(fs.readFileSync(file, 'utf8'));
      state.tokens.access = new Map(saved.access);
      state.tokens.refresh = new Map(saved.refresh);
      for (const s of saved.sessions) state.sessions.set(s.id, s);
    } catch (e) {
      console.error(`devserver: ignoring unreadable ${file}: ${e.message}`);
    }
  };
  const save = () => {
    const data = JSON.stringify({
      access: [...state.tokens.access],
      refresh: [...state.tokens.refresh],
      sessions: [...state.sessions.values()],
    });
    writeAtomically(file, data);
  };
  saveBeforeAnswers(ctx, file, save, false);
  return { load, save };
}

function attachChatPersistence(ctx, dir) {
  const { state } = ctx;
  const file = path.join(dir, 'chat.json');
  fs.mkdirSync(dir, { recursive: true });
  let lastSaved = null;
  const snapshot = () =>
    JSON.stringify({
      conversations: [...state.conversations.values()].map((c) => ({ ...c, perUser: [...c.perUser] })),
      messages: [...state.messages],
    });
  const load = () => {
    if (!fs.existsSync(file)) return;
    try {
      const saved = JSON.parse(fs.readFileSync(file, 'utf8'));
      state.conversations = new Map(saved.conversations.map((c) => [c.id, { ...c, perUser: new Map(c.perUser) }]));
      state.messages = new Map(saved.messages);
      lastSaved = snapshot();
    } catch (e) {
      console.error(`devserver: ignoring unreadable ${file}: ${e.message}`);
    }
  };
  // Most answers change nothing: the file is only rewritten when the data
  // differs from what was saved last.
  const save = () => {
    const data = snapshot();
    if (data === lastSaved) return;
    writeAtomically(file, data);
    lastSaved = data;
  };
  saveBeforeAnswers(ctx, file, save, true);
  return { load, save };
}

module.exports = { attachPersistence, attachChatPersistence };
