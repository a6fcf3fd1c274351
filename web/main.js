// The start of mme in the browser: the page's parts put together, the WebAssembly program
// started on them, and what it asks of the page (Module.page, src/web/browser_page.cpp).
import createMme from './mme.js';
import { agree } from './contract.js';
import { Disks } from './disks.js';
import { Drive, loadDrive, openDatabase } from './drive.js';
import { FilePanel } from './files.js';
import { FolderDrive, offersFolderDrive } from './folder.js';
import { hooks } from './hooks.js';
import { ImageDrives, loadImages } from './images.js';
import { Journal, lastFile, placeOf } from './journal.js';
import { Input, offerFullScreen } from './input.js';
import { Layout } from './layout.js';
import { say } from './message.js';
import { keepForOffline } from './offline.js';
import { Screen, showOver } from './screen.js';
import { Speaker } from './speaker.js';
import { TryOutLog } from './tryout.js';

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
const screenText = document.getElementById('screen-text');
const screen = new Screen(canvas, params.has('mono'));
const layout = new Layout((width, height) => screen.resize(width, height));
const speaker = new Speaker();
const input = new Input(screen, speaker);

// How much of the saved stack a wait has used at most, and the size the build gave it: once
// the program has unwound to wait, the saved stack ends where the unwinding left off.
function noteWaitStack(module) {
  const asyncify = module && module.Asyncify;
  if (!asyncify || !asyncify.currData) return;
  const used = module.HEAP32[asyncify.currData >> 2] - (asyncify.currData + 12);
  hooks.waitStackPeak = Math.max(hooks.waitStackPeak, used);
  hooks.waitStackSize = asyncify.StackSize;
}

// What the program calls: see src/web/browser_page.cpp.
function pageFor({ disks, panel, tryOut, journal, startFile }) {
  let unsaved = false;
  addEventListener('beforeunload', (e) => {
    if (!unsaved || !input.running) return;
    e.preventDefault();
    e.returnValue = '';
  });
  return {
    module: null,
    events: input.events,
    monochrome: screen.monochrome,
    tryImage: tryOut ? tryOut.imageName : '',
    journal,
    startFile,
    offersFolderDrive,
    images: disks.images,
    agree(json) {
      hooks.contract = json;
      try {
        const contract = agree(json);
        input.start(contract);
        panel.start(contract);
        return '';
      } catch (e) {
        return e.message;
      }
    },
    show(cells, cursorVisible, col, row, text) {
      screen.show(cells, cursorVisible, col, row);
      if (screenText.textContent !== text) screenText.textContent = text;
      hooks.lastFrame = performance.now();
      if (!hooks.firstFrame) hooks.firstFrame = hooks.lastFrame;
      hooks.frames += 1;
    },
    bell: () => speaker.bell(),
    readingKeys: (reading) => input.readingKeys(reading),
    waitForInput(milliseconds) {
      queueMicrotask(() => noteWaitStack(this.module));
      disks.settled();
      // Images offered while the program ran are taken as soon as it has waited.
      if (disks.images.offered.length) return Promise.resolve();
      return input.waitFor(milliseconds);
    },
    keepFiles() {
      queueMicrotask(() => noteWaitStack(this.module));
      return disks.keep();
    },
    title(text) {
      document.title = text;
      unsaved = text.endsWith(' *');
    },
    logLine: (line) => tryOut && tryOut.line(line),
    ended(why) {
      input.stop();
      screen.end(why ? `mme could not start: ${why}` : 'mme has ended. Reload the page to start it again.');
      hooks.ended = true;
    },
  };
}

async function start() {
  const tryName = params.get('try') || '';
  const [font, db, wasm] = await Promise.all([
    fetch('font-8x16.bin').then((r) => r.arrayBuffer()),
    openDatabase(),
    WebAssembly.compileStreaming(fetch('mme.wasm')),
  ]);
  const stored = await loadDrive(db);
  const drive = new Drive(db, stored);
  // The work a reload or a crashed tab left comes back; otherwise ?file=NAME.TMT, as
  // `mme FILE`, or the last file loaded or saved.
  const fileParam = params.get('file') || '';
  const journal = tryName ? null : await Journal.open(placeOf(fileParam));
  const startFile = fileParam || (journal && journal.kept.length === 0 ? lastFile(stored) : '');
  const folder = new FolderDrive();
  const images = new ImageDrives(db, await loadImages(db));
  // The try-out's PC has drive C: only.
  if (!tryName) await images.offerStored();
  const disks = new Disks(drive, folder, images);
  disks.wake = () => input.resume();
  const panel = new FilePanel(disks, () => layout.revealScreen());
  screen.useFont(new Uint8Array(font));
  const tryOut = tryName ? new TryOutLog(tryName) : null;
  // The try-out reads drive C: but offers none of the editor's ways to its files.
  if (tryOut) tryOut.show();
  else panel.listen();
  const page = pageFor({ disks, panel, tryOut, journal, startFile });
  await createMme({
    page,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    preRun: [(module) => {
      drive.mount(module.FS);
      if (offersFolderDrive) folder.mount(module.FS);
      page.module = module;
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  panel.show();
  canvas.focus();
  keepForOffline();
}

hooks.screen = screen;
layout.fit();
layout.listen();
input.listen();
offerFullScreen(canvas, say);
start().catch((e) => {
  input.stop();
  showOver(`mme could not start: ${e.message}`);
  console.error(e);
});
