// Draws the page's icons from the PC's own glyphs: a small box of the title bar's colours
// with "mme" and the mouse's text pointer, from the font the build made (256 glyphs of
// 8 x 16 pixels, code page 437 order), scaled by whole numbers, written as PNG files.
//   node web/tools/make_icons.mjs FONT OUT_DIR SIZE...   writes OUT_DIR/icon-SIZE.png
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const CELL_W = 8, CELL_H = 16;
// The VGA text palette, as the page draws it.
const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const FRAME = 0x0b, NAME = 0x0e;
// The mouse's text pointer over a blank of the frame's colours: both colours inverted.
const POINTER = (FRAME & 0x77) ^ 0x77;

// The picture in cells: [code page 437 byte, attribute].
const CELLS = [
  [[0xc9, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xbb, FRAME]],
  [[0xba, FRAME], [0x6d, NAME], [0x6d, NAME], [0x65, NAME], [0x20, POINTER], [0xba, FRAME]],
  [[0xc8, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xcd, FRAME], [0xbc, FRAME]],
];

// The cells as palette indices, one byte a pixel.
function drawCells(font) {
  const width = CELLS[0].length * CELL_W, height = CELLS.length * CELL_H;
  const pixels = new Uint8Array(width * height);
  CELLS.forEach((row, r) => row.forEach(([glyph, attr], c) => {
    for (let y = 0; y < CELL_H; ++y) {
      const bits = font[glyph * CELL_H + y];
      for (let x = 0; x < CELL_W; ++x)
        pixels[(r * CELL_H + y) * width + c * CELL_W + x] = bits & (0x80 >> x) ? attr & 0x0f : (attr >> 4) & 0x07;
    }
  }));
  return { width, height, pixels };
}

// The picture centred on a black square of `size`, at the largest whole scale that leaves
// a margin of a twelfth around it.
function iconPixels(picture, size) {
  const room = size - 2 * Math.ceil(size / 12);
  const scale = Math.max(1, Math.floor(Math.min(room / picture.width, room / picture.height)));
  const left = Math.floor((size - picture.width * scale) / 2), top = Math.floor((size - picture.height * scale) / 2);
  const pixels = new Uint8Array(size * size);
  for (let y = 0; y < picture.height * scale; ++y)
    for (let x = 0; x < picture.width * scale; ++x)
      pixels[(top + y) * size + left + x] = picture.pixels[Math.floor(y / scale) * picture.width + Math.floor(x / scale)];
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An 8-bit palette PNG of a square of palette indices.
function png(size, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 3, 0, 0, 0], 8);  // 8 bits, palette, deflate, adaptive filters, no interlace
  const palette = Buffer.alloc(PALETTE.length * 3);
  PALETTE.forEach((rgb, i) => palette.set([rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff], i * 3));
  const rows = Buffer.alloc(size * (size + 1));  // each row: filter 0, then its pixels
  for (let y = 0; y < size; ++y) rows.set(pixels.subarray(y * size, (y + 1) * size), y * (size + 1) + 1);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('PLTE', palette),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [fontPath, outDir, ...sizes] = process.argv.slice(2);
if (!fontPath || !outDir || sizes.length === 0) {
  console.error('usage: node make_icons.mjs FONT OUT_DIR SIZE...');
  process.exit(2);
}
const font = readFileSync(fontPath);
if (font.length !== 256 * CELL_H) {
  console.error(`make_icons: ${fontPath} is no font of 256 glyphs of 8 x 16 (${font.length} bytes)`);
  process.exit(1);
}
const picture = drawCells(font);
for (const size of sizes.map(Number)) writeFileSync(join(outDir, `icon-${size}.png`), png(size, iconPixels(picture, size)));
