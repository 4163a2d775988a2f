'use strict';
// Where the dev server keeps uploaded bytes. Writing into the page cache of a
// busy disk costs the server several times what the transfer does (tens of
// milliseconds per 4 MiB chunk while writeback runs), so uploads go to a
// memory file system (QUILLO_DEVSERVER_FAST_DIR, /dev/shm by default) while
// it and the machine's memory have room (QUILLO_DEVSERVER_FAST_DIR_MIN_FREE
// bytes, 8 GiB by default: twice the largest file a session takes), and to
// the system's temporary folder otherwise.
//
// A server with --keep-sessions FILE finds its uploads through "uploads"
// beside FILE: a link to the folder in memory (or the folder itself when
// there was no room), so a restart with the same FILE takes the same folder
// up again. Every folder in memory names its owner in "owner.json": the
// server's pid and, for a kept one, that link. A server starting up removes
// the folders whose server is gone and whose link is gone too (a test's
// temporary folder removed, which takes only the link with it), so neither
// a killed server nor a removed link leaves memory taken for good.
const fs = require('fs');
const os = require('os');
const path = require('path');

const PREFIX = 'quillo-uploads-';
const OWNER = 'owner.json';
// A folder without its owner file yet may be one a server is making now.
const UNOWNED_GRACE_MS = 60 * 1000;

function fastRoot() {
  const given = process.env.QUILLO_DEVSERVER_FAST_DIR;
  return given === undefined ? '/dev/shm' : given;
}

function minFree() {
  const given = Number(process.env.QUILLO_DEVSERVER_FAST_DIR_MIN_FREE);
  return Number.isFinite(given) && given >= 0 ? given : 8 * 1024 * 1024 * 1024;
}

// The memory folder's root when it is there and has room, else null.
function roomyFastRoot() {
  const root = fastRoot();
  if (!root) return null;
  try {
    if (!fs.statSync(root).isDirectory()) return null;
    fs.accessSync(root, fs.constants.W_OK);
    const st = fs.statfsSync(root);
    return Math.min(st.bavail * st.bsize, os.freemem()) >= minFree() ? root : null;
  } catch {
    return null;
  }
}

function isAlive(pid) {
  if (!Number.isInteger(pid) || pid <= 0) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

function linkTarget(link) {
  try {
    return path.resolve(path.dirname(link), fs.readlinkSync(link));
  } catch {
    return null;
  }
}

function writeOwner(folder, link) {
  fs.writeFileSync(path.join(folder, OWNER), JSON.stringify({ pid: process.pid, link }));
}

// Removes the memory folders no server and no link can reach any more.
function sweep(root) {
  let names;
  try {
    names = fs.readdirSync(root).filter((n) => n.startsWith(PREFIX));
  } catch {
    return;
  }
  for (const name of names) {
    const folder = path.join(root, name);
    let owner = null;
    try {
      owner = JSON.parse(fs.readFileSync(path.join(folder, OWNER), 'utf8'));
    } catch {
      try {
        if (Date.now() - fs.statSync(folder).mtimeMs < UNOWNED_GRACE_MS) continue;
      } catch {
        continue; // gone meanwhile
      }
    }
    if (owner && isAlive(owner.pid)) continue;
    if (owner && typeof owner.link === 'string' && linkTarget(owner.link) === folder) continue;
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The uploads folder for a server: `keepFile` is --keep-sessions (or
// undefined). Returns {dir, scratch}: a scratch folder is the caller's to
// remove when the server ends.
function openUploadsFolder(keepFile) {
  const root = roomyFastRoot();
  if (root) sweep(root);
  if (!keepFile) {
    const dir = fs.mkdtempSync(path.join(root || os.tmpdir(), PREFIX));
    if (root) writeOwner(dir, null);
    return { dir, scratch: true };
  }
  const link = path.resolve(path.dirname(keepFile), 'uploads');
  let entry = null;
  try {
    entry = fs.lstatSync(link);
  } catch {
    // none yet
  }
  if (entry && entry.isDirectory()) return { dir: link, scratch: false };
  if (entry && entry.isSymbolicLink()) {
    const target = linkTarget(link);
    if (target && fs.existsSync(path.join(target, OWNER))) {
      writeOwner(target, link);
      return { dir: link, scratch: false };
    }
    fs.rmSync(link, { force: true }); // its folder is gone, and what it held with it
  }
  if (!root) {
    fs.mkdirSync(link, { recursive: true });
    return { dir: link, scratch: false };
  }
  const dir = fs.mkdtempSync(path.join(root, PREFIX));
  writeOwner(dir, link);
  fs.mkdirSync(path.dirname(link), { recursive: true });
  fs.symlinkSync(dir, link);
  return { dir: link, scratch: false };
}

module.exports = { openUploadsFolder };
