// The journal of unsaved work (PageJournal, src/web/browser_page.h): the editor's record of
// its unsaved document, kept in IndexedDB over a reload or a crashed tab, and the last file
// loaded or saved on drive C:, which the next start opens when no work waits. A place (drive
// C:, or the file of ?file=) has a few journals, each held by one tab at a time with a Web
// Lock that ends with the tab: a second tab keeps its work in the next one, never over the
// first's.
import { hooks } from './hooks.js';

const DATABASE = 'mme-journal', STORE = 'journal', JOURNALS = 8;
const LAST_FILE = 'mme-last-file';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function openJournals() {
  const r = indexedDB.open(DATABASE, 1);
  r.onupgradeneeded = () => r.result.createObjectStore(STORE);
  return request(r);
}

// Resolves with the lock's release once it is held, or with null when another tab holds it.
function holdLock(name) {
  return new Promise((held) => {
    navigator.locks.request(name, { ifAvailable: true }, (lock) => {
      if (!lock) {
        held(null);
        return undefined;
      }
      return new Promise((release) => held(release));
    }).catch(() => held(null));
  });
}

// The place a start's work belongs to: drive C:, and the file the address names.
export function placeOf(fileParam) {
  const file = fileParam.toUpperCase().replace(/\.(TMT|TMU)$/, '');
  return file ? `C:${file}` : 'C:';
}

// The last file loaded or saved on drive C:, while the drive still holds it.
export function lastFile(names) {
  const name = localStorage.getItem(LAST_FILE) || '';
  return names.has(name) ? name : '';
}

export class Journal {
  constructor(place) {
    this.place = place;
    this.kept = new Uint8Array(0);  // what an earlier tab kept and never discarded
    this.usable = false;
    this.db = null;
    this.key = '';
    this.release = null;
    this.queue = Promise.resolve();
  }

  // The first journal of the place that no other tab holds and that holds work, or else the
  // first that no other tab holds; unusable where the browser has no locks or no storage.
  static async open(place) {
    const journal = new Journal(place);
    try {
      await journal.take();
    } catch (e) {
      console.warn(`mme keeps no journal: ${e.message}`);
    }
    return journal;
  }

  async take() {
    if (!navigator.locks || !window.indexedDB) return;
    this.db = await openJournals();
    for (let n = 0; n < JOURNALS; ++n) {
      const key = `${this.place}#${n}`;
      const stored = await request(this.db.transaction(STORE).objectStore(STORE).get(key));
      if (this.release && !stored) continue;
      const release = await holdLock(`mme-journal ${key}`);
      if (!release) continue;
      const work = await request(this.db.transaction(STORE).objectStore(STORE).get(key));
      if (this.release && !work) {
        release();
        continue;
      }
      if (this.release) this.release();
      this.release = release;
      this.key = key;
      this.usable = true;
      if (work) {
        this.kept = work;
        return;
      }
    }
  }

  // Stored in turn, each write a transaction of its own; the last one stands.
  store(job) {
    this.queue = this.queue.then(job).then(() => {
      hooks.journalWrites += 1;
    }, (e) => console.warn(`mme could not keep its journal: ${e.message}`));
  }

  keep(bytes) {
    if (!this.usable) return;
    this.store(() => this.write((s) => s.put(bytes, this.key)));
  }

  discard() {
    if (!this.usable) return;
    this.store(() => this.write((s) => s.delete(this.key)));
  }

  write(change) {
    const t = this.db.transaction(STORE, 'readwrite');
    change(t.objectStore(STORE));
    return new Promise((resolve, reject) => {
      t.oncomplete = () => resolve();
      t.onabort = () => reject(t.error || new Error('the storing was aborted'));
    });
  }

  // "C:NAME.TMT": the next start opens it when no work waits. Drive D: is chosen anew after
  // a reload, so only drive C:'s files are remembered.
  loadedOrSaved(name) {
    if (!name.startsWith('C:')) return;
    try {
      localStorage.setItem(LAST_FILE, name.slice(2));
    } catch {
      // a browser without room or storage opens nothing by itself
    }
  }
}
