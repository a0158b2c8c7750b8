// The game's data folder in the browser: an in-memory folder of the WASI shim whose contents
// are kept in IndexedDB. The module's storage layer writes a file as <file>.tmp, syncs it and
// renames it over the file; after every rename, removal and sync the whole folder is put into
// one IndexedDB record in one transaction, so what a reload finds is the folder as it stood
// after one of those steps, never a half-written file.
//
// Each tab keeps its whole folder, so two tabs saving would write over each other's progress:
// one tab saves at a time. A tab first claims the folder (claimFolder: the Web Locks API, or
// where a page has none, as on a plain-http address of the local network, a BroadcastChannel
// question to the tabs already open), and only then reads the record; a tab that cannot claim
// it plays on what it read and saves nothing, for as long as it is open.
import { Directory, File } from "./wasi/index.js";

const DB = "stardrift", STORE = "folders";

function openDb(indexedDB) {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

// A folder's files as a plain object of path -> bytes (folders as path -> null).
export function snapshot(dir, prefix = "", out = {}) {
  for (const [name, entry] of dir.contents) {
    const path = prefix + name;
    if (entry instanceof Directory) {
      out[path + "/"] = null;
      snapshot(entry, path + "/", out);
    } else if (entry instanceof File) {
      out[path] = entry.data.slice();
    }
  }
  return out;
}

// The folder a snapshot describes.
export function restore(record) {
  const root = new Directory(new Map());
  const folder = (parts) => {
    let d = root;
    for (const p of parts) {
      let next = d.contents.get(p);
      if (!(next instanceof Directory)) { next = new Directory(new Map()); d.contents.set(p, next); }
      d = next;
    }
    return d;
  };
  for (const [path, bytes] of Object.entries(record || {})) {
    const parts = path.split("/").filter((p) => p && p !== "." && p !== "..");
    if (!parts.length) continue;
    if (path.endsWith("/")) { folder(parts); continue; }
    if (!(bytes instanceof Uint8Array)) continue;
    const name = parts.pop();
    folder(parts).contents.set(name, new File(bytes));
  }
  return root;
}

const CLAIM = "stardrift-data-folder";

// Claims the data folder for this tab; resolves to true when this tab may save. With the Web
// Locks API the lock is held for the life of the page (the browser lets it go when the page
// goes, a reload included); a page waits up to `waitMs` for it, long enough for the page it
// replaces to let go of it. Without the API, the tabs already open are asked over a
// BroadcastChannel, and the one that saves answers.
export function claimFolder(waitMs = 2500, nav = globalThis.navigator) {
  if (nav && nav.locks && typeof nav.locks.request === "function") {
    return new Promise((resolve) => {
      const stop = new AbortController();
      const timer = setTimeout(() => stop.abort(), waitMs);
      nav.locks.request(CLAIM, { signal: stop.signal }, () => {
        clearTimeout(timer);
        resolve(true);
        return new Promise(() => {});  // held until the page goes
      }).catch(() => resolve(false));
    });
  }
  if (typeof BroadcastChannel !== "function") return Promise.resolve(true);
  return new Promise((resolve) => {
    const channel = new BroadcastChannel(CLAIM);
    let saving = false, answered = false;
    channel.onmessage = (e) => {
      if (e.data === "who saves?" && saving) channel.postMessage("this tab saves");
      else if (e.data === "this tab saves") answered = true;
    };
    channel.postMessage("who saves?");
    setTimeout(() => { saving = !answered; resolve(saving); }, Math.min(waitMs, 500));
  });
}

export class SavedFolder {
  // Opens the record `key` (the data folder); without IndexedDB (a private window that refuses
  // it) the folder works in memory for the session. With `saving` false the record is read but
  // never written (another tab saves).
  static async open(key, indexedDB = globalThis.indexedDB, saving = true) {
    let db = null, record = null;
    try {
      db = await openDb(indexedDB);
      record = await new Promise((resolve, reject) => {
        const req = db.transaction(STORE, "readonly").objectStore(STORE).get(key);
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });
    } catch (e) {
      console.warn("stardrift: warning: saves stay in memory: IndexedDB is not available (" + e + ")");
      db = null;
    }
    return new SavedFolder(key, db, restore(record), saving);
  }

  constructor(key, db, dir, saving = true) {
    this.key = key;
    this.db = db;
    this.dir = dir;
    this.saving = saving;
    this.pending = Promise.resolve();
    this.saves = 0;
  }

  // Puts the folder as it stands now into the record. Transactions on one store run in the
  // order they were made, so the last put is what stays. Nothing in a tab that does not save.
  save() {
    if (!this.db || !this.saving) return this.pending;
    const files = snapshot(this.dir);
    const tx = this.db.transaction(STORE, "readwrite");
    tx.objectStore(STORE).put(files, this.key);
    const done = new Promise((resolve) => {
      tx.oncomplete = () => { this.saves++; resolve(true); };
      tx.onerror = tx.onabort = () => { console.warn("stardrift: warning: a save to IndexedDB failed: " + tx.error); resolve(false); };
    });
    this.pending = this.pending.then(() => done);
    return this.pending;
  }

  // Wraps the shim's calls so that each rename, removal and sync of a file is followed by a save.
  watch(wasiImport) {
    for (const name of ["path_rename", "path_unlink_file", "path_remove_directory", "fd_sync", "fd_datasync"]) {
      const call = wasiImport[name];
      if (!call) continue;
      wasiImport[name] = (...args) => {
        const ret = call(...args);
        if (ret === 0) this.save();
        return ret;
      };
    }
  }
}
