// The PC's two drives kept together: a commit stands once both keep what it changed. Keeps
// run one after the other, never two at once, nor a folder chosen meanwhile.
import { hooks } from './hooks.js';

export class Disks {
  constructor(drive, folder, images) {
    this.drive = drive;
    this.folder = folder;
    this.images = images;  // drives A: and B: (web/images.js)
    this.wake = () => {};  // wakes the program, which then takes the images offered
    this.queue = Promise.resolve(true);
    this.changed = () => {};  // told after every keep and every folder chosen
    this.rolledBack = false;  // a keep failed, and the program puts the old files back
  }

  // Runs `job` after what is queued, whatever became of that.
  then(job) {
    this.queue = this.queue.then(job, job);
    return this.queue;
  }

  keep() {
    return this.then(async () => {
      const kept = (await this.drive.keep(this.images)) && (await this.images.writeFiles()) &&
        (await this.folder.keep());
      this.images.settle(kept);
      if (kept) {
        hooks.keeps += 1;
        this.changed();
      } else {
        // The files that were not kept stand until the program has put the old ones back,
        // which it does before it waits again: the list is shown then (settled).
        this.rolledBack = true;
      }
      return kept;
    });
  }

  // Changes drive C: by `change` in its turn, and keeps it; when the browser cannot keep it,
  // the files of `names` are put back as they were.
  changeDrive(names, change) {
    return this.then(async () => {
      const before = this.drive.snapshot(names);
      change(this.drive);
      const kept = await this.drive.keep();
      if (kept) hooks.keeps += 1;
      else this.drive.putBack(before);
      this.changed();
      return kept;
    });
  }

  // Changes the disk images by `change` in its turn (an image given, opened or taken away);
  // the program takes the change when it wakes.
  changeImages(change) {
    return this.then(async () => {
      try {
        await change(this.images);
      } finally {
        this.changed();
        this.wake();
      }
    });
  }

  // The program waits: the files of a keep that failed are back as they were.
  settled() {
    if (!this.rolledBack) return;
    this.rolledBack = false;
    this.changed();
  }

  // The folder for drive D:, read in its turn; rejects when the user chose none.
  async chooseFolder(names) {
    try {
      await this.then(() => this.folder.choose(names));
    } finally {
      this.changed();
    }
  }
}
