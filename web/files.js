// The file panel beside the screen: the files of drive C: with their downloads (a pair in one
// click, and the try-out of an image), renamed and deleted, uploads by the chooser or a drop,
// the disk images of drives A: and B: with their files, and the folder of drive D:.
import { offersFolderDrive } from './folder.js';
import { isDiskImage, offersImageFiles } from './images.js';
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

function action(text, className, name, run) {
  const link = document.createElement('a');
  link.href = '#';
  link.textContent = text;
  link.className = className;
  link.dataset.file = name;
  link.addEventListener('click', (e) => {
    e.preventDefault();
    run();
  });
  return link;
}

// The image that goes with a text file, when the drive has both.
const imageOf = (name, files) => {
  const image = name.replace(/\.TMT$/, '.TMU');
  return image !== name && files.has(image) ? image : '';
};

export class FilePanel {
  // `rule` is the program's contract (web/contract.js), known once it has started;
  // `transferred` is told when a download, an upload or the folder's reading is done.
  constructor(disks, transferred) {
    this.disks = disks;
    this.transferred = transferred;
    this.rule = null;
    disks.changed = () => this.show();
    disks.images.changedList = () => this.show();
  }

  // The program runs: the drives are in its file system.
  start(rule) {
    this.rule = rule;
    this.show();
  }

  get ready() {
    return this.rule !== null;
  }

  show() {
    if (!this.ready) return;
    this.showFolder();
    this.showImages();
    const drive = this.disks.drive;
    const list = document.getElementById('files');
    list.replaceChildren();
    const files = drive.current();
    for (const [name, file] of [...files].sort(byName)) {
      const { li } = fileItem(name, file.size);
      li.append(action('Download', 'download', name, () => {
        download(name, drive.read(name));
        this.transferred();
      }));
      const image = imageOf(name, files);
      if (image) {
        li.append(action('Download both', 'download-pair', name, () => {
          download(name, drive.read(name));
          download(image, drive.read(image));
          this.transferred();
        }));
      }
      if (/\.TMU$/.test(name)) {
        const tryLink = document.createElement('a');
        tryLink.href = `?try=${encodeURIComponent(name)}`;
        tryLink.target = '_blank';
        tryLink.textContent = 'Try';
        tryLink.className = 'try';
        tryLink.dataset.file = name;
        li.append(tryLink);
      }
      li.append(action('Rename', 'rename', name, () => this.rename(name)));
      li.append(action('Delete', 'delete', name, () => this.remove(name)));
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

  // Drives A: and B:: each image with its download, and the files the program listed in it.
  showImages() {
    const images = this.disks.images;
    const list = document.getElementById('image-drives');
    list.replaceChildren();
    images.drives.forEach((image, drive) => {
      if (!image) return;
      const letter = images.letter(drive);
      const li = document.createElement('li');
      li.id = `image-${letter[0]}`;
      const head = document.createElement('p');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = `${letter} ${image.name}`;
      head.append(label, image.handle ? ' (a file of this computer) ' : ' ');
      if (image.waiting) {
        head.append(action('Open again', 'image-open-again', letter[0], () => this.openAgain(drive)));
      } else {
        head.append(action('Download', 'image-download', letter[0], () => {
          download(image.name, image.bytes);
          this.transferred();
        }), ' ');
      }
      head.append(action('Remove', 'image-remove', letter[0], () => this.removeImage(drive)));
      li.append(head);
      const files = document.createElement('ul');
      files.className = 'files';
      const listing = image.listing;
      if (listing && listing.files) {
        for (const file of [...listing.files].sort((a, b) => (a.name < b.name ? -1 : 1))) {
          const item = fileItem(file.name, file.size);
          item.label.dataset.file = file.name;
          files.append(item.li);
        }
        li.append(files);
      } else if (listing && listing.error) {
        const p = document.createElement('p');
        p.textContent = `No FAT volume the PC can read: ${listing.error}.`;
        li.append(p);
      }
      list.append(li);
    });
  }

  // Where an image goes: the first free drive, else B: once the user agreed to replace it.
  driveForImage(name) {
    const images = this.disks.images;
    const free = images.freeDrive();
    if (free >= 0) return free;
    const last = images.drives.length - 1;
    return confirm(`Drives A: and B: hold images already. Replace ${images.drives[last].name} on B: with ${name}?`)
      ? last : -1;
  }

  async uploadImage(file) {
    const drive = this.driveForImage(file.name);
    if (drive < 0) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    try {
      await this.disks.changeImages((images) => images.put(drive, file.name, bytes));
      say(`${file.name} is drive ${this.disks.images.letter(drive)} now.`);
    } catch (e) {
      say(`The browser could not store ${file.name}: ${e.message}`);
    }
  }

  // "Open a disk image": an image file of this computer, written in place at each commit.
  async openImageFile() {
    if (!this.ready) return;
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ id: 'mme-disk-image', types: [{ description: 'Disk images',
        accept: { 'application/octet-stream': ['.img', '.ima', '.vfd'] } }] });
      if ((await handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
        say(`${handle.name}: the browser was not given leave to write it.`);
        return;
      }
    } catch (e) {
      if (e.name !== 'AbortError') say(`No disk image opened: ${e.message}`);
      return;
    }
    const drive = this.driveForImage(handle.name);
    if (drive < 0) return;
    try {
      await this.disks.changeImages((images) => images.putFile(drive, handle));
      say(`${handle.name} is drive ${this.disks.images.letter(drive)} now.`);
      this.transferred();
    } catch (e) {
      say(`${handle.name} could not be opened: ${e.message}`);
    }
  }

  async openAgain(drive) {
    try {
      await this.disks.changeImages((images) => images.openAgain(drive));
    } catch (e) {
      say(`${this.disks.images.drives[drive].name} could not be opened: ${e.message}`);
    }
  }

  async removeImage(drive) {
    const images = this.disks.images;
    const image = images.drives[drive];
    const where = image.handle ? 'the file stays on this computer' : 'the page keeps no copy of it';
    if (!confirm(`Take ${image.name} away from drive ${images.letter(drive)}? ${where[0].toUpperCase()}${where.slice(1)}.`))
      return;
    try {
      await this.disks.changeImages((all) => all.remove(drive));
      say(`Drive ${images.letter(drive)} has no image now.`);
    } catch (e) {
      say(`The browser could not take ${image.name} away: ${e.message}`);
    }
  }

  async rename(name) {
    const answer = prompt(`Rename ${name} on drive C: to`, name);
    if (answer === null || answer.trim() === '') return;
    const why = this.rule.whyNotDosName(answer.trim());
    if (why) {
      say(why);
      return;
    }
    const to = this.rule.dosName(answer.trim());
    if (to === name) return;
    if (this.disks.drive.current().has(to) && !confirm(`Drive C: has ${to} already. Replace it with ${name}?`))
      return;
    if (await this.disks.changeDrive([name, to], (drive) => drive.rename(name, to))) say(`${name} is ${to} now.`);
  }

  async remove(name) {
    if (!confirm(`Delete ${name} from drive C:? It cannot be brought back.`)) return;
    if (await this.disks.changeDrive([name], (drive) => drive.remove(name))) say(`${name} is deleted.`);
  }

  // The files to take of an upload, by DOS name, and what was refused and why; the user is
  // asked before a file replaces another, on the drive or of the same upload.
  choose(fileList) {
    const taken = new Map(), refused = [];
    const present = this.disks.drive.current();
    for (const file of fileList) {
      const why = this.rule.whyNotDosName(file.name);
      if (why) {
        refused.push(why);
        continue;
      }
      if (file.size > this.rule.largestFile) {
        refused.push(`${file.name}: larger than the ${this.rule.largestFile} bytes Load reads`);
        continue;
      }
      const name = this.rule.dosName(file.name);
      const twin = taken.get(name);
      if (twin && !confirm(`${twin.name} and ${file.name} are one name on the PC, ${name}. Take ${file.name}?`))
        continue;
      if (!twin && present.has(name) && !confirm(`Drive C: has ${name} already. Replace it with the upload?`))
        continue;
      taken.set(name, file);
    }
    return { taken, refused };
  }

  // Uploaded files replace those of the same name once the user agreed; when the browser
  // cannot keep them, the drive stays as it was.
  async upload(fileList) {
    if (!this.ready) return;
    const others = [];
    for (const file of fileList) {
      if (file.size >= 512 && (await isDiskImage(file))) await this.uploadImage(file);
      else others.push(file);
    }
    if (!others.length) {
      this.transferred();
      return;
    }
    const { taken, refused } = this.choose(others);
    say(refused.join('; '));
    if (!taken.size) return;
    const files = await Promise.all(
      [...taken].map(async ([name, file]) => ({ name, bytes: new Uint8Array(await file.arrayBuffer()) })));
    const kept = await this.disks.changeDrive(files.map((f) => f.name), (drive) => {
      for (const { name, bytes } of files) drive.write(name, bytes);
    });
    if (kept && refused.length) say(refused.join('; '));
    this.transferred();
  }

  async chooseFolder() {
    if (!this.ready) return;
    try {
      await this.disks.chooseFolder((name) => this.rule.dosName(name) !== null);
      document.getElementById('folder-name').textContent = `is the folder ${this.disks.folder.handle.name}`;
      say('');
      this.transferred();
    } catch (e) {
      if (e.name !== 'AbortError') say(`No folder for drive D:: ${e.message}`);
    }
  }

  listen() {
    document.getElementById('folder').hidden = !offersFolderDrive;
    document.getElementById('choose-folder').addEventListener('click', () => this.chooseFolder());
    document.getElementById('open-image').hidden = !offersImageFiles;
    document.getElementById('open-image-file').addEventListener('click', () => this.openImageFile());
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
