'use strict';
// The realtime endpoint: Socket.IO v4 on the default path "/socket.io". The
// handshake must carry auth {token, clientLabel} with a valid access token.
// Each socket joins a room per user ("user:<id>") and per device session
// ("session:<id>"). Client events go through one dispatcher: it records them,
// runs the handler a feature registered for the event, and answers the
// acknowledgement ({ok: true} unless the handler says otherwise), honouring
// the test controls that withhold or replace the next acknowledgement.
const { Server } = require('socket.io');

class Sockets {
  constructor(ctx, httpServer) {
    this.ctx = ctx;
    this.handlers = new Map(); // event -> async (client, payload, args) => ack object
    this.connectHooks = [];
    this.disconnectHooks = [];
    this.io = new Server(httpServer, {
      path: '/socket.io',
      serveClient: false,
      cors: { origin: true },
      // The handshake check must see the auth object; give slow test machines time.
      connectTimeout: 20000,
    });
    this.io.use((socket, next) => this.authenticate(socket, next));
    this.io.on('connection', (socket) => this.onConnection(socket));
  }

  // Features call this to serve a client event. The handler returns the
  // acknowledgement object (or undefined for {ok: true}); throwing an Error
  // answers {error: message}.
  handle(event, fn) {
    this.handlers.set(event, fn);
  }

  onConnect(fn) {
    this.connectHooks.push(fn);
  }

  onDisconnect(fn) {
    this.disconnectHooks.push(fn);
  }

  authenticate(socket, next) {
    const { state, controls } = this.ctx;
    const auth = socket.handshake.auth || {};
    const token = typeof auth.token === 'string' ? auth.token : null;
    const clientLabel = typeof auth.clientLabel === 'string' ? auth.clientLabel : null;
    const entry = { token, clientLabel, userId: null, ok: false, error: null, time: new Date().toISOString() };
    if (controls) controls.handshakes.push(entry);
    const refuse = (message) => {
      entry.error = message;
      next(new Error(message));
    };
    const refusal = controls ? controls.takeHandshakeRefusal() : null;
    if (refusal) return refuse(refusal);
    const check = state.tokens.checkAccess(token);
    if (check.status === 'missing') return refuse('Missing token');
    if (check.status === 'expired') return refuse('Token expired');
    if (check.status !== 'ok') return refuse('Invalid token');
    const user = state.users.get(check.userId);
    if (!user || !state.sessions.has(check.sessionId)) return refuse('Invalid token');
    if (!user.isActive) return refuse('Account is deactivated');
    entry.userId = user.id;
    entry.ok = true;
    socket.data.userId = user.id;
    socket.data.sessionId = check.sessionId;
    socket.data.clientLabel = clientLabel;
    socket.data.connectedAt = new Date().toISOString();
    next();
  }

  onConnection(socket) {
    const { userId, sessionId } = socket.data;
    socket.join(`user:${userId}`);
    socket.join(`session:${sessionId}`);
    for (const fn of this.connectHooks) fn(socket);
    socket.onAny((event, ...args) => {
      this.dispatch(socket, event, args).catch((e) => process.stderr.write(`devserver: socket ${event}: ${e.stack}\n`));
    });
    socket.on('disconnect', (reason) => {
      for (const fn of this.disconnectHooks) fn(socket, reason);
    });
  }

  async dispatch(socket, event, args) {
    const { controls } = this.ctx;
    const ack = args.length && typeof args[args.length - 1] === 'function' ? args.pop() : null;
    const payload = args.length === 0 ? null : args.length === 1 ? args[0] : args;
    if (controls) {
      controls.socketEvents.push({
        event,
        payload,
        args,
        userId: socket.data.userId,
        socketId: socket.id,
        withAck: !!ack,
        time: new Date().toISOString(),
      });
    }
    const override = controls ? controls.takeAckOverride(event) : null;
    if (override) {
      if (ack) ack(...override.args);
      return;
    }
    const withhold = controls ? controls.takeWithheldAck(event) : false;
    let answer = { ok: true };
    const handler = this.handlers.get(event);
    if (handler) {
      try {
        const out = await handler(socket, payload, args);
        if (out !== undefined) answer = out;
      } catch (e) {
        answer = { error: e && e.message ? e.message : 'Request failed' };
      }
    }
    this.beforeTelling();
    if (ack && !withhold) ack(answer);
  }

  // What a handler changed is kept (--keep-data) before anybody hears of it.
  beforeTelling() {
    for (const fn of this.ctx.beforeTellingHooks || []) fn();
  }

  // Emits to every socket of one user, or to all sockets when userId is null.
  // Returns how many sockets it reached.
  emitTo(userId, event, ...args) {
    this.beforeTelling();
    if (userId) {
      const room = this.io.sockets.adapter.rooms.get(`user:${userId}`);
      this.io.to(`user:${userId}`).emit(event, ...args);
      return room ? room.size : 0;
    }
    this.io.emit(event, ...args);
    return this.io.sockets.sockets.size;
  }

  // Emits to every socket of the given users except, optionally, one socket.
  emitToUsers(userIds, event, payload, exceptSocket = null) {
    if (!userIds.length) return;
    this.beforeTelling();
    let target = this.io.to(userIds.map((id) => `user:${id}`));
    if (exceptSocket) target = target.except(exceptSocket.id);
    target.emit(event, payload);
  }

  isUserOnline(userId) {
    const room = this.io.sockets.adapter.rooms.get(`user:${userId}`);
    return !!room && room.size > 0;
  }

  disconnectSession(sessionId) {
    this.io.in(`session:${sessionId}`).disconnectSockets(true);
  }

  dropAll() {
    const n = this.io.sockets.sockets.size;
    this.io.disconnectSockets(true);
    return n;
  }

  list() {
    return [...this.io.sockets.sockets.values()].map((s) => ({
      id: s.id,
      userId: s.data.userId,
      sessionId: s.data.sessionId,
      clientLabel: s.data.clientLabel,
      connectedAt: s.data.connectedAt,
    }));
  }

  close() {
    return new Promise((resolve) => this.io.close(() => resolve()));
  }
}

module.exports = { Sockets };
