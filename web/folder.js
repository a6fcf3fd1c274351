// Drive D: of the PC, a folder of the user's computer (where the browser lets the page
// choose one): read when chosen, written file by file at each commit.
import { filesOf } from './drive.js';
import { say } from './message.js';

export const FOLDER = '/D';
export const offersFolderDrive = typeof window.showDirectoryPicker === 'function';

async function writeTo(entry, bytes) {
  const writable = await entry.createWritable();
  await writable.write(bytes);
  await writable.close();
}

export class FolderDrive {
  constructor() {
    this.handle = null;
    this.known = new Map();  // name -> time, as last read from the folder or written to it
    this.fs = null;
  }

  mount(fs) {
    fs.mkdir(FOLDER);
    this.fs = fs;
  }

  current() {
    return filesOf(this.fs, FOLDER);
  }

  // The folder's files the PC can name, read into the drive in place of what it had.
  // `names(name)` is true of a host name that spells a DOS name.
  async choose(names) {
    const handle = await window.showDirectoryPicker({ id: 'mme-drive-d', mode: 'readwrite' });
    const files = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== 'file' || !names(name)) continue;
      files.push({ name, bytes: new Uint8Array(await (await entry.getFile()).arrayBuffer()) });
    }
    for (const name of this.current().keys()) this.fs.unlink(`${FOLDER}/${name}`);
    for (const { name, bytes } of files) this.fs.writeFile(`${FOLDER}/${name}`, bytes);
    this.handle = handle;
    this.known = new Map([...this.current()].map(([name, file]) => [name, file.time]));
  }

  // Writes what changed since the last keep to the folder, file by file; when the folder
  // refuses one, what was written is put back as far as the folder lets it.
  async keep() {
    if (!this.fs) return true;  // no drive D: in this browser
    const files = this.current();
    const changed = [...files].filter(([name, file]) => this.known.get(name) !== file.time);
    const gone = [...this.known.keys()].filter((name) => !files.has(name));
    if (changed.length === 0 && gone.length === 0) return true;
    if (!this.handle) {
      say('Drive D: has no folder yet: choose one first.');
      return false;
    }
    const written = [];
    try {
      for (const [name, file] of changed) {
        const entry = await this.handle.getFileHandle(name, { create: true });
        const old = this.known.has(name) ? new Uint8Array(await (await entry.getFile()).arrayBuffer()) : null;
        written.push({ name, old });
        await writeTo(entry, this.fs.readFile(file.path));
      }
      for (const name of gone) await this.handle.removeEntry(name);
    } catch (e) {
      for (const { name, old } of written.reverse()) {
        try {
          if (old) await writeTo(await this.handle.getFileHandle(name), old);
          else await this.handle.removeEntry(name);
        } catch {
          // the folder keeps what it has
        }
      }
      say(`The folder of drive D: refused the files: ${e.message}`);
      return false;
    }
    this.known = new Map([...files].map(([name, file]) => [name, file.time]));
    return true;
  }
}
