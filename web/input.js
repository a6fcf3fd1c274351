// The browser's pointer and keys as the PC's events: they wait in a queue until the program
// takes them, and a waiting program is woken by the next. Motion is coalesced here, and
// only here: the program gets the last cell before each button change.
import { cellAt } from './screen.js';

export class Input {
  constructor(canvas, speaker) {
    this.canvas = canvas;
    this.speaker = speaker;
    this.events = [];   // what the program takes, oldest first
    this.wake = null;
    this.timer = null;
    this.contract = null;  // the program's kinds and buttons, once it has told them
    this.buttonsDown = 0;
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

  // Pointer events report a second button as motion with new buttons: every change of the
  // buttons is a press or a release at the pointer's cell.
  pointerChanged(event) {
    if (!this.running) return;
    const { kinds, buttons: bits } = this.contract;
    const { col, row } = cellAt(this.canvas, event.clientX, event.clientY);
    const mask = bits.left | bits.right | bits.middle;
    const buttons = event.buttons & mask;  // PointerEvent.buttons has the PC's bits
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
      this.canvas.focus();
      this.speaker.wake();
      this.canvas.setPointerCapture(event.pointerId);
    }
  }

  lostFocus() {
    this.buttonsDown = 0;
    if (this.running) this.post({ kind: this.contract.kinds.blur });
  }

  // Every key goes to the PC but those of the system (Meta) and the paste (Ctrl+Shift+V).
  keyDown(event) {
    if (!this.running || event.metaKey || event.isComposing) return;
    if (event.ctrlKey && event.shiftKey && event.code === 'KeyV') return;
    event.preventDefault();
    this.speaker.wake();
    this.post({ kind: this.contract.kinds.key, code: event.code, key: event.key, modifiers: modifiers(event) });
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
    canvas.addEventListener('pointercancel', () => this.lostFocus());
    // The middle button's scrolling and the right button's menu are the PC's buttons here.
    canvas.addEventListener('mousedown', (e) => e.preventDefault());
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('keydown', (e) => this.keyDown(e));
    canvas.addEventListener('blur', () => this.lostFocus());
    document.addEventListener('paste', (e) => this.pasted(e));
  }
}

// The PC's shift state of a key: Shift 1, Alt 2, Ctrl 4.
function modifiers(event) {
  // AltGr types a character of the layout: neither Ctrl nor Alt for the PC.
  if (event.getModifierState && event.getModifierState('AltGraph')) return event.shiftKey ? 1 : 0;
  return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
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
