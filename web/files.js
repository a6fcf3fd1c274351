// The file panel beside the screen: the files of drive C: with their downloads (and the
// try-out of an image), uploads by the chooser or a drop, and the folder of drive D:.
import { offersFolderDrive } from './folder.js';
import { say } from './message.js';

export function download(name, bytes, type = 'application/octet-stream') {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

const byName = ([a], [b]) => (a < b ? -1 : 1);

function fileItem(name, size) {
  const li = document.createElement('li');
  const label = document.createElement('span');
  label.className = 'name';
  label.textContent = name;
  const bytes = document.createElement('span');
  bytes.className = 'size';
  bytes.textContent = `${size} bytes`;
  li.append(label, bytes);
  return { li, label };
}

export class FilePanel {
  // `isDosName` is the program's rule, known once it has started.
  constructor(disks) {
    this.disks = disks;
    this.isDosName = null;
    disks.changed = () => this.show();
  }

  // The program runs: the drives are in its file system.
  start(isDosName) {
    this.isDosName = isDosName;
    this.show();
  }

  get ready() {
    return this.isDosName !== null;
  }

  show() {
    if (!this.ready) return;
    this.showFolder();
    const drive = this.disks.drive;
    const list = document.getElementById('files');
    list.replaceChildren();
    for (const [name, file] of [...drive.current()].sort(byName)) {
      const { li } = fileItem(name, file.size);
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = 'Download';
      link.dataset.file = name;
      link.className = 'download';
      link.addEventListener('click', (e) => {
        e.preventDefault();
        download(name, drive.read(name));
      });
      li.append(link);
      if (/\.TMU$/i.test(name)) {
        const tryLink = document.createElement('a');
        tryLink.href = `?try=${encodeURIComponent(name)}`;
        tryLink.target = '_blank';
        tryLink.textContent = 'Try';
        tryLink.className = 'try';
        tryLink.dataset.file = name;
        li.append(tryLink);
      }
      list.append(li);
    }
  }

  showFolder() {
    const folder = this.disks.folder;
    if (!offersFolderDrive || !folder.fs) return;
    const list = document.getElementById('folder-files');
    list.replaceChildren();
    if (!folder.handle) return;
    for (const [name, file] of [...folder.current()].sort(byName)) {
      const { li, label } = fileItem(name, file.size);
      label.dataset.file = name;
      list.append(li);
    }
  }

  // Uploaded files replace those of the same name; when the browser cannot keep them, the
  // drive stays as it was.
  async upload(fileList) {
    if (!this.ready) return;
    const drive = this.disks.drive;
    const refused = [], taken = [];
    for (const file of fileList) {
      const name = file.name.toUpperCase();
      if (this.isDosName(name)) taken.push({ name, bytes: new Uint8Array(await file.arrayBuffer()) });
      else refused.push(file.name);
    }
    const before = drive.snapshot(taken.map((f) => f.name));
    for (const { name, bytes } of taken) drive.write(name, bytes);
    const kept = await this.disks.keep();
    if (!kept) {
      drive.putBack(before);
      this.show();
    } else if (refused.length) {
      say(`Not a DOS file name (8 + 3 characters): ${refused.join(', ')}`);
    }
  }

  async chooseFolder() {
    if (!this.ready) return;
    try {
      await this.disks.chooseFolder(this.isDosName);
      document.getElementById('folder-name').textContent = `is the folder ${this.disks.folder.handle.name}`;
      say('');
    } catch (e) {
      if (e.name !== 'AbortError') say(`No folder for drive D:: ${e.message}`);
    }
  }

  listen() {
    document.getElementById('folder').hidden = !offersFolderDrive;
    document.getElementById('choose-folder').addEventListener('click', () => this.chooseFolder());
    const chooser = document.getElementById('upload');
    chooser.addEventListener('change', async () => {
      await this.upload(chooser.files);
      chooser.value = '';
    });
    const zone = document.body, drive = document.getElementById('drive');
    zone.addEventListener('dragover', (e) => {
      e.preventDefault();
      drive.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => drive.classList.remove('dragging'));
    zone.addEventListener('drop', (e) => {
      e.preventDefault();
      drive.classList.remove('dragging');
      if (e.dataTransfer && e.dataTransfer.files.length) this.upload(e.dataTransfer.files);
    });
  }
}
