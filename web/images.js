// Drives A: and B: on disk images: uploaded ones kept in IndexedDB in chunks (a commit
// stores only those it touched), or image files of this computer written in place. The
// program holds each image while it runs (src/web/image_drives.h); the page keeps a copy for
// the download.
import { say } from './message.js';

export const IMAGES = 'images';
export const LETTERS = ['A', 'B'];
const IMAGE_NAME = /\.(IMG|IMA|VFD)$/i;
// As src/web/page_image.h has it.
const CHUNK = 64 * 1024;

export const offersImageFiles = typeof window.showOpenFilePicker === 'function';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// Whether the first sector is a FAT boot sector: a jump, 512 to 4096 bytes a sector, a power
// of two sectors a cluster, and the signature.
export function startsWithBootSector(bytes) {
  if (bytes.length < 512) return false;
  const jump = bytes[0] === 0xeb || bytes[0] === 0xe9;
  const sector = bytes[11] | (bytes[12] << 8);
  const cluster = bytes[13];
  const power = (n) => n > 0 && (n & (n - 1)) === 0;
  return jump && sector >= 512 && sector <= 4096 && power(sector) && power(cluster) &&
    bytes[510] === 0x55 && bytes[511] === 0xaa;
}

// Whether an uploaded file is a disk image: by its name, or by its first sector.
export async function isDiskImage(file) {
  if (IMAGE_NAME.test(file.name)) return true;
  if (file.size < 512) return false;
  return startsWithBootSector(new Uint8Array(await file.slice(0, 512).arrayBuffer()));
}

// The stored images by drive index: { name, id, bytes } or, for a file of this computer,
// { name, id, handle }.
export async function loadImages(db) {
  const t = db.transaction(IMAGES, 'readonly');
  const store = t.objectStore(IMAGES);
  const images = [null, null];
  for (let drive = 0; drive < LETTERS.length; drive += 1) {
    const letter = LETTERS[drive];
    const meta = await request(store.get([letter]));
    if (!meta) continue;
    if (meta.handle) {
      images[drive] = { name: meta.name, id: meta.id, handle: meta.handle };
      continue;
    }
    const bytes = new Uint8Array(meta.size);
    const chunks = await request(store.getAll(IDBKeyRange.bound([letter, 0], [letter, Infinity])));
    const keys = await request(store.getAllKeys(IDBKeyRange.bound([letter, 0], [letter, Infinity])));
    keys.forEach(([, index], i) => bytes.set(chunks[i], index * CHUNK));
    images[drive] = { name: meta.name, id: meta.id, bytes };
  }
  return images;
}

async function readHandle(handle) {
  const file = await handle.getFile();
  return { bytes: new Uint8Array(await file.arrayBuffer()), modified: file.lastModified };
}

export class ImageDrives {
  constructor(db, stored) {
    this.db = db;
    // Per drive: { name, id, bytes, handle, modified, listing } or null.
    this.drives = stored.map((image) => image && { ...image, listing: null });
    this.offered = [];  // what the program takes when it wakes: { drive, id, bytes } or { drive, id }
    this.changes = [];  // what the last commit changed: { drive, id, chunks: [[index, bytes]] }
    this.nextId = Math.max(0, ...this.drives.map((d) => (d ? d.id : 0))) + 1;
    this.changedList = () => {};  // told when a drive's listing or image changes
  }

  // The images the program starts with; an image file of this computer needs the user's leave
  // again after a reload (openAgain).
  async offerStored() {
    for (let drive = 0; drive < this.drives.length; drive += 1) {
      const image = this.drives[drive];
      if (!image) continue;
      if (image.handle) {
        let granted = false;
        try {
          granted = (await image.handle.queryPermission({ mode: 'readwrite' })) === 'granted';
          if (granted) Object.assign(image, await readHandle(image.handle));
        } catch {
          granted = false;
        }
        if (!granted) {
          image.waiting = true;
          continue;
        }
      }
      this.offered.push({ drive, id: image.id, bytes: image.bytes });
    }
  }

  letter(drive) {
    return `${LETTERS[drive]}:`;
  }

  // The first drive without an image, or -1.
  freeDrive() {
    return this.drives.findIndex((d) => !d);
  }

  // --- what the program calls (src/web/browser_page.cpp) ---

  // The chunks a commit changed, copied at once: the program's memory may move later.
  changed(drive, id, bytes, chunks) {
    this.changes.push({ drive, id, chunks: chunks.map((index) =>
      [index, bytes.slice(index * CHUNK, Math.min(bytes.length, (index + 1) * CHUNK))]) });
  }

  listed(drive, id, listing) {
    const image = this.drives[drive];
    if (!image || image.id !== id) return;
    image.listing = listing;
    if (listing.error) say(`Drive ${this.letter(drive)} (${image.name}) could not be opened: ${listing.error}.`);
    else if (listing.readOnly) say(`Drive ${this.letter(drive)} (${image.name}) is read-only: ${listing.readOnly}.`);
    this.changedList();
  }

  // --- the keep of a commit ---

  // The changes to store in IndexedDB, put into its transaction `t` (beside drive C:).
  store(t) {
    const store = t.objectStore(IMAGES);
    for (const { drive, id, chunks } of this.changes) {
      const image = this.drives[drive];
      if (!image || image.id !== id || image.handle) continue;
      for (const [index, bytes] of chunks) store.put(bytes, [LETTERS[drive], index]);
    }
  }

  // The changes of the images on files of this computer, written through their handles: the
  // browser puts the written file in place whole when it is closed. An image changed on the
  // computer since it was read is not written over.
  async writeFiles() {
    for (const { drive, id, chunks } of this.changes) {
      const image = this.drives[drive];
      if (!image || image.id !== id || !image.handle) continue;
      try {
        const file = await image.handle.getFile();
        if (file.lastModified !== image.modified) {
          say(`${image.name} changed on this computer since the page read it: nothing was written. ` +
            'Open it again to read it anew.');
          return false;
        }
        const writable = await image.handle.createWritable({ keepExistingData: true });
        for (const [index, bytes] of chunks) await writable.write({ type: 'write', position: index * CHUNK, data: bytes });
        await writable.close();
        image.modified = (await image.handle.getFile()).lastModified;
      } catch (e) {
        say(`${image.name} could not be written: ${e.message}`);
        return false;
      }
    }
    return true;
  }

  // After the keep: the page's copies take what was kept; the changes are done with.
  settle(kept) {
    if (kept) {
      for (const { drive, id, chunks } of this.changes) {
        const image = this.drives[drive];
        if (!image || image.id !== id) continue;
        for (const [index, bytes] of chunks) image.bytes.set(bytes, index * CHUNK);
      }
    }
    this.changes = [];
  }

  // --- the user's changes, each in one transaction of its own ---

  // An uploaded image becomes `drive`'s, in place of what it had.
  async put(drive, name, bytes) {
    const letter = LETTERS[drive];
    const id = this.nextId++;
    const t = this.db.transaction(IMAGES, 'readwrite');
    const store = t.objectStore(IMAGES);
    store.delete(IDBKeyRange.bound([letter], [letter, Infinity]));
    store.put({ name, id, size: bytes.length }, [letter]);
    for (let index = 0; index * CHUNK < bytes.length; index += 1)
      store.put(bytes.slice(index * CHUNK, (index + 1) * CHUNK), [letter, index]);
    await this.done(t);
    this.drives[drive] = { name, id, bytes, listing: null };
    this.offered.push({ drive, id, bytes });
  }

  // An image file of this computer becomes `drive`'s: its handle is kept, never its bytes.
  async putFile(drive, handle) {
    const letter = LETTERS[drive];
    const id = this.nextId++;
    const { bytes, modified } = await readHandle(handle);
    if (bytes.length < 512) throw new Error('too small for a disk image');
    const t = this.db.transaction(IMAGES, 'readwrite');
    const store = t.objectStore(IMAGES);
    store.delete(IDBKeyRange.bound([letter], [letter, Infinity]));
    store.put({ name: handle.name, id, handle }, [letter]);
    await this.done(t);
    this.drives[drive] = { name: handle.name, id, bytes, handle, modified, listing: null };
    this.offered.push({ drive, id, bytes });
  }

  // A file of this computer whose leave ended with the last visit, read again.
  async openAgain(drive) {
    const image = this.drives[drive];
    if ((await image.handle.requestPermission({ mode: 'readwrite' })) !== 'granted')
      throw new Error('the browser was not given leave to write it');
    Object.assign(image, await readHandle(image.handle));
    image.waiting = false;
    this.offered.push({ drive, id: image.id, bytes: image.bytes });
  }

  async remove(drive) {
    const letter = LETTERS[drive];
    const t = this.db.transaction(IMAGES, 'readwrite');
    t.objectStore(IMAGES).delete(IDBKeyRange.bound([letter], [letter, Infinity]));
    await this.done(t);
    this.drives[drive] = null;
    this.offered.push({ drive, id: 0 });
  }

  done(t) {
    return new Promise((resolve, reject) => {
      t.oncomplete = () => resolve();
      t.onabort = () => reject(t.error || new Error('the storing was aborted'));
    });
  }
}
