// The page of mme in the browser: the PC's screen on a canvas, the browser's pointer and
// keys handed to the program, drive C: kept in IndexedDB with its files up and down.
import createMme from './mme.js';

const COLUMNS = 80, ROWS = 25, CELL_W = 8, CELL_H = 16;
// The VGA text palette, as the terminal writer has it.
const PALETTE = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
// The VGA's blink: the cursor changes every 8 frames of 70 Hz, blinking text every 16.
const CURSOR_BLINK_MS = 114, TEXT_BLINK_MS = 229;
const DRIVE = '/C', FOLDER = '/D';
const DATABASE = 'mme', STORE = 'drive-c';
// Event kinds and buttons as the program reads them (web/page.h, pc/mouse.h).
const KEY = 0, TEXT = 1, MOVE = 2, PRESS = 3, RELEASE = 4, BLUR = 5;
const BUTTON_BITS = [1, 2, 4];  // left, right, middle: PointerEvent.buttons has them so

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const screenText = document.getElementById('screen-text');
const message = document.getElementById('message');

function say(text) { message.textContent = text; }

// Over the screen, once nothing runs on it any more.
function showEnded(text) {
  const ended = document.getElementById('ended');
  ended.textContent = text;
  ended.hidden = false;
}

// ---- The screen -------------------------------------------------------------------

class Screen {
  constructor(font, monochrome) {
    this.font = font;
    this.monochrome = monochrome;
    this.atlases = [];
    this.cells = new Uint8Array(COLUMNS * ROWS * 2).fill(0xff);  // nothing drawn yet
    this.cursor = { visible: false, col: 0, row: 0 };
    this.blinking = [];
    this.textOn = true;
    this.cursorOn = true;
    this.timers = [];
  }

  // The glyphs in one colour, transparent around them, 256 side by side.
  atlas(colour) {
    if (this.atlases[colour]) return this.atlases[colour];
    const image = new ImageData(256 * CELL_W, CELL_H);
    const rgb = parseInt(PALETTE[colour].slice(1), 16);
    for (let glyph = 0; glyph < 256; ++glyph)
      for (let y = 0; y < CELL_H; ++y) {
        const bits = this.font[glyph * CELL_H + y];
        for (let x = 0; x < CELL_W; ++x) {
          if (!(bits & (0x80 >> x))) continue;
          const at = (y * 256 * CELL_W + glyph * CELL_W + x) * 4;
          image.data[at] = rgb >> 16;
          image.data[at + 1] = (rgb >> 8) & 0xff;
          image.data[at + 2] = rgb & 0xff;
          image.data[at + 3] = 255;
        }
      }
    const atlas = document.createElement('canvas');
    atlas.width = image.width;
    atlas.height = image.height;
    atlas.getContext('2d').putImageData(image, 0, 0);
    return (this.atlases[colour] = atlas);
  }

  // What a cell's attribute shows: colours, blink, and the monochrome adapter's underline.
  looks(attr) {
    const blink = (attr & 0x80) !== 0;
    if (!this.monochrome) return { fg: attr & 0x0f, bg: (attr >> 4) & 0x07, blink, underline: false };
    // Background 7 is reverse video, foreground 1 on black underlines, bit 3 brightens;
    // foreground and background both black show nothing.
    if ((attr & 0x77) === 0) return { fg: 0, bg: 0, blink: false, underline: false, blank: true };
    if (((attr >> 4) & 7) === 7) return { fg: 0, bg: 7, blink, underline: false };
    return { fg: attr & 0x08 ? 15 : 7, bg: 0, blink, underline: (attr & 7) === 1 };
  }

  drawCell(index) {
    const ch = this.cells[index * 2], attr = this.cells[index * 2 + 1];
    const col = index % COLUMNS, row = (index / COLUMNS) | 0;
    const x = col * CELL_W, y = row * CELL_H;
    const look = this.looks(attr);
    context.fillStyle = PALETTE[look.bg];
    context.fillRect(x, y, CELL_W, CELL_H);
    const shown = !look.blank && (!look.blink || this.textOn);
    if (shown) {
      context.drawImage(this.atlas(look.fg), ch * CELL_W, 0, CELL_W, CELL_H, x, y, CELL_W, CELL_H);
      if (look.underline) {
        context.fillStyle = PALETTE[look.fg];
        context.fillRect(x, y + CELL_H - 1, CELL_W, 1);
      }
    }
    const c = this.cursor;
    if (c.visible && this.cursorOn && c.col === col && c.row === row) {
      // The BIOS's underline cursor, in the cell's foreground colour.
      context.fillStyle = PALETTE[look.fg === look.bg ? 7 : look.fg];
      context.fillRect(x, y + CELL_H - 3, CELL_W, 2);
    }
  }

  cursorIndex() {
    const c = this.cursor;
    if (!c.visible || c.col < 0 || c.col >= COLUMNS || c.row < 0 || c.row >= ROWS) return -1;
    return c.row * COLUMNS + c.col;
  }

  // Draws the cells that differ from what is drawn; starts or stops the blink timers.
  show(cells, cursorVisible, col, row) {
    const oldCursor = this.cursorIndex();
    this.cursor = { visible: cursorVisible, col, row };
    const newCursor = this.cursorIndex();
    this.blinking = [];
    for (let i = 0; i < COLUMNS * ROWS; ++i) {
      const changed = cells[i * 2] !== this.cells[i * 2] || cells[i * 2 + 1] !== this.cells[i * 2 + 1];
      if (changed) {
        this.cells[i * 2] = cells[i * 2];
        this.cells[i * 2 + 1] = cells[i * 2 + 1];
      }
      if (changed || i === oldCursor || i === newCursor) this.drawCell(i);
      if (cells[i * 2 + 1] & 0x80) this.blinking.push(i);
    }
    this.keepBlinking();
  }

  // Timers run only while something blinks: blinking text or a visible cursor.
  keepBlinking() {
    const wantText = this.blinking.length > 0, wantCursor = this.cursorIndex() >= 0;
    this.setTimer(0, wantText, TEXT_BLINK_MS, () => {
      this.textOn = !this.textOn;
      for (const i of this.blinking) this.drawCell(i);
    });
    this.setTimer(1, wantCursor, CURSOR_BLINK_MS, () => {
      this.cursorOn = !this.cursorOn;
      const i = this.cursorIndex();
      if (i >= 0) this.drawCell(i);
    });
  }

  setTimer(which, wanted, period, tick) {
    if (wanted && !this.timers[which]) this.timers[which] = setInterval(tick, period);
    if (!wanted && this.timers[which]) {
      clearInterval(this.timers[which]);
      this.timers[which] = null;
    }
  }

  stop() {
    this.setTimer(0, false);
    this.setTimer(1, false);
  }
}

// The canvas at a whole multiple of 640 x 400 that fits the window; the panel wraps
// beside or below it.
function fitCanvas() {
  const width = document.documentElement.clientWidth, height = innerHeight - 16;
  const scale = Math.max(1, Math.floor(Math.min(width / 640, height / 400)));
  canvas.style.width = `${640 * scale}px`;
  canvas.style.height = `${400 * scale}px`;
}

// ---- The bell ---------------------------------------------------------------------

let audio = null;
function bell() {
  try {
    audio = audio || new AudioContext();
    if (audio.state !== 'running') return;  // no sound before the user has acted
    const tone = audio.createOscillator(), gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    gain.gain.value = 0.05;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch (e) {
    // a page without sound
  }
}
function wakeAudio() {
  if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
}

// ---- Input ------------------------------------------------------------------------

// Events wait here until the program takes them; a waiting program is woken by the next.
const input = {
  events: [],
  wake: null,
  timer: null,
  post(e) {
    const last = this.events[this.events.length - 1];
    if (e.kind === MOVE && last && last.kind === MOVE) this.events[this.events.length - 1] = e;
    else this.events.push(e);
    this.resume();
  },
  resume() {
    if (!this.wake) return;
    const wake = this.wake;
    this.wake = null;
    clearTimeout(this.timer);
    wake();
  },
  waitFor(milliseconds) {
    if (this.events.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      this.wake = resolve;
      if (milliseconds >= 0) this.timer = setTimeout(() => this.resume(), milliseconds);
    });
  },
};

let running = true;

function cellAt(event) {
  const rect = canvas.getBoundingClientRect();
  const col = Math.floor(((event.clientX - rect.left) / rect.width) * COLUMNS);
  const row = Math.floor(((event.clientY - rect.top) / rect.height) * ROWS);
  // Outside the screen counts as its edge: a release there must still let the button go.
  return { col: Math.min(COLUMNS - 1, Math.max(0, col)), row: Math.min(ROWS - 1, Math.max(0, row)) };
}

let buttonsDown = 0;
// Pointer events report a second button as motion with new buttons: every change of the
// buttons is a press or a release at the pointer's cell.
function pointerChanged(event) {
  if (!running) return;
  const { col, row } = cellAt(event);
  const buttons = event.buttons & 7;
  let pressed = false;
  for (const bit of BUTTON_BITS) {
    if ((buttons & bit) === (buttonsDown & bit)) continue;
    const down = (buttons & bit) !== 0;
    input.post({ kind: down ? PRESS : RELEASE, button: bit, col, row });
    pressed = pressed || down;
  }
  if (buttons === buttonsDown) input.post({ kind: MOVE, col, row });
  buttonsDown = buttons;
  if (pressed) {
    canvas.focus();
    wakeAudio();
    canvas.setPointerCapture(event.pointerId);
  }
}

function lostFocus() {
  buttonsDown = 0;
  if (running) input.post({ kind: BLUR });
}

function modifiers(event) {
  // AltGr types a character of the layout: neither Ctrl nor Alt for the PC.
  if (event.getModifierState && event.getModifierState('AltGraph')) return event.shiftKey ? 1 : 0;
  return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
}

// Every key goes to the PC but those of the system (Meta) and the paste (Ctrl+Shift+V).
function keyDown(event) {
  if (!running || event.metaKey || event.isComposing) return;
  if (event.ctrlKey && event.shiftKey && event.code === 'KeyV') return;
  event.preventDefault();
  wakeAudio();
  input.post({ kind: KEY, code: event.code, key: event.key, modifiers: modifiers(event) });
}

// Pasted text goes in as typed, one character after the other; the host holds back what
// the keyboard cannot take yet.
function pasted(event) {
  if (!running || document.activeElement !== canvas) return;
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  event.preventDefault();
  for (const ch of text.replace(/\r\n?/g, '\n')) input.post({ kind: TEXT, key: ch });
}

function listen() {
  canvas.addEventListener('pointerdown', pointerChanged);
  canvas.addEventListener('pointermove', pointerChanged);
  canvas.addEventListener('pointerup', pointerChanged);
  canvas.addEventListener('pointercancel', lostFocus);
  // The middle button's scrolling and the right button's menu are the PC's buttons here.
  canvas.addEventListener('mousedown', (e) => e.preventDefault());
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('keydown', keyDown);
  canvas.addEventListener('blur', lostFocus);
  document.addEventListener('paste', pasted);
  document.getElementById('fullscreen').addEventListener('click', fullScreen);
  document.getElementById('folder').hidden = !offersFolderDrive;
  document.getElementById('choose-folder').addEventListener('click', chooseFolder);
  if (!document.documentElement.requestFullscreen) document.getElementById('keys-lock').hidden = true;
  else if (!(navigator.keyboard && navigator.keyboard.lock)) {
    document.getElementById('lock-says').textContent = 'shows the screen alone; Esc leaves it.';
    document.getElementById('keys-no-lock').hidden = false;
  }
}

// Full screen with the keyboard locked gives the PC the keys the browser keeps otherwise.
async function fullScreen() {
  try {
    await document.documentElement.requestFullscreen();
    if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    canvas.focus();
  } catch (e) {
    say(`Full screen was refused: ${e.message}`);
  }
}

// ---- Drive C: in IndexedDB --------------------------------------------------------

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function openDatabase() {
  const r = indexedDB.open(DATABASE, 1);
  r.onupgradeneeded = () => r.result.createObjectStore(STORE);
  return request(r);
}

// Each file of the drive by name: { bytes, time }.
async function loadDrive(db) {
  const t = db.transaction(STORE, 'readonly');
  const store = t.objectStore(STORE);
  const [names, files] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
  return new Map(names.map((name, i) => [name, files[i]]));
}

// A drive's files as they stand in the program's file system; names with a leading dot are
// a save's temporary files, never kept.
function filesOf(fs, directory) {
  const files = new Map();
  for (const name of fs.readdir(directory)) {
    if (name.startsWith('.')) continue;
    const path = `${directory}/${name}`;
    const st = fs.stat(path);
    if (fs.isFile(st.mode)) files.set(name, { path, time: st.mtime.getTime(), size: st.size });
  }
  return files;
}

class Drive {
  constructor(db, stored) {
    this.db = db;
    this.stored = new Map([...stored].map(([name, file]) => [name, file.time]));
    this.busy = Promise.resolve(true);
    this.fs = null;
  }

  current() { return filesOf(this.fs, DRIVE); }

  // Every change since the last keep, in one transaction: all of it stands, or none.
  keep() {
    this.busy = this.busy.then(() => this.keepNow(), () => this.keepNow());
    return this.busy;
  }

  async keepNow() {
    const files = this.current();
    let t;
    try {
      t = this.db.transaction(STORE, 'readwrite');
      const store = t.objectStore(STORE);
      for (const [name, file] of files)
        if (this.stored.get(name) !== file.time)
          store.put({ bytes: this.fs.readFile(file.path), time: file.time }, name);
      for (const name of this.stored.keys()) if (!files.has(name)) store.delete(name);
    } catch (e) {
      if (t) t.abort();
      return false;
    }
    const kept = await new Promise((resolve) => {
      t.oncomplete = () => resolve(true);
      t.onabort = () => resolve(false);
      t.onerror = (e) => { e.preventDefault(); t.abort(); };
    });
    if (kept) {
      this.stored = new Map([...files].map(([name, file]) => [name, file.time]));
      say('');
    } else {
      say(t.error && t.error.name === 'QuotaExceededError'
        ? 'The browser has no room left for drive C: (its storage for this page is full): nothing was stored.'
        : `The browser could not store drive C: ${t.error ? t.error.message : 'the storing was aborted'}.`);
    }
    showFiles();
    return kept;
  }
}

// ---- Drive D: a folder of the user's computer ---------------------------------------

const offersFolderDrive = typeof window.showDirectoryPicker === 'function';

class FolderDrive {
  constructor() {
    this.handle = null;
    this.known = new Map();  // name -> time, as last read from the folder or written to it
    this.fs = null;
  }

  current() { return filesOf(this.fs, FOLDER); }

  // The folder's files the PC can name, read into the drive in place of what it had.
  async choose() {
    const handle = await window.showDirectoryPicker({ id: 'mme-drive-d', mode: 'readwrite' });
    const files = [];
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== 'file' || !isDosName(name.toUpperCase())) continue;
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
        } catch (ignored) {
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

async function writeTo(entry, bytes) {
  const writable = await entry.createWritable();
  await writable.write(bytes);
  await writable.close();
}

const folder = new FolderDrive();

// A commit stands once both drives keep what it changed; one after the other, never two
// at once, nor a folder chosen meanwhile.
let keeping = Promise.resolve(true);
function keepDrives() {
  keeping = keeping.then(keepBoth, keepBoth);
  return keeping;
}
async function keepBoth() {
  const kept = (await drive.keep()) && (await folder.keep());
  if (kept) window.mmeKeeps = (window.mmeKeeps || 0) + 1;
  showFiles();
  return kept;
}

async function chooseFolder() {
  try {
    keeping = keeping.then(() => folder.choose(), () => folder.choose());
    await keeping;
    document.getElementById('folder-name').textContent = `is the folder ${folder.handle.name}`;
    say('');
  } catch (e) {
    if (e.name !== 'AbortError') say(`No folder for drive D:: ${e.message}`);
  }
  showFiles();
}

let drive = null;

function isDosName(name) {
  return /^[A-Z0-9!#$%&'()\-@^_`{}~\x80-\xff]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~\x80-\xff]{0,3})?$/.test(name);
}

function download(name, bytes, type = 'application/octet-stream') {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function showFiles() {
  if (!drive || !drive.fs) return;
  showFolderFiles();
  const list = document.getElementById('files');
  list.replaceChildren();
  const files = [...drive.current()].sort(([a], [b]) => (a < b ? -1 : 1));
  for (const [name, file] of files) {
    const li = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = `${file.size} bytes`;
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = 'Download';
    link.dataset.file = name;
    link.className = 'download';
    link.addEventListener('click', (e) => {
      e.preventDefault();
      download(name, drive.fs.readFile(file.path));
    });
    li.append(label, size, link);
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

// The drive's files in the program's file system, as they are now, to be put back.
function snapshot(names) {
  const before = new Map();
  for (const name of names) {
    const path = `${DRIVE}/${name}`;
    const exists = drive.fs.analyzePath(path).exists;
    before.set(name, exists ? { bytes: drive.fs.readFile(path), time: drive.fs.stat(path).mtime.getTime() } : null);
  }
  return before;
}

function putBack(before) {
  for (const [name, file] of before) {
    const path = `${DRIVE}/${name}`;
    if (!file) {
      drive.fs.unlink(path);
      continue;
    }
    drive.fs.writeFile(path, file.bytes);
    drive.fs.utime(path, file.time, file.time);
  }
}

// Uploaded files replace those of the same name; when the browser cannot keep them, the
// drive stays as it was.
function showFolderFiles() {
  if (!offersFolderDrive || !folder.fs) return;
  const list = document.getElementById('folder-files');
  list.replaceChildren();
  if (!folder.handle) return;
  for (const [name, file] of [...folder.current()].sort(([a], [b]) => (a < b ? -1 : 1))) {
    const li = document.createElement('li');
    const label = document.createElement('span');
    label.className = 'name';
    label.textContent = name;
    label.dataset.file = name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = `${file.size} bytes`;
    li.append(label, size);
    list.append(li);
  }
}

async function upload(fileList) {
  if (!drive || !drive.fs) return;
  const refused = [], taken = [];
  for (const file of fileList) {
    const name = file.name.toUpperCase();
    if (isDosName(name)) taken.push({ name, bytes: new Uint8Array(await file.arrayBuffer()) });
    else refused.push(file.name);
  }
  const before = snapshot(taken.map((f) => f.name));
  for (const { name, bytes } of taken) drive.fs.writeFile(`${DRIVE}/${name}`, bytes);
  const kept = await keepDrives();
  if (!kept) {
    putBack(before);
    showFiles();
  } else if (refused.length) {
    say(`Not a DOS file name (8 + 3 characters): ${refused.join(', ')}`);
  }
}

function listenForUploads() {
  const chooser = document.getElementById('upload');
  chooser.addEventListener('change', async () => {
    await upload(chooser.files);
    chooser.value = '';
  });
  const zone = document.body;
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.getElementById('drive').classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => document.getElementById('drive').classList.remove('dragging'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    document.getElementById('drive').classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files.length) upload(e.dataTransfer.files);
  });
}

// How much of the saved stack a wait has used at most, and the size the build gave it: once
// the program has unwound to wait, the saved stack ends where the unwinding left off.
function noteWaitStack(module) {
  const asyncify = module && module.Asyncify;
  if (!asyncify || !asyncify.currData) return;
  const used = module.HEAP32[asyncify.currData >> 2] - (asyncify.currData + 12);
  window.mmeWaitStackPeak = Math.max(window.mmeWaitStackPeak || 0, used);
  window.mmeWaitStackSize = asyncify.StackSize;
}

// ---- Start --------------------------------------------------------------------------

let unsaved = false;
const log = [];

async function start() {
  fitCanvas();
  addEventListener('resize', fitCanvas);
  const tryName = params.get('try') || '';
  const [font, db, wasm] = await Promise.all([
    fetch('font-8x16.bin').then((r) => r.arrayBuffer()),
    openDatabase(),
    WebAssembly.compileStreaming(fetch('mme.wasm')),
  ]);
  const stored = await loadDrive(db);
  drive = new Drive(db, stored);
  const screen = new Screen(new Uint8Array(font), params.has('mono'));
  window.mmeScreen = screen;  // what is drawn, for the page's tests
  const page = {
    events: input.events,
    monochrome: screen.monochrome,
    tryImage: tryName,
    show(cells, cursorVisible, col, row, text) {
      screen.show(cells, cursorVisible, col, row);
      if (screenText.textContent !== text) screenText.textContent = text;
      // For the tests and the benchmark: when frames came.
      window.mmeLastFrame = performance.now();
      if (!window.mmeFirstFrame) window.mmeFirstFrame = window.mmeLastFrame;
      window.mmeFrames = (window.mmeFrames || 0) + 1;
    },
    bell,
    waitForInput(milliseconds) {
      queueMicrotask(() => noteWaitStack(this.module));
      return input.waitFor(milliseconds);
    },
    keepFiles() {
      queueMicrotask(() => noteWaitStack(this.module));
      return keepDrives();
    },
    offersFolderDrive,
    title(text) {
      document.title = text;
      unsaved = text.endsWith(' *');
    },
    logLine(line) { log.push(line); },
    ended(why) {
      running = false;
      screen.stop();
      canvas.setAttribute('aria-disabled', 'true');
      showEnded(why ? `mme could not start: ${why}` : 'mme has ended. Reload the page to start it again.');
      window.mmeEnded = true;
    },
  };
  await createMme({
    page,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    preRun: [(module) => {
      module.FS.mkdir(DRIVE);
      for (const [name, file] of stored) module.FS.writeFile(`${DRIVE}/${name}`, file.bytes);
      // The stored times, so that the next keep writes only what changed.
      for (const [name, file] of stored) module.FS.utime(`${DRIVE}/${name}`, file.time, file.time);
      drive.fs = module.FS;
      if (offersFolderDrive) {
        module.FS.mkdir(FOLDER);
        folder.fs = module.FS;
      }
      page.module = module;
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  showFiles();
  if (tryName) {
    document.getElementById('log').hidden = false;
    const link = document.getElementById('log-download');
    link.download = tryName.replace(/\.TMU$/i, '') + '.LOG';
    link.addEventListener('click', (e) => {
      e.preventDefault();
      download(link.download, log.map((line) => line + '\n').join(''), 'text/plain');
    });
    document.title = `mme — try ${tryName}`;
    document.getElementById('about-editor').hidden = true;
    document.getElementById('try-name').textContent = tryName;
    document.getElementById('about-try').hidden = false;
  }
  canvas.focus();
}

addEventListener('beforeunload', (e) => {
  if (!unsaved || !running) return;
  e.preventDefault();
  e.returnValue = '';
});

listen();
listenForUploads();
start().catch((e) => {
  running = false;
  showEnded(`mme could not start: ${e.message}`);
  console.error(e);
});
