// The PC's two drives kept together: a commit stands once both keep what it changed. Keeps
// run one after the other, never two at once, nor a folder chosen meanwhile.
import { hooks } from './hooks.js';

export class Disks {
  constructor(drive, folder) {
    this.drive = drive;
    this.folder = folder;
    this.queue = Promise.resolve(true);
    this.changed = () => {};  // told after every keep and every folder chosen
  }

  // Runs `job` after what is queued, whatever became of that.
  then(job) {
    this.queue = this.queue.then(job, job);
    return this.queue;
  }

  keep() {
    return this.then(async () => {
      const kept = (await this.drive.keep()) && (await this.folder.keep());
      if (kept) hooks.keeps += 1;
      this.changed();
      return kept;
    });
  }

  // The folder for drive D:, read in its turn; rejects when the user chose none.
  async chooseFolder(isDosName) {
    try {
      await this.then(() => this.folder.choose(isDosName));
    } finally {
      this.changed();
    }
  }
}
