// The PC's screen on a canvas: 80 x 25 cells of the code page's glyphs, drawn where they
// changed, with the VGA's blink of the cursor and of blinking text.
export const COLUMNS = 80, ROWS = 25;
const CELL_W = 8, CELL_H = 16;
// The VGA text palette, as the terminal writer has it.
const PALETTE = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
// The VGA's blink: the cursor changes every 8 frames of 70 Hz, blinking text every 16.
const CURSOR_BLINK_MS = 114, TEXT_BLINK_MS = 229;

export class Screen {
  constructor(canvas, monochrome) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.font = null;
    this.monochrome = monochrome;
    this.atlases = [];
    this.cells = new Uint8Array(COLUMNS * ROWS * 2).fill(0xff);  // nothing drawn yet
    this.cursor = { visible: false, col: 0, row: 0 };
    this.blinking = [];
    this.textOn = true;
    this.cursorOn = true;
    this.timers = [];
    this.resize(canvas.width, canvas.height);
  }

  // The glyphs of code page 437, 16 bytes each; the screen draws from now on.
  useFont(font) {
    this.font = font;
  }

  // The canvas at `width` x `height` device pixels: each cell a whole number of them (its
  // edges where the exact ones round up to), drawn again.
  resize(width, height) {
    this.canvas.width = width;
    this.canvas.height = height;
    this.xs = Array.from({ length: COLUMNS + 1 }, (_, c) => Math.ceil((c * width) / COLUMNS));
    this.ys = Array.from({ length: ROWS + 1 }, (_, r) => Math.ceil((r * height) / ROWS));
    // Glyphs scaled by the nearest of their pixels: crisp at any size.
    this.context.imageSmoothingEnabled = false;
    if (this.font) for (let i = 0; i < COLUMNS * ROWS; ++i) this.drawCell(i);
  }

  // The cell under a point of the page; outside the screen counts as its edge, so that a
  // release there still lets the button go.
  cellAt(clientX, clientY) {
    const rect = this.canvas.getBoundingClientRect();
    const width = this.canvas.width, height = this.canvas.height;
    const x = Math.floor(((clientX - rect.left) * width) / rect.width);
    const y = Math.floor(((clientY - rect.top) * height) / rect.height);
    const col = Math.floor((x * COLUMNS) / width), row = Math.floor((y * ROWS) / height);
    return { col: Math.min(COLUMNS - 1, Math.max(0, col)), row: Math.min(ROWS - 1, Math.max(0, row)) };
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
    if (!this.font) return;
    const context = this.context;
    const ch = this.cells[index * 2], attr = this.cells[index * 2 + 1];
    const col = index % COLUMNS, row = (index / COLUMNS) | 0;
    const x = this.xs[col], y = this.ys[row];
    const w = this.xs[col + 1] - x, h = this.ys[row + 1] - y;
    // The top of a glyph's pixel row in the cell as drawn.
    const rowAt = (r) => y + Math.floor((r * h) / CELL_H);
    const look = this.looks(attr);
    context.fillStyle = PALETTE[look.bg];
    context.fillRect(x, y, w, h);
    const shown = !look.blank && (!look.blink || this.textOn);
    if (shown) {
      context.drawImage(this.atlas(look.fg), ch * CELL_W, 0, CELL_W, CELL_H, x, y, w, h);
      if (look.underline) {
        context.fillStyle = PALETTE[look.fg];
        context.fillRect(x, rowAt(CELL_H - 1), w, y + h - rowAt(CELL_H - 1));
      }
    }
    const c = this.cursor;
    if (c.visible && this.cursorOn && c.col === col && c.row === row) {
      // The BIOS's underline cursor (glyph rows 13 and 14), in the cell's foreground colour.
      context.fillStyle = PALETTE[look.fg === look.bg ? 7 : look.fg];
      context.fillRect(x, rowAt(CELL_H - 3), w, rowAt(CELL_H - 1) - rowAt(CELL_H - 3));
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

  // Nothing runs on the screen any more: it stays as it is, dimmed, with `text` over it.
  end(text) {
    this.setTimer(0, false);
    this.setTimer(1, false);
    this.canvas.setAttribute('aria-disabled', 'true');
    showOver(text);
  }
}

// A notice over the screen: why the program could not start, or that it has ended.
export function showOver(text) {
  const ended = document.getElementById('ended');
  ended.textContent = text;
  ended.hidden = false;
}
