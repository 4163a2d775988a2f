'use strict';
// Keeps tokens and device sessions in a file across restarts of the server
// (--keep-sessions FILE), so a test can stop and start the server the way a
// real deployment restarts without signing everybody out. Everything else
// (messages, controls) starts from the seed again.
const fs = require('fs');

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
    fs.writeFileSync(`${file}.tmp`, data);
    fs.renameSync(`${file}.tmp`, file);
  };
  // Saved before every answer leaves, so even a server killed the moment a
  // client has its tokens keeps them.
  ctx.app.use((req, res, next) => {
    const end = res.end;
    res.end = function endAfterSaving(...args) {
      try {
        save();
      } catch (e) {
        console.error(`devserver: could not save ${file}: ${e.message}`);
      }
      return end.apply(this, args);
    };
    next();
  });
  return { load, save };
}

module.exports = { attachPersistence };
