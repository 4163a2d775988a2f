'use strict';
// Passwords are kept only as scrypt hashes, even in this in-memory server.
const crypto = require('crypto');

const KEYLEN = 32;
const COST = { N: 16384, r: 8, p: 1 };

function scrypt(password, salt) {
  return new Promise((resolve, reject) => {
    crypto.scrypt(password, salt, KEYLEN, COST, (err, key) => (err ? reject(err) : resolve(key)));
  });
}

async function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const key = await scrypt(password, salt);
  return `scrypt$${salt.toString('base64')}$${key.toString('base64')}`;
}

// A hash to compare against when the account does not exist, so an unknown
// e-mail costs as much time as a wrong password.
let dummyHash = null;

async function verifyPassword(password, stored) {
  if (typeof password !== 'string') return false;
  if (!stored) {
    if (!dummyHash) dummyHash = await hashPassword('not-a-real-password');
    stored = dummyHash;
    const parts = stored.split('$');
    await scrypt(password, Buffer.from(parts[1], 'base64'));
    return false;
  }
  const parts = stored.split('$');
  if (parts.length !== 3 || parts[0] !== 'scrypt') return false;
  const expected = Buffer.from(parts[2], 'base64');
  const key = await scrypt(password, Buffer.from(parts[1], 'base64'));
  return key.length === expected.length && crypto.timingSafeEqual(key, expected);
}

module.exports = { hashPassword, verifyPassword };
