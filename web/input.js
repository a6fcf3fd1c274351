// The browser's pointer, touch and keys as the PC's events: they wait in a queue until the
// program takes them, and a waiting program is woken by the next. Motion is coalesced here,
// and only here: the program gets the last cell before each pointer event.
//
// Touch: a tap is a left click at its cell, the pointer moved there first (so that hints
// show); a tap of two fingers is the right button. The bar of mouse buttons under the
// screen clicks either button, both at once or the middle one where the pointer is.

// While the PC reads no keys, these stay the browser's: Tab and Shift+Tab move the focus,
// F5 and Ctrl+R reload, Ctrl with + - 0 zooms, F11 is full screen.
function browserKeeps(event) {
  const ctrl = event.ctrlKey && !event.altKey;
  if (event.code === 'Tab') return !event.ctrlKey && !event.altKey;
  if (event.code === 'F5' || event.code === 'F11') return true;
  if (ctrl && event.code === 'KeyR') return true;
  const zoom = ['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0'];
  return ctrl && zoom.includes(event.code);
}

// The PC's shift state of a key, in the program's bits.
function modifiers(event, bits) {
  const shift = event.shiftKey ? bits.shift : 0;
  // AltGr types a character of the layout: neither Ctrl nor Alt for the PC.
  if (event.getModifierState && event.getModifierState('AltGraph')) return shift;
  return shift | (event.altKey ? bits.alt : 0) | (event.ctrlKey ? bits.ctrl : 0);
}

export class Input {
  constructor(screen, speaker) {
    this.screen = screen;
    this.canvas = screen.canvas;
    this.speaker = speaker;
    this.events = [];       // what the program takes, oldest first
    this.wake = null;
    this.timer = null;
    this.contract = null;   // the program's kinds and bits, once it has told them
    this.buttonsDown = 0;   // of the mouse, as last posted
    this.cell = { col: 0, row: 0 };  // where the pointer was last reported
    this.keysRead = null;   // whether the program reads keys, as it last said
    this.keysDown = new Set();  // codes whose keydown came (PrintScreen often has none)
    this.touches = new Map();   // finger -> its cell
    this.tap = null;        // the fingers of a tap under way: { fingers, cell, cancelled }
  }

  get running() {
    return this.contract !== null;
  }

  // The program runs and has told its contract: from now on the page's input is its.
  start(contract) {
    this.contract = contract;
  }

  // Nothing takes input any more.
  stop() {
    this.contract = null;
    this.resume();
  }

  post(e) {
    const { move, press, release } = this.contract.kinds;
    const last = this.events[this.events.length - 1];
    // A motion needs only its last cell before the next pointer event, which carries its own.
    const pointer = e.kind === move || e.kind === press || e.kind === release;
    if (pointer && last && last.kind === move) this.events.pop();
    if (pointer) this.cell = { col: e.col, row: e.row };
    this.events.push(e);
    this.resume();
  }

  resume() {
    if (!this.wake) return;
    const wake = this.wake;
    this.wake = null;
    clearTimeout(this.timer);
    wake();
  }

  // Resolves at the next event, or after `milliseconds` (-1: no limit).
  waitFor(milliseconds) {
    if (this.events.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      this.wake = resolve;
      if (milliseconds >= 0) this.timer = setTimeout(() => this.resume(), milliseconds);
    });
  }

  // The program says whether it reads keys; the page says what that means for the user.
  readingKeys(reading) {
    if (reading === this.keysRead) return;
    this.keysRead = reading;
    document.getElementById('keys-state').dataset.reading = reading;
  }

  // The user acts on the screen: it takes the keyboard, and sound may start.
  acted() {
    this.canvas.focus();
    this.speaker.wake();
  }

  // Pointer events report a second button as motion with new buttons: every change of the
  // buttons is a press or a release at the pointer's cell.
  pointerChanged(event) {
    if (!this.running) return;
    if (event.pointerType === 'touch') {
      this.touched(event);
      return;
    }
    const { kinds, buttons: bits } = this.contract;
    const { col, row } = this.screen.cellAt(event.clientX, event.clientY);
    const buttons = event.buttons & (bits.left | bits.right | bits.middle);  // the PC's bits
    let pressed = false;
    for (const bit of [bits.left, bits.right, bits.middle]) {
      if ((buttons & bit) === (this.buttonsDown & bit)) continue;
      const down = (buttons & bit) !== 0;
      this.post({ kind: down ? kinds.press : kinds.release, button: bit, col, row });
      pressed = pressed || down;
    }
    if (buttons === this.buttonsDown) this.post({ kind: kinds.move, col, row });
    this.buttonsDown = buttons;
    if (pressed) {
      this.acted();
      this.canvas.setPointerCapture(event.pointerId);
    }
  }

  // A finger down, moved or lifted: the first finger moves the pointer; when the last one
  // lifts, the tap clicks the left button for one finger, the right one for two.
  touched(event) {
    const { kinds, buttons: bits } = this.contract;
    const cell = this.screen.cellAt(event.clientX, event.clientY);
    if (event.type === 'pointerdown') {
      showMouseBar();
      if (this.touches.size === 0) this.tap = { fingers: 0, cell, cancelled: false };
      this.touches.set(event.pointerId, cell);
      this.tap.fingers = Math.max(this.tap.fingers, this.touches.size);
      if (this.touches.size === 1) this.post({ kind: kinds.move, ...cell });
      this.acted();
      return;
    }
    if (!this.touches.has(event.pointerId)) return;
    if (event.type === 'pointermove') {
      this.touches.set(event.pointerId, cell);
      if (this.tap.fingers === 1) {
        this.tap.cell = cell;
        this.post({ kind: kinds.move, ...cell });
      }
      return;
    }
    this.touches.delete(event.pointerId);
    // A finger the browser took (a pinch zoom) makes no click.
    if (event.type === 'pointercancel') this.tap.cancelled = true;
    if (this.touches.size > 0) return;
    const tap = this.tap;
    this.tap = null;
    if (tap.cancelled) return;
    this.click(tap.fingers === 1 ? [bits.left] : [bits.right], tap.cell);
  }

  // The buttons pressed in this order at `cell`, then let go in the other.
  click(buttons, cell = this.cell) {
    if (!this.running) return;
    const { kinds } = this.contract;
    for (const bit of buttons) this.post({ kind: kinds.press, button: bit, ...cell });
    for (const bit of [...buttons].reverse()) this.post({ kind: kinds.release, button: bit, ...cell });
  }

  lostFocus() {
    this.buttonsDown = 0;
    if (this.running) this.post({ kind: this.contract.kinds.blur });
  }

  // Keys go to the PC but those of the system (Meta), the paste (Ctrl+Shift+V), and the
  // browser's own while the PC reads no keys.
  keyDown(event) {
    if (!this.running || event.metaKey || event.isComposing) return;
    if (event.ctrlKey && event.shiftKey && event.code === 'KeyV') return;
    if (!this.keysRead && browserKeeps(event)) return;
    this.keysDown.add(event.code);
    event.preventDefault();
    this.speaker.wake();
    this.postKey(event);
  }

  // Some systems give PrintScreen only its keyup: that is its press then.
  keyUp(event) {
    const came = this.keysDown.delete(event.code);
    if (!this.running || came || event.code !== 'PrintScreen') return;
    event.preventDefault();
    this.postKey(event);
  }

  postKey(event) {
    const { kinds, modifiers: bits } = this.contract;
    this.post({ kind: kinds.key, code: event.code, key: event.key, modifiers: modifiers(event, bits) });
  }

  // Pasted text goes in as typed, one character after the other; the host holds back what
  // the keyboard cannot take yet.
  pasted(event) {
    if (!this.running || document.activeElement !== this.canvas) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    for (const ch of text.replace(/\r\n?/g, '\n')) this.post({ kind: this.contract.kinds.text, key: ch });
  }

  listen() {
    const canvas = this.canvas;
    for (const type of ['pointerdown', 'pointermove', 'pointerup'])
      canvas.addEventListener(type, (e) => this.pointerChanged(e));
    canvas.addEventListener('pointercancel', (e) => {
      if (e.pointerType === 'touch' && this.running) this.touched(e);
      else this.lostFocus();
    });
    // The middle button's scrolling and the right button's menu are the PC's buttons here.
    canvas.addEventListener('mousedown', (e) => e.preventDefault());
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('keydown', (e) => this.keyDown(e));
    canvas.addEventListener('keyup', (e) => this.keyUp(e));
    canvas.addEventListener('blur', () => {
      this.keysDown.clear();
      this.lostFocus();
    });
    document.addEventListener('paste', (e) => this.pasted(e));
    this.listenToMouseBar();
  }

  // The bar's buttons click where the pointer is, and leave the keyboard with the screen.
  listenToMouseBar() {
    if (matchMedia('(pointer: coarse)').matches) showMouseBar();
    for (const button of document.querySelectorAll('#mouse-bar button')) {
      button.addEventListener('pointerdown', (e) => e.preventDefault());
      button.addEventListener('click', () => {
        if (!this.running) return;
        const bits = this.contract.buttons;
        const pressed = { left: [bits.left], right: [bits.right], middle: [bits.middle],
          both: [bits.left, bits.right] }[button.dataset.buttons];
        this.click(pressed);
        this.acted();
      });
    }
  }
}

// Shown on a touch screen, from its first touch on.
function showMouseBar() {
  const bar = document.getElementById('mouse-bar');
  if (!bar.hidden) return;
  bar.hidden = false;
}

// Full screen with the keyboard locked gives the PC the keys the browser keeps otherwise;
// the Keys section says what this browser can do.
export function offerFullScreen(canvas, say) {
  document.getElementById('fullscreen').addEventListener('click', async () => {
    try {
      await document.documentElement.requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
      canvas.focus();
    } catch (e) {
      say(`Full screen was refused: ${e.message}`);
    }
  });
  if (!document.documentElement.requestFullscreen) document.getElementById('keys-lock').hidden = true;
  else if (!(navigator.keyboard && navigator.keyboard.lock)) {
    document.getElementById('lock-says').textContent = 'shows the screen alone; Esc leaves it.';
    document.getElementById('keys-no-lock').hidden = false;
  }
}
