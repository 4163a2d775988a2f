'use strict';
// The signed-in user's own profile: a picture, a display name or a new
// password, one per request. The answer is the changed user; everyone who is
// online hears of a new picture or name through "user:updated", as each of
// them may see the user.
const { hashPassword } = require('../passwords');
const { badRequest, isPlainObject } = require('../http_errors');

const MIN_PASSWORD = 8;
const MAX_NAME = 80;
// Pictures are files uploaded to this server; anything else would make every
// client of the household load an address a user typed.
const UPLOADED_FILE = /^\/api\/media\/files\/[A-Za-z0-9_-]+$/;

function register(ctx) {
  const { api, state, sockets } = ctx;

  const announce = (user) => {
    for (const viewer of state.users.values()) {
      if (viewer.isBot) continue;
      const json = ctx.userJsonFor ? ctx.userJsonFor(user, viewer.id) : state.userJson(user);
      sockets.emitTo(viewer.id, 'user:updated', { user: json });
    }
  };

  api.patch('/users/me/profile', async (req, res) => {
    const b = req.body;
    if (!isPlainObject(b)) throw badRequest('Body must be a JSON object');
    const keys = Object.keys(b);
    if (keys.length !== 1) throw badRequest('Change one thing at a time');
    const user = req.user;
    if ('avatarUrl' in b) {
      if (typeof b.avatarUrl !== 'string') throw badRequest('"avatarUrl" must be a string');
      if (b.avatarUrl !== '' && !UPLOADED_FILE.test(b.avatarUrl)) {
        throw badRequest('The picture must be a file uploaded to this server');
      }
      user.avatarUrl = b.avatarUrl || null;
      announce(user);
    } else if ('displayName' in b) {
      if (typeof b.displayName !== 'string') throw badRequest('"displayName" must be a string');
      const name = b.displayName.trim();
      if (name === '') throw badRequest('The name must not be empty');
      if (name.length > MAX_NAME) throw badRequest(`The name must be at most ${MAX_NAME} characters`);
      user.displayName = name;
      announce(user);
    } else if ('password' in b) {
      if (typeof b.password !== 'string') throw badRequest('"password" must be a string');
      if (b.password.length < MIN_PASSWORD) throw badRequest(`Password must be at least ${MIN_PASSWORD} characters`);
      user.passwordHash = await hashPassword(b.password);
    } else {
      throw badRequest('Nothing to change');
    }
    res.json({ user: state.userJson(user) });
  });
}

module.exports = { register };
