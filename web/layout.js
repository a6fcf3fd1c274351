// The page laid out for its window, from a phone's 320 CSS px to 4K: the screen as large as
// the window lets it be, the panel beside it where that costs the screen little, else below
// it. The screen's size is chosen in device pixels, so that it is drawn crisp: a whole
// multiple of 640 x 400 where one comes close to the room there is, else the room itself,
// its cells a whole number of device pixels each.
const SCREEN_W = 640, SCREEN_H = 400;
const PANEL_MIN = 320;   // CSS px the panel needs beside the screen
const GAP = 16;          // between the screen and the panel beside it
// The panel goes beside the screen when the screen keeps this much of the size it has with
// the panel below; a whole-number scale is taken when it keeps this much of the room.
const BESIDE_KEEPS = 0.8, WHOLE_KEEPS = 0.9;
// Below, the screen stays at the top while the panel scrolls under it when it takes at
// most this much of the window's height.
const STICKY_UP_TO = 0.55;

// The layout for a window of `width` x `height` CSS px at `dpr` device pixels per CSS px,
// with `extra` CSS px under the screen (its notes and buttons): where the panel goes and the
// screen's size in device pixels.
export function layoutFor(width, height, dpr, extra) {
  const pad = width < SCREEN_W + 32 ? 0 : 8;
  const tall = height - 2 * pad - extra;
  const below = Math.min((width - 2 * pad) / SCREEN_W, tall / SCREEN_H);
  const beside = Math.min((width - 2 * pad - GAP - PANEL_MIN) / SCREEN_W, tall / SCREEN_H);
  const panelBeside = beside >= BESIDE_KEEPS * below;
  const scale = Math.max(panelBeside ? beside : below, 0.1) * dpr;  // device px per screen px
  const whole = Math.floor(scale);
  const deviceScale = whole >= 1 && whole >= WHOLE_KEEPS * scale ? whole : scale;
  // At least a device pixel a glyph's column, however small the window.
  const deviceWidth = Math.max(SCREEN_W / 8, Math.floor(SCREEN_W * deviceScale));
  const deviceHeight = Math.max(SCREEN_H / 16, Math.floor(SCREEN_H * deviceScale));
  return { pad, panelBeside, deviceWidth, deviceHeight };
}

// Lays the page out for the window as it is now; `resized(deviceWidth, deviceHeight)` is
// told the screen's new size in device pixels.
export class Layout {
  constructor(resized) {
    this.resized = resized;
    this.main = document.querySelector('main');
    this.canvas = document.getElementById('screen');
    this.box = document.getElementById('screen-box');
    this.notes = document.getElementById('screen-notes');
    this.panel = document.getElementById('panel');
    this.sticky = false;
    this.dprQuery = null;
  }

  fit() {
    const dpr = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth, height = window.innerHeight;
    const extra = this.notes.offsetHeight;
    const l = layoutFor(width, height, dpr, extra);
    this.main.style.padding = `${l.pad}px`;
    this.main.classList.toggle('beside', l.panelBeside);
    this.main.classList.toggle('below', !l.panelBeside);
    const cssWidth = l.deviceWidth / dpr, cssHeight = l.deviceHeight / dpr;
    this.canvas.style.width = `${cssWidth}px`;
    this.canvas.style.height = `${cssHeight}px`;
    this.box.style.width = `${cssWidth}px`;
    // Beside, the panel scrolls on its own and the screen never moves; below, the page
    // scrolls, and a screen small enough stays at the top.
    this.panel.style.maxHeight = l.panelBeside ? `${height - 2 * l.pad}px` : '';
    this.panel.style.width = l.panelBeside ? '' : `${Math.min(SCREEN_W, width - 2 * l.pad)}px`;
    this.sticky = !l.panelBeside && cssHeight + extra <= STICKY_UP_TO * height;
    this.box.classList.toggle('sticky', this.sticky);
    this.resized(l.deviceWidth, l.deviceHeight);
    this.watchPixelRatio(dpr);
  }

  // The window moved to a screen of another pixel ratio, or the page was zoomed.
  watchPixelRatio(dpr) {
    if (this.dprQuery) this.dprQuery.removeEventListener('change', this.refit);
    this.refit = () => this.fit();
    this.dprQuery = matchMedia(`(resolution: ${dpr}dppx)`);
    this.dprQuery.addEventListener('change', this.refit);
  }

  // A new window size; and the notes under the screen taking another height (the mouse
  // bar shown), which the screen makes room for.
  listen() {
    addEventListener('resize', () => this.fit());
    let notesHeight = this.notes.offsetHeight;
    new ResizeObserver(() => {
      if (this.notes.offsetHeight === notesHeight) return;
      notesHeight = this.notes.offsetHeight;
      this.fit();
    }).observe(this.notes);
  }

  // After a download or an upload from the panel below: the screen back in view.
  revealScreen() {
    if (this.sticky) return;
    const r = this.box.getBoundingClientRect();
    if (r.top < 0 || r.bottom > window.innerHeight) this.box.scrollIntoView({ block: 'start' });
  }
}
