// Browser tests: the web build's site served by tools/serve_web.py and
// played in headless Chromium as a person plays it, keys going in as the
// browser's own key events (Chrome DevTools protocol), the screen read back
// from the canvas.
//
// Usage: node web_tests.mjs SITE_URL [--only NAME ...] [--output DIR]
//   [--figures]  (also the first-frame and transfer figures)
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

import { BLACK, CYAN, GREEN, HEIGHT, RED, ScreenReader, WHITE, WIDTH } from "./screen_reader.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.dirname(path.dirname(HERE));
const REFERENCE_DIR = path.join(REPO, "tests", "data");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

const DIFFICULTY_LINES = [
  "1) I WANT MY MOMMY!        EASY",
  "2) BE FAIR!                NORMAL",
  "3) GOLDEN GLOVES           HARD",
  "4) PSYCO                   EXPERT",
  "5) OH MY GOD!              NIGHTMARE!",
  "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE",
];
const MENU_LINES = ["1)JORN VASKE", "2)TOLMIRE BRACKWELD", "3)SALVONTE VOK", "4)TORVECK KRUX",
  "5)ZEMAR QUINTERRA", "6)CREATE"];
const ROSTER = ["JORN VASKE", "TOLMIRE BRACKWELD", "SALVONTE VOK", "TORVECK KRUX",
  "ZEMAR QUINTERRA"];
const PRESS_ANY_KEY = "Press any key to continue";

class TestFailure extends Error {}

function check(condition, message) {
  if (!condition) throw new TestFailure(message);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------- keys

// Windows virtual key codes for the keys that have one whatever the layout;
// Chromium wants them to give a key event its default actions.
const KEY_CODES = {
  Enter: 13, Backspace: 8, Tab: 9, Escape: 27, Space: 32, ArrowLeft: 37, ArrowUp: 38,
  ArrowRight: 39, ArrowDown: 40, Pause: 19, F3: 114, F5: 116, ShiftLeft: 16, ShiftRight: 16,
  ControlLeft: 17, AltLeft: 18, AltRight: 18,
};
const NAMED = {
  Enter: ["Enter", "\r"], Backspace: ["Backspace", ""], Tab: ["Tab", ""], Escape: ["Escape", ""],
  Space: [" ", " "], ArrowLeft: ["ArrowLeft", ""], ArrowUp: ["ArrowUp", ""],
  ArrowRight: ["ArrowRight", ""], ArrowDown: ["ArrowDown", ""], Pause: ["Pause", ""],
  F3: ["F3", ""], ShiftLeft: ["Shift", ""], AltRight: ["AltGraph", ""],
};

// Modifier bits of Input.dispatchKeyEvent.
const ALT = 1, CTRL = 2, SHIFT = 8;

// The US layout for what the tests type; other layouts are given as
// [code, key, shift] triples.
function usKey(character) {
  if (/[a-z]/.test(character)) return ["Key" + character.toUpperCase(), character, false];
  if (/[A-Z]/.test(character)) return ["Key" + character, character, true];
  if (/[0-9]/.test(character)) return ["Digit" + character, character, false];
  const others = { " ": ["Space", " ", false], "-": ["Minus", "-", false],
    ".": ["Period", ".", false] };
  if (others[character]) return others[character];
  throw new Error("no US key for " + JSON.stringify(character));
}

class Keys {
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

// ---------------------------------------------------------------- the game

class Game {
  constructor(t, page, url) {
    this.t = t;
    this.page = page;
    this.url = url;
    this.lastShot = null;
  }

  async open() {
    const session = await this.page.target().createCDPSession();
    this.keys = new Keys(session);
    this.navigated = Date.now();
    await this.page.goto(this.url, { waitUntil: "load" });
    await this.page.waitForFunction(() => document.documentElement.dataset.started === "true",
      { timeout: 15000 });
    return this;
  }

  // The picture's place on the canvas: the largest whole factor of the page
  // that fits, in the middle.
  async picture() {
    return await this.page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const factor = Math.max(1, Math.min(Math.floor(canvas.width / 640),
        Math.floor(canvas.height / 480)));
      return { factor, x: Math.floor((canvas.width - 640 * factor) / 2),
        y: Math.floor((canvas.height - 480 * factor) / 2), width: canvas.width,
        height: canvas.height };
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

// Pixel comparison with a reference image of the script tests, decoded by
// the browser itself.
async function referencePixels(page, name) {
  const file = path.join(REFERENCE_DIR, name + ".png");
  check(fs.existsSync(file), `no reference image ${name}.png`);
  const base64 = await page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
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
  }, fs.readFileSync(file).toString("base64"));
  const rgb = Buffer.from(base64, "base64");
  check(rgb.length === WIDTH * HEIGHT * 3, `${name}.png is not ${WIDTH}x${HEIGHT}`);
  return rgb;
}

async function compareWithReference(t, game, shot, name, blankRows = []) {
  const reference = await referencePixels(game.page, name);
  const differing = shot.differingPixels(reference, blankRows);
  check(differing === 0, `${differing} pixels differ from ${name}.png`);
  t.note(`matches ${name}.png` + (blankRows.length ? ` outside rows ${blankRows}` : ""));
}

// ---------------------------------------------------------------- paths

async function reachDifficulty(game) {
  return await game.waitRow(6, DIFFICULTY_LINES[5], 15000);
}

async function reachMenu(game, difficulty = "1") {
  await reachDifficulty(game);
  await game.keys.type(difficulty);
  await game.keys.tap("Enter");
  return await game.waitUntil((s) => s.rowText(8).startsWith("6)CREATE") &&
    s.rowText(1).startsWith("CHOOSE A PLAYER-"), "the boxer menu");
}

function opponentOnMainEvent(shot) {
  const name = shot.rowText(4).trimEnd();
  check(ROSTER.includes(name), `row 4 of the main event should name a roster boxer: ${name}`);
  return name;
}

function clockText(shot) {
  const match = / (\d) : (\d) {2}(\d) /.exec(shot.rowText(3).slice(34, 44));
  return match ? Number(match[1]) * 60 + Number(match[2]) * 10 + Number(match[3]) : null;
}

function checkFightScreen(shot, player, opponent, playerHealth, opponentHealth) {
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

function checkTable(shot, player, opponent) {
  const row1 = shot.rowText(1);
  check(row1.slice(19, 19 + player.length) === player, `table row 1 should name ${player}`);
  check(row1.slice(49, 49 + opponent.length) === opponent, `table row 1 should name ${opponent}`);
  ["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOT SCR-"].forEach((label, index) => {
    check(shot.rowText(index + 2).startsWith(label), `table row ${index + 2}: ${label}`);
  });
}

// ---------------------------------------------------------------- the tests

const TESTS = [];
// options: noStart (the test loads the page itself), allowConsole (console
// errors the test expects).
function webTest(name, viewport, body, options = {}) {
  TESTS.push({ name, viewport, body, options });
}

const FACTOR_1 = { width: 640, height: 480, deviceScaleFactor: 1 };

webTest("opening_screens", FACTOR_1, async (t, game) => {
  let shot = await reachDifficulty(game);
  DIFFICULTY_LINES.forEach((line, index) => {
    check(shot.rowText(index + 1).trimEnd() === line, `difficulty row ${index + 1}`);
  });
  await game.keys.type("5");
  shot = await game.waitRow(7, "5", 10000, 1);
  await compareWithReference(t, game, shot, "difficulty_screen");
  await game.keys.tap("Backspace");
  await game.keys.type("1");
  await game.keys.tap("Enter");
  shot = await game.waitUntil((s) => s.rowText(1).startsWith("CHOOSE A PLAYER-") &&
    s.rowColour(1, 1, 16) === RED, "the menu's second pass");
  MENU_LINES.forEach((line, index) => {
    const row = index + 3;
    check(shot.rowText(row).trimEnd() === line, `menu row ${row}: ${shot.rowText(row)}`);
    check(shot.rowColour(row, 1, line.length) === (row === 3 ? RED : WHITE), `menu row ${row}`);
  });
  await game.keys.tap("ArrowUp");
  shot = await game.waitUntil((s) => s.rowColour(8, 1, 8) === RED, "6)CREATE highlighted");
  await compareWithReference(t, game, shot, "boxer_menu_create_highlighted");
  await game.keys.tap("ArrowDown");
  await game.waitUntil((s) => s.rowColour(3, 1, 12) === RED, "entry 1 highlighted after Down");
  await game.keys.tap("ArrowUp");
  await game.waitUntil((s) => s.rowColour(8, 1, 8) === RED, "6)CREATE highlighted again");
  await game.keys.tap("Enter");
  await game.waitRow(1, "NAME-? ", 10000, 1);
  await game.keys.type("BOB");
  shot = await game.waitRow(1, "NAME-? BOB", 10000, 1);
  await compareWithReference(t, game, shot, "creation_name_prompt");
  await game.keys.tap("Enter");
  await game.waitRow(1, "POINTS LEFT- 200 ", 10000, 1);
  await game.keys.type("11122333");
  shot = await game.waitRow(5, "SUPER  - 15 ", 10000, 1);
  await compareWithReference(t, game, shot, "creation_points");
});

webTest("main_event_and_the_first_second_of_the_fight", FACTOR_1, async (t, game) => {
  await reachMenu(game, "1");
  await game.keys.tap("ArrowDown", "Enter");
  let shot = await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
  check(shot.rowText(2).trimEnd() === "TOLMIRE BRACKWELD", "player's name");
  const opponent = opponentOnMainEvent(shot);
  await compareWithReference(t, game, shot, "main_event", opponent === "JORN VASKE" ? [] : [4]);
  shot = await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 6000,
    50);
  const health = { "JORN VASKE": 180, "TOLMIRE BRACKWELD": 185, "SALVONTE VOK": 190,
    "TORVECK KRUX": 180, "ZEMAR QUINTERRA": 140 };
  checkFightScreen(shot, "TOLMIRE BRACKWELD", opponent, 185, health[opponent]);
  check([180, 179].includes(clockText(shot)), `clock at the start: ${shot.rowText(3)}`);
  // Both at guard in the ring's first second: the ring, the boxers and the
  // panel's fixed parts as the script tests draw them (the panel's names,
  // bars and clock are the fight's own).
  await compareWithReference(t, game, shot, "fight_both_at_guard", [1, 2, 3, 4, 5, 6]);
});

webTest("whole_game_at_difficulty_0", FACTOR_1, async (t, game) => {
  await reachMenu(game, "0");
  await game.keys.tap("Enter");
  let shot = await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
  const opponent = opponentOnMainEvent(shot);
  await game.keys.tap("Space");
  let breaks = 0;
  for (;;) {
    shot = await game.waitUntil((s) => s.rowText(2).startsWith("PUNCHES-") ||
      s.rowText(1).startsWith("CALCULATING SCORES"), "a round break or the decision", 10000);
    if (shot.rowText(1).startsWith("CALCULATING SCORES")) break;
    breaks++;
    check(shot.rowText(1).slice(9, 19) === "JORN VASKE", `break ${breaks}: player's name`);
    await game.keys.tap("Space");
    await sleep(150);
    await game.keys.tap("Space");
    const banner = `ROUND ${breaks + 1}`;
    await game.waitRow(13, banner, 5000, 37);
    await game.waitUntil((s) => !s.rowText(13).includes(banner), "the banner to go", 5000, 50);
  }
  check(breaks === 8, `${breaks} round breaks, expected 8`);
  shot = await game.waitUntil((s) => s.rowText(1).startsWith("AND THE WINNER IS") ||
    s.rowText(2).includes("HIGHER SCORE"), "the decision", 8000);
  if (shot.rowText(2).includes("HIGHER SCORE")) await game.keys.tap("Space");
  shot = await game.waitUntil((s) => s.rowText(1).startsWith("AND THE WINNER IS") &&
    s.rowText(2).trim() !== "", "the winner's name", 10000);
  t.note(`winner: ${shot.rowText(2).trimEnd()} ${shot.rowText(3).trimEnd()}`);
  await game.keys.tap("Space");
  shot = await game.waitRow(2, "PUNCHES-", 5000, 1);
  checkTable(shot, "JORN VASKE", opponent);
  await game.waitRow(30, PRESS_ANY_KEY, 5000, 1);
  await game.keys.tap("Space");
  const end = await game.ended();
  check(end.code === 0, `exit code ${end.code}`);
  check(end.canvasHidden && end.message.includes("The game has ended."),
    `the end page: ${end.message}`);
  check(end.message.includes("Start again"), "no start-again control");
});

// What a German (QWERTZ) and a French (AZERTY) keyboard send: the key's
// place (code) and what it types there (key) differ from the US layout's.
const GERMAN = { Z: ["KeyY", "Z", true], Y: ["KeyZ", "Y", true], "Ü": ["BracketLeft", "Ü", true],
  "ß": ["Minus", "ß", false], "-": ["Slash", "-", false], "1": ["Digit1", "1", false] };
const FRENCH = { A: ["KeyQ", "A", true], Z: ["KeyW", "Z", true], M: ["Semicolon", "M", true],
  Q: ["KeyA", "Q", true], "1": ["Digit1", "1", true] };

webTest("created_boxer_named_on_german_and_french_layouts", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  // The French keyboard's digits are shifted.
  await game.keys.typeOn([FRENCH["1"]]);
  await game.keys.tap("Enter");
  await game.waitRow(8, "6)CREATE", 10000, 1);
  await game.keys.tap("ArrowUp", "Enter");
  await game.waitRow(1, "NAME-? ", 10000, 1);
  await game.keys.typeOn([..."ZYÜ-"].map((c) => GERMAN[c]));
  await game.keys.typeOn([..."AZMQ"].map((c) => FRENCH[c]));
  const shot = await game.waitRow(1, "NAME-? ZYÜ-AZMQ", 10000, 1);
  check(shot.rowColour(1, 1, 15) === RED, "the name prompt should be red");
  await game.keys.tap("Enter");
  await game.waitRow(1, "POINTS LEFT- 200 ", 10000, 1);
  await game.keys.typeOn([GERMAN["1"]]);
  await game.waitRow(1, "POINTS LEFT- 199 ", 10000, 1);
  await game.keys.type("0");
  const main = await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
  check(main.rowText(2).trimEnd() === "ZYÜ-AZMQ", `the name on the main event: ${main.rowText(2)}`);
});

webTest("picture_in_the_middle_at_the_largest_whole_factor", { width: 1400, height: 1000,
  deviceScaleFactor: 1 }, async (t, game) => {
  await reachDifficulty(game);
  let picture = await game.picture();
  check(picture.width === 1400 && picture.height === 1000, "the canvas fills the viewport");
  check(picture.factor === 2 && picture.x === 60 && picture.y === 20, "factor 2 in the middle");
  // Outside the picture: black.
  const border = await game.page.evaluate(() => {
    const data = document.getElementById("screen").getContext("2d")
      .getImageData(0, 0, 60, 1000).data;
    return data.some((value, index) => index % 4 !== 3 && value !== 0);
  });
  check(!border, "the border left of the picture is not black");
  await game.page.setViewport({ width: 900, height: 700, deviceScaleFactor: 1 });
  await game.waitUntil((s) => true, "a frame");
  await sleep(300);
  picture = await game.picture();
  check(picture.width === 900 && picture.factor === 1 && picture.x === 130,
    `refitted at factor 1: ${JSON.stringify(picture)}`);
  const shot = await reachDifficulty(game);
  check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), "the difficulty screen refitted");
});

webTest("keys_the_game_takes_do_nothing_else", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  // Tab, F3, arrows and Backspace reach the game and not the browser.
  const prevented = await game.page.evaluate(() => {
    window.notPrevented = [];
    window.addEventListener("keydown", (event) => {
      setTimeout(() => {
        if (!event.defaultPrevented) window.notPrevented.push(event.code);
      });
    });
    return true;
  });
  check(prevented, "listener");
  await game.keys.tap("Tab", "F3", "ArrowDown", "ArrowUp", "Backspace", "Space", "Escape");
  await sleep(200);
  const left = await game.page.evaluate(() => window.notPrevented);
  check(left.length === 0, `keys left to the browser: ${left}`);
  const focused = await game.page.evaluate(() => document.activeElement.id);
  check(focused === "screen", `the focus moved to ${focused}`);
  // The browser's own repeats are ignored: the program repeats a held key
  // itself, 500 ms after the press, every 30 ms.
  await game.keys.type("7");
  await game.keys.event("keyDown", "Digit8", "8", "8", 0);
  for (let i = 0; i < 5; i++) {
    await game.page.evaluate(() => 0);
    await game.keys.session.send("Input.dispatchKeyEvent", { type: "keyDown", code: "Digit8",
      key: "8", text: "8", autoRepeat: true, windowsVirtualKeyCode: 56 });
  }
  // The typed line without its cursor.
  const typedLine = (shot) => shot.rowText(7).replace("█", " ").trimEnd();
  await sleep(250);
  let shot = await game.shot();
  check(typedLine(shot) === "78", `the browser's repeats were typed: ${typedLine(shot)}`);
  await sleep(900);
  await game.keys.event("keyUp", "Digit8", "8", "", 0);
  shot = await game.shot();
  const typed = typedLine(shot);
  check(/^788+$/.test(typed) && typed.length >= 8,
    `the program's own repeat of a held key: ${typed}`);
  t.note(`held for 1.15 s: ${typed.length - 2} repeats`);
});

webTest("clear_message_without_the_isolation_headers", FACTOR_1, async (t, game) => {
  // The same site through a path the server sends without the headers.
  const url = new URL(game.url);
  url.searchParams.set("no-isolation", "1");
  await game.page.goto(url.href, { waitUntil: "load" });
  const text = await game.page.evaluate(() => document.getElementById("message").innerText);
  check(text.includes("Cross-Origin-Opener-Policy") && text.includes("threads"),
    `the message: ${text}`);
}, { noStart: true, allowConsole: /SharedArrayBuffer|Cross-Origin/ });

// ---------------------------------------------------------------- runner

class TestReport {
  constructor(name, reader, outputDir) {
    this.name = name;
    this.reader = reader;
    this.outputDir = outputDir;
    this.notes = [];
  }
  note(text) {
    this.notes.push(text);
  }
}

async function runTest(browser, test, url, reader, outputDir) {
  const t = new TestReport(test.name, reader, outputDir);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push("console error: " + message.text());
  });
  page.on("pageerror", (error) => problems.push("page error: " + error.message));
  await page.setViewport(test.viewport);
  const game = new Game(t, page, url);
  const started = Date.now();
  try {
    if (!test.options?.noStart) await game.open();
    await test.body(t, game);
    const unexpected = problems.filter((p) => !(test.options?.allowConsole?.test(p)));
    check(unexpected.length === 0, unexpected.join("\n"));
    return { ok: true, t, seconds: (Date.now() - started) / 1000 };
  } catch (error) {
    if (game.lastShot) {
      fs.mkdirSync(outputDir, { recursive: true });
      fs.writeFileSync(path.join(outputDir, test.name + ".txt"), game.lastShot.text());
    }
    return { ok: false, t, error, problems, seconds: (Date.now() - started) / 1000 };
  } finally {
    await context.close();
  }
}

async function main() {
  const args = process.argv.slice(2);
  const url = args[0];
  if (!url) {
    console.error("usage: node web_tests.mjs SITE_URL [--only NAME ...] [--output DIR]");
    process.exit(2);
  }
  const only = [];
  let outputDir = path.join(REPO, "build", "web", "test-output");
  for (let i = 1; i < args.length; i++) {
    if (args[i] === "--only") only.push(args[++i]);
    else if (args[i] === "--output") outputDir = args[++i];
  }
  const reader = new ScreenReader(REPO);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true,
    args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required", "--mute-audio"],
  });
  let passed = 0, failed = 0;
  try {
    for (const test of TESTS) {
      if (only.length && !only.includes(test.name)) continue;
      const result = await runTest(browser, test, url, reader, outputDir);
      if (result.ok) {
        passed++;
        console.log(`PASS ${test.name} (${result.seconds.toFixed(1)} s)`);
      } else {
        failed++;
        console.log(`FAIL ${test.name} (${result.seconds.toFixed(1)} s): ${result.error.message}`);
        if (!(result.error instanceof TestFailure)) console.log(result.error.stack);
        for (const problem of result.problems) console.log("  " + problem);
      }
      for (const note of result.t.notes) console.log("  " + note);
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
