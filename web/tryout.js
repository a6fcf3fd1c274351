// The try-out of an image (the page's ?try=NAME.TMU): what each action sent, one line each,
// kept for the log's download, and the page's texts for it.
import { download } from './files.js';

export class TryOutLog {
  constructor(imageName) {
    this.imageName = imageName;
    this.lines = [];
  }

  line(text) {
    this.lines.push(text);
  }

  // The page as the try-out's: its title, its texts, the log's download; the drives' files,
  // their uploads and the editor's help are not its own.
  show() {
    for (const id of ['drive', 'images', 'folder', 'help']) document.getElementById(id).hidden = true;
    document.getElementById('log').hidden = false;
    const link = document.getElementById('log-download');
    link.download = this.imageName.replace(/\.TMU$/i, '') + '.LOG';
    link.addEventListener('click', (e) => {
      e.preventDefault();
      download(link.download, this.lines.map((line) => line + '\n').join(''), 'text/plain');
    });
    // Named as the PC names it: the page's files are on its drive C:.
    document.title = `mme — try C:${this.imageName}`;
    document.getElementById('about-editor').hidden = true;
    document.getElementById('try-name').textContent = `C:${this.imageName}`;
    document.getElementById('about-try').hidden = false;
  }
}
