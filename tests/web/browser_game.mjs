// The game in a browser tab, driven as a person plays it: keys go in as the
// browser's own key events (in Chromium over the DevTools protocol, in
// firefox-esr over WebDriver BiDi), the screen is read back from the canvas.
// Shared by the browser tests and the figures.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

import { CYAN, GREEN, HEIGHT, WIDTH } from "./screen_reader.mjs";

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.dirname(path.dirname(HERE));
export const REFERENCE_DIR = path.join(REPO, "tests", "data");
export const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
export const FIREFOX = process.env.FIREFOX || "/usr/bin/firefox-esr";
// The address the tests reach this computer by as another computer of the
// network would: the browsers do not trust plain http from it.
export const LAN_NAME = "lan.test";

// A browser of either engine, headless. Chromium runs without its sandbox
// as root only, which it refuses to start under otherwise.
export async function launchBrowser(engine, { args = [], prefs = {}, userDataDir } = {}) {
  if (engine === "firefox") {
    return await puppeteer.launch({ browser: "firefox", executablePath: FIREFOX, headless: true,
      userDataDir, extraPrefsFirefox: { "media.autoplay.default": 0,
        "network.dns.localDomains": LAN_NAME, ...prefs } });
  }
  const root = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
  return await puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir,
    args: [...root, "--autoplay-policy=no-user-gesture-required", "--mute-audio",
      `--host-resolver-rules=MAP ${LAN_NAME} 127.0.0.1`, ...args] });
}

export const DIFFICULTY_LINES = [
  "1) I WANT MY MOMMY!        EASY",
  "2) BE FAIR!                NORMAL",
  "3) GOLDEN GLOVES           HARD",
  "4) PSYCO                   EXPERT",
  "5) OH MY GOD!              NIGHTMARE!",
  "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE",
];
export const MENU_LINES = ["1)JORN VASKE", "2)TOLMIRE BRACKWELD", "3)SALVONTE VOK", "4)TORVECK KRUX",
  "5)ZEMAR QUINTERRA", "6)CREATE"];
export const ROSTER = ["JORN VASKE", "TOLMIRE BRACKWELD", "SALVONTE VOK", "TORVECK KRUX",
  "ZEMAR QUINTERRA"];
export const PRESS_ANY_KEY = "Press any key to continue";

export class TestFailure extends Error {}

export function check(condition, message) {
  if (!condition) throw new TestFailure(message);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------- keys

// Windows virtual key codes for the keys that have one whatever the layout;
// Chromium wants them to give a key event its default actions.
const KEY_CODES = {
  Enter: 13, Backspace: 8, Tab: 9, Escape: 27, Space: 32, ArrowLeft: 37, ArrowUp: 38,
  ArrowRight: 39, ArrowDown: 40, Pause: 19, F1: 112, F3: 114, F5: 116, ShiftLeft: 16, ShiftRight: 16,
  ControlLeft: 17, AltLeft: 18, AltRight: 18,
};
const NAMED = {
  Enter: ["Enter", "\r"], Backspace: ["Backspace", ""], Tab: ["Tab", ""], Escape: ["Escape", ""],
  Space: [" ", " "], ArrowLeft: ["ArrowLeft", ""], ArrowUp: ["ArrowUp", ""],
  ArrowRight: ["ArrowRight", ""], ArrowDown: ["ArrowDown", ""], Pause: ["Pause", ""],
  F1: ["F1", ""], F3: ["F3", ""], ShiftLeft: ["Shift", ""], AltRight: ["AltGraph", ""],
};

// Modifier bits of Input.dispatchKeyEvent.
export const ALT = 1, CTRL = 2, SHIFT = 8;

// The US layout for what the tests type; other layouts are given as
// [code, key, shift] triples.
export function usKey(character) {
  if (/[a-z]/.test(character)) return ["Key" + character.toUpperCase(), character, false];
  if (/[A-Z]/.test(character)) return ["Key" + character, character, true];
  if (/[0-9]/.test(character)) return ["Digit" + character, character, false];
  const others = { " ": ["Space", " ", false], "-": ["Minus", "-", false],
    ".": ["Period", ".", false] };
  if (others[character]) return others[character];
  throw new Error("no US key for " + JSON.stringify(character));
}

export class Keys {
  constructor(session) {
    this.session = session;
  }

  async event(type, code, key, text, modifiers) {
    const keyCode = KEY_CODES[code] ??
      (code.startsWith("Key") || code.startsWith("Digit") ? code.at(-1).charCodeAt(0) : 0);
    await this.session.send("Input.dispatchKeyEvent", {
      type, code, key, text: type === "keyDown" ? text : undefined,
      unmodifiedText: type === "keyDown" ? text : undefined, modifiers,
      windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode,
    });
  }

  // One press and release of a key that types text (or nothing).
  async press(code, key, text = "", modifiers = 0) {
    await this.event(text ? "keyDown" : "rawKeyDown", code, key, text, modifiers);
    await this.event("keyUp", code, key, "", modifiers);
  }

  // Named keys by their place: "Enter", "ArrowUp", "Pause".
  async tap(...codes) {
    for (const code of codes) {
      const [key, text] = NAMED[code];
      await this.press(code, key, text);
      await sleep(40);
    }
  }

  // Text on a layout: each character is [code, key, shift]; shift goes down
  // and up around it as a person's does.
  async typeOn(layoutKeys, delay = 40) {
    for (const [code, key, shift] of layoutKeys) {
      if (shift) await this.event("rawKeyDown", "ShiftLeft", "Shift", "", SHIFT);
      await this.press(code, key, key, shift ? SHIFT : 0);
      if (shift) await this.event("keyUp", "ShiftLeft", "Shift", "", 0);
      await sleep(delay);
    }
  }

  async type(text, delay = 40) {
    await this.typeOn([...text].map(usKey), delay);
  }
}

// The same keys over WebDriver BiDi (firefox-esr), which types as a US
// layout does: the keys of the tests that need no other layout.
export class BidiKeys extends Keys {
  // BiDi names a key that types by what it types.
  async event(type, code, key) {
    const name = code === "Space" ? " " : /^(Key|Digit)/.test(code) ? key : code;
    if (type === "keyUp") await this.session.up(name);
    else await this.session.down(name);
  }

  // Modifiers go down and up around the key as a person's do.
  async press(code, key, text = "", modifiers = 0) {
    const held = [[CTRL, "Control"], [ALT, "Alt"], [SHIFT, "Shift"]]
      .filter(([bit]) => modifiers & bit).map(([, name]) => name);
    for (const name of held) await this.session.down(name);
    await this.event("keyDown", code, key, text, modifiers);
    await this.event("keyUp", code, key, "", modifiers);
    for (const name of held.reverse()) await this.session.up(name);
  }

  async typeOn(layoutKeys, delay = 40) {
    for (const [code, key, shift] of layoutKeys) {
      await this.press(code, key, key, shift ? SHIFT : 0);
      await sleep(delay);
    }
  }
}

// ---------------------------------------------------------------- the game

export class Game {
  constructor(t, page, url, engine = "chromium") {
    this.t = t;
    this.page = page;
    this.url = url;
    this.engine = engine;
    this.lastShot = null;
  }

  async keysOfEngine() {
    if (!this.keys) {
      this.keys = this.engine === "firefox" ? new BidiKeys(this.page.keyboard) :
        new Keys(await this.page.target().createCDPSession());
    }
    return this.keys;
  }

  async open(url = this.url) {
    await this.keysOfEngine();
    this.navigated = Date.now();
    await this.goto(url);
    await this.started();
    return this;
  }

  // firefox-esr's WebDriver BiDi never sees a navigation end that the
  // service worker answers from its copy, though the page loads: there the
  // page is sent on its way and watched.
  async goto(url) {
    if (this.engine !== "firefox" || !this.page.url().startsWith("http")) {
      await this.page.goto(url, { waitUntil: "load" });
      return;
    }
    await this.page.evaluate((address) => {
      document.documentElement.dataset.started = "left";
      location.href = address;
    }, url);
  }

  async started(timeout = 15000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const state = await this.page.evaluate(() => document.documentElement.dataset.started)
        .catch((error) => "unknown: " + error.message);
      if (state === "true") return;
      check(Date.now() < deadline, `the game did not start in ${timeout / 1000} s (${state})`);
      await sleep(50);
    }
  }

  // The picture's place on the canvas, the largest whole factor of the page
  // that fits in the middle, and the canvas's own place on the page (CSS
  // pixels).
  async picture() {
    return await this.page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const factor = Math.max(1, Math.min(Math.floor(canvas.width / 640),
        Math.floor(canvas.height / 480)));
      const box = canvas.getBoundingClientRect();
      return { factor, x: Math.floor((canvas.width - 640 * factor) / 2),
        y: Math.floor((canvas.height - 480 * factor) / 2), width: canvas.width,
        height: canvas.height,
        css: { left: box.left, top: box.top, width: box.width, height: box.height } };
    });
  }

  // The page's pixels as the canvas shows them, one of each factor x factor
  // block; every block must be of one colour.
  async shot() {
    const base64 = await this.page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const factor = Math.max(1, Math.min(Math.floor(canvas.width / 640),
        Math.floor(canvas.height / 480)));
      const x0 = Math.floor((canvas.width - 640 * factor) / 2);
      const y0 = Math.floor((canvas.height - 480 * factor) / 2);
      const data = canvas.getContext("2d").getImageData(x0, y0, 640 * factor, 480 * factor).data;
      const out = new Uint8Array(640 * 480 * 3);
      let mixed = 0;
      for (let y = 0; y < 480; y++) {
        for (let x = 0; x < 640; x++) {
          const first = ((y * factor) * 640 * factor + x * factor) * 4;
          for (let dy = 0; dy < factor; dy++) {
            for (let dx = 0; dx < factor; dx++) {
              const i = ((y * factor + dy) * 640 * factor + x * factor + dx) * 4;
              if (data[i] !== data[first] || data[i + 1] !== data[first + 1] ||
                  data[i + 2] !== data[first + 2]) mixed++;
            }
          }
          const o = (y * 640 + x) * 3;
          out[o] = data[first];
          out[o + 1] = data[first + 1];
          out[o + 2] = data[first + 2];
        }
      }
      if (mixed) throw new Error(mixed + " pixels differ inside their page pixel's block");
      let binary = "";
      for (let i = 0; i < out.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    });
    this.lastShot = this.t.reader.shot(Buffer.from(base64, "base64"));
    return this.lastShot;
  }

  async waitUntil(condition, what, timeout = 10000, interval = 100) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const shot = await this.shot();
      if (condition(shot)) return shot;
      check(Date.now() < deadline, `timed out after ${timeout / 1000} s waiting for ${what}; ` +
        "screen:\n" + shot.text());
      await sleep(interval);
    }
  }

  async waitRow(row, text, timeout = 10000, column = null) {
    return await this.waitUntil((shot) => {
      const line = shot.rowText(row);
      return column === null ? line.includes(text) :
        line.slice(column - 1, column - 1 + text.length) === text;
    }, `${JSON.stringify(text)} on row ${row}`, timeout);
  }

  async ended(timeout = 10000) {
    await this.page.waitForFunction(() => document.documentElement.dataset.ended !== undefined,
      { timeout });
    return await this.page.evaluate(() => ({
      code: Number(document.documentElement.dataset.ended),
      message: document.getElementById("message").innerText,
      canvasHidden: document.getElementById("screen").hidden,
    }));
  }
}

// A PNG's pixels as RGB, decoded by the browser itself.
export async function decodedPixels(page, png) {
  const base64 = await page.evaluate(async (encoded) => {
    const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
      { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const out = new Uint8Array(bitmap.width * bitmap.height * 3);
    for (let i = 0, o = 0; i < data.length; i += 4, o += 3) {
      out[o] = data[i];
      out[o + 1] = data[i + 1];
      out[o + 2] = data[i + 2];
    }
    let binary = "";
    for (let i = 0; i < out.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }, png.toString("base64"));
  return Buffer.from(base64, "base64");
}

// A reference image of the script tests.
export async function referencePixels(page, name) {
  const file = path.join(REFERENCE_DIR, name + ".png");
  check(fs.existsSync(file), `no reference image ${name}.png`);
  const rgb = await decodedPixels(page, fs.readFileSync(file));
  check(rgb.length === WIDTH * HEIGHT * 3, `${name}.png is not ${WIDTH}x${HEIGHT}`);
  return rgb;
}

export async function compareWithReference(t, game, shot, name, blankRows = []) {
  const reference = await referencePixels(game.page, name);
  const differing = shot.differingPixels(reference, blankRows);
  check(differing === 0, `${differing} pixels differ from ${name}.png`);
  t.note(`matches ${name}.png` + (blankRows.length ? ` outside rows ${blankRows}` : ""));
}

// ---------------------------------------------------------------- paths

export async function reachDifficulty(game) {
  return await game.waitRow(6, DIFFICULTY_LINES[5], 15000);
}

export async function reachMenu(game, difficulty = "1") {
  await reachDifficulty(game);
  await game.keys.type(difficulty);
  await game.keys.tap("Enter");
  return await game.waitUntil((s) => s.rowText(8).startsWith("6)CREATE") &&
    s.rowText(1).startsWith("CHOOSE A PLAYER-"), "the boxer menu");
}

export function opponentOnMainEvent(shot) {
  const name = shot.rowText(4).trimEnd();
  check(ROSTER.includes(name), `row 4 of the main event should name a roster boxer: ${name}`);
  return name;
}

export function clockText(shot) {
  const match = / (\d) : (\d) {2}(\d) /.exec(shot.rowText(3).slice(34, 44));
  return match ? Number(match[1]) * 60 + Number(match[2]) * 10 + Number(match[3]) : null;
}

export function checkFightScreen(shot, player, opponent, playerHealth, opponentHealth) {
  check(shot.rowText(1).slice(35, 41) === "HEALTH", "no HEALTH label");
  check(shot.rowText(2).slice(35, 42) === "STANIMA", "no STANIMA label");
  const row4 = shot.rowText(4);
  check(row4.slice(4, 4 + player.length) === player, `row 4 should name ${player}: ${row4}`);
  check(row4.slice(36, 39) === "VS.", `no VS. on row 4: ${row4}`);
  check(row4.slice(54, 54 + opponent.length) === opponent, `row 4 should name ${opponent}`);
  check(shot.rowText(5).slice(35, 43) === "ROUND- 1", "no ROUND- 1 on row 5");
  for (const [x0, width, colour] of [[10, playerHealth + 2, GREEN],
    [410, opponentHealth + 2, CYAN]]) {
    for (let x = x0; x <= x0 + width; x++) {
      check(shot.colour(x, 10) === colour, `health frame at x ${x0}: pixel ${x} of colour ` +
        `${shot.colour(x, 10)}, not ${colour}`);
    }
    check(shot.colour(x0 + width + 1, 10) !== colour, `health frame at x ${x0} too long`);
  }
}

export function checkTable(shot, player, opponent) {
  const row1 = shot.rowText(1);
  check(row1.slice(19, 19 + player.length) === player, `table row 1 should name ${player}`);
  check(row1.slice(49, 49 + opponent.length) === opponent, `table row 1 should name ${opponent}`);
  ["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOT SCR-"].forEach((label, index) => {
    check(shot.rowText(index + 2).startsWith(label), `table row ${index + 2}: ${label}`);
  });
}

