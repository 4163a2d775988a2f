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
  // Saved after every answer, so even a killed server keeps what it handed out.
  ctx.app.use((req, res, next) => {
    res.on('finish', save);
    next();
  });
  return { load, save };
}

module.exports = { attachPersistence };
