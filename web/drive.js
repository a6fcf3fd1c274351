// Drive C: of the PC, kept in IndexedDB: the program's file system holds it at /C while
// the page runs, and every commit stores what changed in one transaction.
import { IMAGES } from './images.js';
import { say } from './message.js';

export const DRIVE = '/C';
const DATABASE = 'mme', STORE = 'drive-c';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// Drive C:, and the disk images of drives A: and B: (web/images.js).
export function openDatabase() {
  const r = indexedDB.open(DATABASE, 2);
  r.onupgradeneeded = () => {
    for (const name of [STORE, IMAGES])
      if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
  };
  const opened = request(r);
  // A tab of an older edition holds the old database open: it waits for that tab.
  r.onblocked = () => say('Another tab runs an older edition of this page: close it, and this one starts.');
  // A newer edition in another tab may upgrade it: this tab lets go, and its next keep fails.
  return opened.then((db) => {
    db.onversionchange = () => db.close();
    return db;
  });
}

// Each file of the drive by name: { bytes, time }.
export async function loadDrive(db) {
  const t = db.transaction(STORE, 'readonly');
  const store = t.objectStore(STORE);
  const [names, files] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
  return new Map(names.map((name, i) => [name, files[i]]));
}

// A drive's files as they stand in the program's file system; names with a leading dot are
// a save's temporary files, never kept.
export function filesOf(fs, directory) {
  const files = new Map();
  for (const name of fs.readdir(directory)) {
    if (name.startsWith('.')) continue;
    const path = `${directory}/${name}`;
    const st = fs.stat(path);
    if (fs.isFile(st.mode)) files.set(name, { path, time: st.mtime.getTime(), size: st.size });
  }
  return files;
}

export class Drive {
  constructor(db, stored) {
    this.db = db;
    this.files = stored;  // what the program's file system starts with
    this.stored = new Map([...stored].map(([name, file]) => [name, file.time]));
    this.fs = null;
  }

  // Puts the stored files into the program's file system, with their stored times, so that
  // the next keep writes only what changed.
  mount(fs) {
    fs.mkdir(DRIVE);
    for (const [name, file] of this.files) {
      fs.writeFile(`${DRIVE}/${name}`, file.bytes);
      fs.utime(`${DRIVE}/${name}`, file.time, file.time);
    }
    this.files = null;
    this.fs = fs;
  }

  current() {
    return filesOf(this.fs, DRIVE);
  }

  read(name) {
    return this.fs.readFile(`${DRIVE}/${name}`);
  }

  write(name, bytes) {
    this.fs.writeFile(`${DRIVE}/${name}`, bytes);
  }

  // Renames a file over whatever has the new name; its time is touched, so the next keep
  // stores it under that name.
  rename(from, to) {
    this.fs.rename(`${DRIVE}/${from}`, `${DRIVE}/${to}`);
    const now = Date.now();
    this.fs.utime(`${DRIVE}/${to}`, now, now);
  }

  remove(name) {
    this.fs.unlink(`${DRIVE}/${name}`);
  }

  // The files of these names as they are now (null: none), to be put back.
  snapshot(names) {
    const before = new Map();
    for (const name of names) {
      const path = `${DRIVE}/${name}`;
      const exists = this.fs.analyzePath(path).exists;
      before.set(name, exists ? { bytes: this.fs.readFile(path), time: this.fs.stat(path).mtime.getTime() } : null);
    }
    return before;
  }

  putBack(before) {
    for (const [name, file] of before) {
      const path = `${DRIVE}/${name}`;
      if (!file) {
        this.fs.unlink(path);
        continue;
      }
      this.fs.writeFile(path, file.bytes);
      this.fs.utime(path, file.time, file.time);
    }
  }

  // Every change since the last keep, in one transaction: all of it stands, or none. The
  // disk images' changes (`images`, web/images.js) go into the same transaction.
  async keep(images = null) {
    const files = this.current();
    let t;
    try {
      t = this.db.transaction(images ? [STORE, IMAGES] : STORE, 'readwrite');
      if (images) images.store(t);
      const store = t.objectStore(STORE);
      for (const [name, file] of files)
        if (this.stored.get(name) !== file.time)
          store.put({ bytes: this.fs.readFile(file.path), time: file.time }, name);
      for (const name of this.stored.keys()) if (!files.has(name)) store.delete(name);
    } catch {
      if (t) t.abort();
      return false;
    }
    const kept = await new Promise((resolve) => {
      t.oncomplete = () => resolve(true);
      t.onabort = () => resolve(false);
      t.onerror = (e) => {
        e.preventDefault();
        t.abort();
      };
    });
    if (kept) {
      this.stored = new Map([...files].map(([name, file]) => [name, file.time]));
      say('');
    } else {
      say(t.error && t.error.name === 'QuotaExceededError'
        ? 'The browser has no room left for the drives (its storage for this page is full): nothing was stored.'
        : `The browser could not store the drives: ${t.error ? t.error.message : 'the storing was aborted'}.`);
    }
    return kept;
  }
}
