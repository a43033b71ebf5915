// Browser tests: the web build's site served by tools/serve_web.py and
// played in headless Chromium as a person plays it (browser_game.mjs).
//
// Usage: node web_tests.mjs SITE_URL [--only NAME ...] [--output DIR]
import fs from "node:fs";
import os from "node:os";
import { spawn, spawnSync } from "node:child_process";
import path from "node:path";
import puppeteer from "puppeteer-core";

import {
  ALT, check, checkFightScreen, CTRL, checkTable, CHROMIUM, clockText, compareWithReference,
  decodedPixels, DIFFICULTY_LINES, Game, MENU_LINES, opponentOnMainEvent, PRESS_ANY_KEY, reachDifficulty,
  reachMenu, referencePixels, REPO, sleep, TestFailure,
} from "./browser_game.mjs";
import { RED, ScreenReader, WHITE } from "./screen_reader.mjs";

// ---------------------------------------------------------------- the tests

// Downloads of the page go to a folder of the test's own.
async function allowDownloads(game) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-downloads-"));
  const session = await game.page.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow",
    downloadPath: folder, browserContextId: game.page.browserContext().id });
  return folder;
}

async function downloaded(folder, extension) {
  for (let i = 0; i < 50; i++) {
    const files = fs.readdirSync(folder).filter((name) => name.endsWith(extension));
    if (files.length) return files;
    await sleep(100);
  }
  return [];
}

// The table screen's rows as a recording's outcome gives them.
function tableRows(shot) {
  return [1, 2, 3, 4, 5, 6].map((row) => shot.rowText(row).trimEnd());
}

// The desktop program, for the recordings made in the browser.
const DESKTOP = process.env.BOXING_DESKTOP;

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
  // Both at guard in the fight's first second: the ring and the boxers as
  // the script tests draw them (the panel's names, bars and clock are this
  // fight's own). A frame may show a drawing half done, and the opponent may
  // act at once: some frame of the first second is the picture.
  const reference = await referencePixels(game.page, "fight_both_at_guard");
  const panel = [1, 2, 3, 4, 5, 6];
  const started = Date.now();
  let fewest = shot.differingPixels(reference, panel);
  while (fewest !== 0 && Date.now() - started < 1000) {
    fewest = Math.min(fewest, (await game.shot()).differingPixels(reference, panel));
  }
  check(fewest === 0, `${fewest} pixels differ from fight_both_at_guard.png in the first second`);
  t.note("matches fight_both_at_guard.png outside rows 1-6");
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
  shot = await game.waitRow(30, PRESS_ANY_KEY, 5000, 1);
  // The session's recording, as the record control saves it.
  const folder = await allowDownloads(game);
  await game.page.click("#record");
  const [recording] = await downloaded(folder, ".rec");
  check(/^boxing-\d{8}-\d{6}\.rec$/.test(recording || ""), `the recording: ${recording}`);
  await game.keys.tap("Space");
  const end = await game.ended();
  check(end.code === 0, `exit code ${end.code}`);
  if (DESKTOP) {
    // The desktop program replays it headless to the same table.
    const replay = spawnSync(DESKTOP, ["--replay", path.join(folder, recording), "--headless"],
      { encoding: "utf8", timeout: 60000 });
    check(replay.status === 0, `the desktop's replay: exit ${replay.status} ${replay.stderr}`);
    const table = replay.stdout.split("\n").filter((line) => line.startsWith("table "))
      .map((line) => line.slice(6).trimEnd());
    check(JSON.stringify(table) === JSON.stringify(tableRows(shot)),
      `the desktop's replay came to another table:\n${replay.stdout}`);
    t.note("the desktop program replays the browser's recording to the same table");
  } else {
    t.note("no desktop program (BOXING_DESKTOP): the recording not replayed on it");
  }
  fs.rmSync(folder, { recursive: true, force: true });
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

// The French keyboard's digit row unshifted, as it types: at the typed
// prompts the layout's characters, on the points screen the digits of the
// keys' places, as on the desktop.
webTest("french_digit_row_types_its_own_at_prompts_and_counts_points_by_place", FACTOR_1,
  async (t, game) => {
    const typedLine = (shot, row) => shot.rowText(row).replace("█", " ").trimEnd();
    await reachDifficulty(game);
    await game.keys.typeOn([["Digit1", "&", false]]);
    await game.waitUntil((s) => typedLine(s, 7) === "&", "& at the difficulty");
    await game.keys.tap("Backspace");
    await game.keys.typeOn([FRENCH["1"]]);
    await game.waitUntil((s) => typedLine(s, 7) === "1", "1 at the difficulty");
    await game.keys.tap("Enter");
    await game.waitRow(8, "6)CREATE", 10000, 1);
    await game.keys.tap("ArrowUp", "Enter");
    await game.waitRow(1, "NAME-? ", 10000, 1);
    await game.keys.typeOn([["Digit1", "&", false], ["Digit2", "é", false]]);
    await game.waitUntil((s) => typedLine(s, 1) === "NAME-? &é", "&é at the name prompt");
    await game.keys.tap("Enter");
    await game.waitRow(1, "POINTS LEFT- 200 ", 10000, 1);
    await game.keys.typeOn([["Digit1", "&", false]]);
    await game.waitRow(1, "POINTS LEFT- 199 ", 10000, 1);
    await game.keys.typeOn([["Digit0", "à", false]]);
    const main = await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
    check(main.rowText(2).trimEnd() === "&é", `the name on the main event: ${main.rowText(2)}`);
  });

// A letter bound to a punch types itself at the name prompt.
webTest("a_letter_bound_to_a_punch_still_types_at_the_prompt", FACTOR_1, async (t, game) => {
  await game.page.evaluateOnNewDocument(() => {
    localStorage.setItem("boxing.conf", "bind.left = Left, A\n");
  });
  await game.open();
  await reachMenu(game, "1");
  await game.keys.tap("ArrowUp", "Enter");
  await game.waitRow(1, "NAME-? ", 10000, 1);
  await game.keys.type("Davina");
  await game.waitUntil((s) => s.rowText(1).replace("█", " ").trimEnd() === "NAME-? Davina",
    "Davina at the name prompt");
}, { noStart: true });

// Alt+Enter goes the keyboard's way: with Alt held from before, its Enter
// ends a Pause (and does nothing else) and ends a wait for a key.
webTest("alt_enter_ends_a_pause_and_a_wait_for_a_key", FACTOR_1, async (t, game) => {
  const fullScreen = () => game.page.evaluate(() => document.fullscreenElement !== null);
  const altEnter = () => game.keys.press("Enter", "Enter", "\r", ALT);
  await reachMenu(game, "1");
  await game.keys.tap("Enter");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  await game.keys.event("rawKeyDown", "AltLeft", "Alt", "", ALT);
  await game.keys.press("Pause", "Pause", "", ALT);
  await sleep(300);
  const before = clockText(await game.shot());
  await sleep(1500);
  check(clockText(await game.shot()) === before, "the clock moved while paused");
  await altEnter();
  await game.waitUntil((s) => clockText(s) !== before, "the clock after the pause", 4000);
  check(!(await fullScreen()), "the key that ended the pause went to full screen");
  await game.keys.event("keyUp", "AltLeft", "Alt", "", 0);
  await game.keys.event("rawKeyDown", "ControlLeft", "Control", "", CTRL);
  await game.keys.press("Pause", "Cancel", "", CTRL);
  await game.keys.event("keyUp", "ControlLeft", "Control", "", 0);
  await game.ended(5000);
  // A round break waits for two keys: two Alt+Enters with Alt held.
  await game.open();
  await reachMenu(game, "0");
  await game.keys.tap("Enter");
  await game.waitRow(2, "PUNCHES-", 10000, 1);
  await game.keys.event("rawKeyDown", "AltLeft", "Alt", "", ALT);
  await altEnter();
  await sleep(150);
  await altEnter();
  await game.keys.event("keyUp", "AltLeft", "Alt", "", 0);
  await game.waitRow(13, "ROUND 2", 4000, 37);
});

// Alt with the keypad's Enter is that key with Alt: no full screen, and no
// Enter for the menu.
webTest("alt_with_the_keypad_enter_is_no_full_screen", FACTOR_1, async (t, game) => {
  await reachMenu(game, "1");
  await game.keys.event("rawKeyDown", "AltLeft", "Alt", "", ALT);
  await game.keys.press("NumpadEnter", "Enter", "\r", ALT);
  await game.keys.event("keyUp", "AltLeft", "Alt", "", 0);
  await sleep(500);
  check(!(await game.page.evaluate(() => document.fullscreenElement !== null)),
    "Alt with the keypad's Enter went to full screen");
  check((await game.shot()).rowText(1).startsWith("CHOOSE A PLAYER-"), "the menu took an Enter");
});

// On the controls screen Alt is refused and the key left of Z of a
// European keyboard is bound by its name, kept in the page's storage.
webTest("controls_screen_refuses_alt_and_names_the_key_left_of_z", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  await game.keys.tap("F1");
  await sleep(300);
  await game.keys.tap("Enter");
  await sleep(200);
  await game.keys.event("rawKeyDown", "AltLeft", "Alt", "", ALT);
  await game.keys.event("keyUp", "AltLeft", "Alt", "", 0);
  await sleep(200);
  await game.keys.press("IntlBackslash", "<", "<");
  await sleep(200);
  await game.keys.tap("Escape");
  await sleep(300);
  const stored = await game.page.evaluate(() => localStorage.getItem("boxing.conf")) || "";
  check(stored.includes("bind.left = Left, Pad.DpadLeft, Pad.LeftStickLeft, Pad.X, " +
    "Pad.LeftShoulder, IntlBackslash\n") && !stored.includes("Key"),
  `the bindings kept: ${stored}`);
});

// Bind lines that take the keyboard's last Enter are told and skipped: the
// keypad's Enter still confirms the prompt and the menus.
webTest("bind_lines_that_leave_no_enter_are_skipped", FACTOR_1, async (t, game) => {
  await game.page.evaluateOnNewDocument(() => {
    localStorage.setItem("boxing.conf", "bind.fullscreen = Enter\nbind.enter =\n");
  });
  const warnings = [];
  game.page.on("console", (message) => warnings.push(message.text()));
  await game.open();
  await reachDifficulty(game);
  check(warnings.some((line) => line.startsWith("localStorage boxing.conf:2:") &&
    line.includes("without a key of the keyboard")), `no word of the line: ${warnings.join(" | ")}`);
  await game.keys.type("1");
  await game.keys.press("NumpadEnter", "Enter", "\r");
  await game.waitRow(8, "6)CREATE", 10000, 1);
  await game.keys.press("NumpadEnter", "Enter", "\r");
  await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
}, { noStart: true });

// Viewports in CSS pixels and their device pixel ratio, and where the
// picture goes on the canvas, which covers the viewport in device pixels.
const FITS = [
  { viewport: [1400, 1000, 1], canvas: [1400, 1000], factor: 2, at: [60, 20] },
  { viewport: [900, 700, 1], canvas: [900, 700], factor: 1, at: [130, 110] },
  { viewport: [640, 480, 2], canvas: [1280, 960], factor: 2, at: [0, 0] },
  { viewport: [700, 500, 1.5], canvas: [1050, 750], factor: 1, at: [205, 135] },
  { viewport: [1920, 1080, 1], canvas: [1920, 1080], factor: 2, at: [320, 60] },
];

webTest("picture_in_the_middle_at_the_largest_whole_factor", { width: 1400, height: 1000,
  deviceScaleFactor: 1 }, async (t, game) => {
  await reachDifficulty(game);
  for (const fit of FITS) {
    const [width, height, deviceScaleFactor] = fit.viewport;
    await game.page.setViewport({ width, height, deviceScaleFactor });
    const what = `${width}x${height} at ratio ${deviceScaleFactor}`;
    await game.page.waitForFunction((w, h) => {
      const canvas = document.getElementById("screen");
      return canvas.width === w && canvas.height === h;
    }, { timeout: 5000 }, ...fit.canvas).catch(() => {});
    const picture = await game.picture();
    check(picture.width === fit.canvas[0] && picture.height === fit.canvas[1],
      `${what}: the canvas is ${picture.width}x${picture.height}`);
    check(picture.factor === fit.factor && picture.x === fit.at[0] && picture.y === fit.at[1],
      `${what}: the picture ${JSON.stringify(picture)}`);
    // One canvas pixel is one device pixel; outside the picture, black.
    const layout = await game.page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      const factor = Math.max(1, Math.min(Math.floor(canvas.width / 640),
        Math.floor(canvas.height / 480)));
      const x0 = Math.floor((canvas.width - 640 * factor) / 2);
      const y0 = Math.floor((canvas.height - 480 * factor) / 2);
      for (let y = 0; y < canvas.height; y++) {
        for (let x = 0; x < canvas.width; x++) {
          const inside = x >= x0 && x < x0 + 640 * factor && y >= y0 && y < y0 + 480 * factor;
          const i = (y * canvas.width + x) * 4;
          if (!inside && (data[i] || data[i + 1] || data[i + 2])) lit++;
        }
      }
      return { lit, cssWidth: canvas.getBoundingClientRect().width * devicePixelRatio };
    });
    check(layout.lit === 0, `${what}: ${layout.lit} pixels lit outside the picture`);
    check(Math.abs(layout.cssWidth - fit.canvas[0]) < 1, `${what}: the canvas is shown at ` +
      `${layout.cssWidth} device pixels`);
    const shot = await game.shot();
    check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), `${what}: the difficulty screen`);
  }
});

webTest("the_caption_as_the_title_and_the_icon_as_favicon", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  check(await game.page.title() === "Untitled", `the title: ${await game.page.title()}`);
  const page = await game.page.evaluate(async () => {
    const icon = document.querySelector("link[rel=icon]");
    const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
    const picture = await createImageBitmap(await (await fetch(icon.href)).blob());
    return { icon: [picture.width, picture.height], manifest,
      background: getComputedStyle(document.body).backgroundColor,
      rendering: getComputedStyle(document.getElementById("screen")).imageRendering };
  });
  check(page.icon.join("x") === "32x32", `the favicon is ${page.icon.join("x")}`);
  check(page.manifest.icons.length === 2 && page.manifest.start_url === "./",
    `the manifest: ${JSON.stringify(page.manifest)}`);
  check(page.background === "rgb(0, 0, 0)", `the page's background: ${page.background}`);
  check(page.rendering === "pixelated", `the canvas's rendering: ${page.rendering}`);
});

webTest("alt_enter_and_the_control_go_to_full_screen_and_back", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  await game.keys.type("3");
  const fullScreen = () => game.page.evaluate(() => document.fullscreenElement !== null);
  for (const [how, toggle] of [
    ["Alt+Enter", async () => {
      await game.keys.event("rawKeyDown", "AltLeft", "Alt", "", ALT);
      await game.keys.press("Enter", "Enter", "\r", ALT);
      await game.keys.event("keyUp", "AltLeft", "Alt", "", 0);
    }],
    ["the control", () => game.page.click("#full-screen")],
  ]) {
    await toggle();
    await game.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 3000 })
      .catch(() => {});
    check(await fullScreen(), `${how} did not go to full screen`);
    await toggle();
    await game.page.waitForFunction(() => document.fullscreenElement === null, { timeout: 3000 })
      .catch(() => {});
    check(!(await fullScreen()), `${how} did not leave full screen`);
  }
  // The Enter of Alt+Enter never reached the game: the typed 3 waits.
  await sleep(200);
  const shot = await game.shot();
  check(shot.rowText(7).replace("█", " ").trimEnd() === "3" &&
    shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), `the prompt: ${shot.rowText(7)}`);
});

// The program's dialog in the browser (the page's "#dialog-probe" asks one
// question in it): answered by its keys, and by clicks on its buttons on a
// picture scaled by 2 in device pixels and on one in the middle of the page.
const DIALOG_ANSWERS = [
  { how: "N", viewport: [640, 480, 1], answer: "no", key: ["KeyN", "n", "n"] },
  { how: "Enter", viewport: [640, 480, 1], answer: "yes", key: ["Enter", "Enter", "\r"] },
  { how: "a click on Yes at ratio 2", viewport: [640, 480, 2], answer: "yes", click: "Yes" },
  { how: "a click on No in the middle", viewport: [800, 600, 1], answer: "no", click: "No" },
];

webTest("the_dialog_answered_by_keys_and_clicks", FACTOR_1, async (t, game) => {
  for (const [index, test] of DIALOG_ANSWERS.entries()) {
    const [width, height, deviceScaleFactor] = test.viewport;
    await game.page.setViewport({ width, height, deviceScaleFactor });
    const lines = [];
    const listener = (message) => lines.push(message.text());
    game.page.on("console", listener);
    const address = new URL(game.url);
    address.searchParams.set("case", String(index));
    address.hash = "dialog-probe";
    await game.page.goto(address.href, { waitUntil: "load" });
    await game.page.waitForFunction(() => document.documentElement.dataset.started === "true");
    // The dialog is drawn once its buttons are on the canvas.
    await game.waitUntil((s) => lines.some((line) => line.startsWith("dialog button")) &&
      s.colour(252, 272) !== 0 && s.colour(332, 272) !== 0, "the dialog", 5000);
    if (test.key) {
      await game.keys.press(...test.key);
    } else {
      const button = lines.find((line) => line.startsWith(`dialog button ${test.click}:`));
      const [x, y, w, h] = button.split(": ")[1].split(" ").map(Number);
      const picture = await game.picture();
      const ratio = deviceScaleFactor;
      await game.page.mouse.click((picture.x + (x + w / 2) * picture.factor) / ratio,
        (picture.y + (y + h / 2) * picture.factor) / ratio);
    }
    await game.page.waitForFunction(() => document.documentElement.dataset.ended !== undefined,
      { timeout: 5000 }).catch(() => {});
    game.page.off("console", listener);
    const answered = lines.find((line) => line.startsWith("dialog answered:"));
    check(answered === `dialog answered: ${test.answer}`, `${test.how}: ${answered}`);
  }
});

webTest("bindings_from_local_storage_by_the_keys_place", FACTOR_1, async (t, game) => {
  // The desktop's settings text: Up is also the key left of E, wherever the
  // layout puts its letter; a bad line is told and skipped.
  await game.page.evaluateOnNewDocument(() => {
    localStorage.setItem("boxing.conf", "# kept by the game\nbind.up = Up, W\nloudness = 11\n");
  });
  const warnings = [];
  game.page.on("console", (message) => warnings.push(message.text()));
  await game.open();
  await reachMenu(game, "1");
  check(warnings.some((line) => line.startsWith("boxing: localStorage boxing.conf:3:")),
    `no word of the bad line: ${warnings.join(" | ")}`);
  // On a French keyboard that key types Z.
  await game.keys.press("KeyW", "z", "z");
  await game.waitUntil((s) => s.rowColour(8, 1, 8) === RED, "6)CREATE highlighted by the W place");
  check(await game.page.evaluate(() => localStorage.getItem("boxing.conf")) ===
    "# kept by the game\nbind.up = Up, W\nloudness = 11\n", "the stored text changed");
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

webTest("screenshot_control_downloads_the_page_as_the_desktop_saves_it", FACTOR_1,
  async (t, game) => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-downloads-"));
    try {
      const session = await game.page.target().createCDPSession();
      await session.send("Browser.setDownloadBehavior", { behavior: "allow",
        downloadPath: folder, browserContextId: game.page.browserContext().id });
      const shot = await reachDifficulty(game);
      await game.page.click("#screenshot");
      let files = [];
      for (let i = 0; i < 50 && !files.some((f) => f.endsWith(".png")); i++) {
        await sleep(100);
        files = fs.readdirSync(folder);
      }
      check(files.length === 1 && /^boxing-\d{8}-\d{6}\.png$/.test(files[0]),
        `downloads: ${files}`);
      const png = fs.readFileSync(path.join(folder, files[0]));
      check(png[24] === 4 && png[25] === 3, "a paletted PNG of 4 bits a pixel");
      const saved = await decodedPixels(game.page, png);
      check(saved.length === shot.rgb.length && shot.differingPixels(saved) === 0,
        "the picture differs from the screen");
      t.note(`${files[0]}, ${png.length} bytes`);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

webTest("ctrl_g_sounds_the_tone_through_web_audio", FACTOR_1, async (t, game) => {
  const prompt = (await reachDifficulty(game)).rowText(7);
  // The samples each tone hands the page's audio, kept for the test.
  await game.page.evaluate(() => {
    window.tones = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      const buffer = this.buffer;
      window.tones.push({ rate: buffer.sampleRate, samples: Array.from(buffer.getChannelData(0)) });
      return start.apply(this, args);
    };
  });
  await game.keys.event("rawKeyDown", "ControlLeft", "Control", "", CTRL);
  await game.keys.press("KeyG", "g", "", CTRL);
  await game.keys.event("keyUp", "ControlLeft", "Control", "", 0);
  await game.page.waitForFunction(() => window.tones.length > 0, { timeout: 5000 });
  const [tone] = await game.page.evaluate(() => window.tones);
  const samples = tone.samples.map((value) => Math.round(value * 32768));
  const sounding = samples.flatMap((value, index) => (value !== 0 ? [index] : []));
  const first = sounding[0], last = sounding.at(-1);
  const crossings = [];
  for (let i = first; i < last; i++) {
    const before = samples[i], after = samples[i + 1];
    if ((before < 0 && after >= 0) || (before > 0 && after <= 0)) {
      crossings.push(i + before / (before - after));
    }
  }
  const seconds = (last - first + 1) / tone.rate;
  const frequency = (crossings.length - 1) / 2 / ((crossings.at(-1) - crossings[0]) / tone.rate);
  const peak = Math.max(...samples.slice(first, last + 1).map(Math.abs));
  t.note(`the tone: ${(seconds * 1000).toFixed(1)} ms at ${frequency.toFixed(2)} Hz, peak ${peak}`);
  check(Math.abs(seconds - 0.2) <= 0.01, `the tone lasted ${seconds} s`);
  check(Math.abs(frequency - 783.99) <= 783.99 * 0.005, `the tone's pitch is ${frequency} Hz`);
  check(Math.abs(peak - 8192) <= 8192 * 0.02, `the tone's peak is ${peak}`);
  await sleep(300);
  const now = (await game.shot()).rowText(7);
  // The typed line's cursor blinks.
  const line = (text) => text.replace("█", " ").trimEnd();
  check(line(now) === line(prompt), `the bell added something to the prompt: ${now.trimEnd()}`);
});

webTest("desktop_recording_replays_in_the_browser", FACTOR_1, async (t, game) => {
  const file = path.join(REPO, "tests", "data", "difficulty_0_tie.rec");
  const outcome = fs.readFileSync(file, "utf8").split("\n")
    .filter((line) => line.startsWith("outcome table ")).map((line) => line.slice(14).trimEnd());
  await reachDifficulty(game);
  const input = await game.page.$("#replay-file");
  await Promise.all([game.page.waitForNavigation(), input.uploadFile(file)]);
  await game.page.waitForFunction(() => document.documentElement.dataset.started === "true",
    { timeout: 15000 });
  // The replay keeps the player's pace: the whole game takes as long as it
  // took on the desktop.
  const shot = await game.waitRow(30, PRESS_ANY_KEY, 60000, 1);
  check(JSON.stringify(tableRows(shot)) === JSON.stringify(outcome),
    `the table differs from the recording's:\n${shot.text()}`);
  await game.keys.tap("Space");
  const end = await game.ended();
  check(end.code === 0, `the replay's verdict: exit code ${end.code} (${end.message})`);
});

// The page reads an opened recording as the desktop does: a NUL byte in a
// line is refused there, with the line, and the game does not start.
webTest("a_recording_with_a_nul_byte_is_refused_as_on_the_desktop", FACTOR_1, async (t, game) => {
  const good = fs.readFileSync(path.join(REPO, "tests", "data", "difficulty_0_tie.rec"), "utf8");
  const lines = good.split("\n");
  lines[3] = lines[3].replace(" ", " \0");
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-nul-"));
  const file = path.join(folder, "nul.rec");
  fs.writeFileSync(file, lines.join("\n"));
  await reachDifficulty(game);
  const input = await game.page.$("#replay-file");
  await Promise.all([game.page.waitForNavigation(), input.uploadFile(file)]);
  const end = await game.ended(15000);
  fs.rmSync(folder, { recursive: true, force: true });
  check(end.code === 2, `exit code ${end.code}, expected 2 (${end.message})`);
  check(end.message.includes("replay.rec:4: a control character in the line"),
    `the page says: ${end.message}`);
});

// Stored settings beyond the desktop file's bound are refused in one line,
// and the game starts at once with the defaults, leaving them as they are.
webTest("stored_settings_beyond_the_bound_are_refused_in_one_line", FACTOR_1, async (t, game) => {
  await game.page.evaluateOnNewDocument(() => {
    if (!sessionStorage.getItem("boxing-stored")) {
      localStorage.setItem("boxing.conf", "bind.up = W\n" + "\n".repeat(2500000));
      sessionStorage.setItem("boxing-stored", "1");
    }
  });
  const warnings = [];
  game.page.on("console", (message) => warnings.push(message.text()));
  const begun = Date.now();
  await game.open();
  t.note(`the game started ${Date.now() - begun} ms after the navigation`);
  const told = warnings.filter((line) => line.startsWith("boxing: cannot read localStorage"));
  check(told.length === 1 && told[0] === "boxing: cannot read localStorage boxing.conf: " +
    "File too large; playing with the default settings", `the page said: ${told.join(" | ")}`);
  await reachMenu(game, "1");
  // The defaults: the key left of E is no Up.
  await game.keys.press("KeyW", "w", "w");
  await sleep(300);
  check((await game.shot()).rowColour(8, 1, 8) !== RED, "W moved the highlight as Up");
  await game.keys.tap("ArrowUp");
  await game.waitUntil((s) => s.rowColour(8, 1, 8) === RED, "6)CREATE highlighted by Up");
  check(await game.page.evaluate(() => localStorage.getItem("boxing.conf").length) ===
    12 + 2500000, "the stored text changed");
}, { noStart: true });

webTest("pause_holds_the_round_and_ctrl_break_ends_the_program", FACTOR_1, async (t, game) => {
  await reachMenu(game, "1");
  await game.keys.tap("Enter");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  await game.keys.tap("Pause");
  await sleep(300);
  const before = clockText(await game.shot());
  await sleep(2200);
  check(clockText(await game.shot()) === before, "the clock moved while paused");
  await game.keys.tap("Space");
  await game.waitUntil((s) => clockText(s) !== before, "the clock after the pause", 4000);
  // Ctrl+Break: the Pause key with Ctrl, as a PC keyboard sends it.
  await game.keys.event("rawKeyDown", "ControlLeft", "Control", "", CTRL);
  await game.keys.press("Pause", "Cancel", "", CTRL);
  await game.keys.event("keyUp", "ControlLeft", "Control", "", 0);
  const end = await game.ended(5000);
  check(end.code === 0 && end.message.includes("The game has ended."), `the end: ${end.message}`);
});

// The round clock's pace against the browser's own clock: the times at
// which the clock's cells (row 3, columns 35-44) change, seen at every
// animation frame for 11.5 s, are a second of the round apart each. The
// figure is printed; only a clock that plainly runs at another pace fails.
webTest("round_clock_keeps_real_time", FACTOR_1, async (t, game) => {
  await reachMenu(game, "1");
  await game.keys.tap("Enter");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  const changes = await game.page.evaluate(async (watchMs) => {
    const context = document.getElementById("screen").getContext("2d");
    const cells = () => {
      const data = context.getImageData(34 * 8, 2 * 16, 10 * 8, 16).data;
      let hash = 0;
      for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] + data[i + 2]) | 0;
      return hash;
    };
    // A second's digits count from the frame they are first seen, once they
    // stand for two frames: the panel is cleared and drawn again in between,
    // and a frame can catch it empty (hash 0) or half drawn.
    const times = [];
    let shown = cells();
    let candidate = shown;
    let seenAt = 0;
    const start = performance.now();
    while (performance.now() - start < watchMs) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const now = cells();
      if (now !== candidate) {
        candidate = now;
        seenAt = performance.now();
      } else if (now !== shown && now !== 0) {
        shown = now;
        times.push(seenAt);
      }
    }
    return times;
  }, 11500);
  check(changes.length >= 10, `the clock changed ${changes.length} times in 11.5 s`);
  const seconds = changes.length - 1;
  const real = (changes[changes.length - 1] - changes[0]) / 1000;
  const ratio = seconds / real;
  t.note(`the round clock: ${seconds} s of the round in ${real.toFixed(3)} s of real time ` +
    `(${(100 * (ratio - 1)).toFixed(2)} %)`);
  check(Math.abs(ratio - 1) < 0.05, `the round clock runs at ${ratio.toFixed(3)} times real time`);
});

// The same site through an address the server answers without the headers.
function withoutIsolation(url) {
  const address = new URL(url);
  address.searchParams.set("no-isolation", "1");
  return address.href;
}

webTest("clear_message_without_the_isolation_headers", FACTOR_1, async (t, game) => {
  // As in a browser whose service worker cannot help.
  const session = await game.page.target().createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setBypassServiceWorker", { bypass: true });
  await game.page.goto(withoutIsolation(game.url), { waitUntil: "load" });
  await game.page.waitForFunction(() => !document.getElementById("message").hidden,
    { timeout: 10000 });
  const text = await game.page.evaluate(() => document.getElementById("message").innerText);
  check(text.includes("Cross-Origin-Opener-Policy") && text.includes("threads"),
    `the message: ${text}`);
}, { noStart: true });

webTest("clear_message_without_webassembly", FACTOR_1, async (t, game) => {
  await game.page.evaluateOnNewDocument(() => {
    delete window.WebAssembly;
  });
  await game.page.goto(game.url, { waitUntil: "load" });
  await game.page.waitForFunction(() => !document.getElementById("message").hidden,
    { timeout: 10000 });
  const text = await game.page.evaluate(() => document.getElementById("message").innerText);
  check(text.includes("cannot run WebAssembly"), `the message: ${text}`);
  check(await game.page.evaluate(() => document.getElementById("screen").hidden),
    "the canvas is still shown");
}, { noStart: true });

webTest("service_worker_adds_the_headers_a_server_does_not_send", FACTOR_1, async (t, game) => {
  await game.page.goto(withoutIsolation(game.url), { waitUntil: "load" });
  await game.page.waitForFunction(() => document.documentElement.dataset.started === "true",
    { timeout: 15000 });
  check(await game.page.evaluate(() => self.crossOriginIsolated), "the page is not isolated");
  await reachDifficulty(game);
}, { noStart: true });

// A server of the test's own, to stop.
async function startServer() {
  const server = spawn("python3", [path.join(REPO, "tools", "serve_web.py"),
    path.join(REPO, "build", "web", "site"), "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once("data", (data) => resolve(String(data).trim()));
    server.once("exit", () => reject(new Error("the server ended")));
  });
  return { server, url };
}

webTest("second_load_starts_from_the_cache_with_the_server_stopped", FACTOR_1,
  async (t, game) => {
    const { server, url } = await startServer();
    try {
      game.url = url;
      await game.open();
      await reachDifficulty(game);
      await game.page.waitForFunction(async () => {
        const cache = await caches.open("boxing-site");
        return navigator.serviceWorker.controller !== null &&
          (await cache.match("boxing.wasm")) !== undefined;
      }, { timeout: 10000 });
    } finally {
      server.kill();
      await new Promise((resolve) => server.once("exit", resolve));
    }
    const refused = await fetch(url).then(() => false, () => true);
    check(refused, "the server still answers");
    await game.open();
    const shot = await reachDifficulty(game);
    check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), "the difficulty screen offline");
  }, { noStart: true, allowConsole: /Failed to load resource|ERR_CONNECTION_REFUSED|Failed to fetch/ });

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
