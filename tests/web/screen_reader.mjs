// Reading the game's screen out of the canvas: the page's 640x480 pixels in
// the picture's place, their colours as the palette's numbers, and the text
// cell by cell with the program's own 8x16 font, as the window tests read
// the desktop's window.
import fs from "node:fs";
import path from "node:path";

export const WIDTH = 640;
export const HEIGHT = 480;
export const COLUMNS = 80;
export const ROWS = 30;

const COLOURS = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
  [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
  [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];
export const BLACK = 0, GREEN = 2, CYAN = 3, RED = 4, WHITE = 15;
const COLOUR_INDEX = new Map(COLOURS.map((rgb, index) => [rgb.join(","), index]));

// Code page 437 above 127, and the symbols it shows for the control codes.
const HIGH_HALF =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪" +
  "┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const LOW_SYMBOLS = "\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

function character(code) {
  if (code < 32) return LOW_SYMBOLS[code];
  if (code === 127) return "⌂";
  if (code >= 128) return HIGH_HALF[code - 128];
  return String.fromCharCode(code);
}

// Bitmap (16 row bytes as hex) -> code; printable codes win.
function glyphLookup(repo) {
  const source = fs.readFileSync(path.join(repo, "src", "screen", "font_data.cpp"), "utf8")
    .replace(/\/\/[^\n]*/g, "");
  const body = source.slice(source.indexOf("{") + 1, source.lastIndexOf("}"));
  const bytes = [...body.matchAll(/0x([0-9a-fA-F]{2})/g)].map((m) => parseInt(m[1], 16));
  if (bytes.length !== 256 * 16) throw new Error("the font table has " + bytes.length + " bytes");
  const order = [];
  for (let c = 32; c < 127; c++) order.push(c);
  for (let c = 128; c < 255; c++) order.push(c);
  for (let c = 1; c < 32; c++) order.push(c);
  order.push(127, 0, 255);
  const lookup = new Map();
  for (const code of order) {
    const key = Buffer.from(bytes.slice(code * 16, code * 16 + 16)).toString("hex");
    if (!lookup.has(key)) lookup.set(key, code);
  }
  return lookup;
}

export class ScreenReader {
  constructor(repo) {
    this.glyphs = glyphLookup(repo);
  }

  // A shot: the page's pixels, RGB, WIDTH x HEIGHT.
  shot(rgb) {
    return new Shot(rgb, this.glyphs);
  }
}

export class Shot {
  constructor(rgb, glyphs) {
    this.rgb = rgb;
    this.glyphs = glyphs;
  }

  pixel(x, y) {
    const i = (y * WIDTH + x) * 3;
    return [this.rgb[i], this.rgb[i + 1], this.rgb[i + 2]];
  }

  colour(x, y) {
    const index = COLOUR_INDEX.get(this.pixel(x, y).join(","));
    return index === undefined ? -1 : index;
  }

  // [character, foreground colour] of a text cell, 1-based; "?" for a cell
  // of more than one colour besides black, or no glyph of the font.
  cell(row, column) {
    const x0 = (column - 1) * 8, y0 = (row - 1) * 16;
    const colours = new Set();
    for (let y = y0; y < y0 + 16; y++) {
      for (let x = x0; x < x0 + 8; x++) colours.add(this.colour(x, y));
    }
    colours.delete(BLACK);
    if (colours.size === 0) return [" ", BLACK];
    if (colours.size > 1) return ["?", -1];
    const foreground = [...colours][0];
    const bitmap = Buffer.alloc(16);
    for (let y = 0; y < 16; y++) {
      let bits = 0;
      for (let x = 0; x < 8; x++) {
        if (this.colour(x0 + x, y0 + y) === foreground) bits |= 0x80 >> x;
      }
      bitmap[y] = bits;
    }
    const code = this.glyphs.get(bitmap.toString("hex"));
    return [code === undefined ? "?" : character(code), foreground];
  }

  rowText(row) {
    let text = "";
    for (let column = 1; column <= COLUMNS; column++) text += this.cell(row, column)[0];
    return text;
  }

  // The one foreground colour of a stretch of text, or -1.
  rowColour(row, column, length) {
    const colours = new Set();
    for (let c = column; c < column + length; c++) {
      const [text, colour] = this.cell(row, c);
      if (text !== " ") colours.add(colour);
    }
    return colours.size === 1 ? [...colours][0] : -1;
  }

  text() {
    const rows = [];
    for (let row = 1; row <= ROWS; row++) rows.push(this.rowText(row).trimEnd());
    return rows.join("\n");
  }

  // Pixels that differ from other (RGB of the same size), leaving out the
  // text rows in blankRows (1-based).
  differingPixels(other, blankRows = []) {
    let count = 0;
    for (let y = 0; y < HEIGHT; y++) {
      if (blankRows.includes(Math.floor(y / 16) + 1)) continue;
      for (let x = 0; x < WIDTH; x++) {
        const i = (y * WIDTH + x) * 3;
        if (this.rgb[i] !== other[i] || this.rgb[i + 1] !== other[i + 1] ||
            this.rgb[i + 2] !== other[i + 2]) {
          count++;
        }
      }
    }
    return count;
  }
}
