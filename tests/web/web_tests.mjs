// Browser tests: the web build's site served by tools/serve_web.py and
// played in headless Chromium, and its main cases in firefox-esr, as a person
// plays it (browser_game.mjs).
//
// Usage: node web_tests.mjs SITE_URL PROBE_SITE_URL [--only NAME ...]
//          [--engine chromium|firefox] [--output DIR]
import fs from "node:fs";
import os from "node:os";
import { spawn, spawnSync } from "node:child_process";
import path from "node:path";

import {
  ALT, check, checkFightScreen, CTRL, checkTable, clockText, compareWithReference,
  decodedPixels, DIFFICULTY_LINES, Game, LAN_NAME, launchBrowser, MENU_LINES, opponentOnMainEvent,
  PRESS_ANY_KEY, reachDifficulty, reachMenu, referencePixels, REPO, SHIFT, sleep, TestFailure,
} from "./browser_game.mjs";
import { RED, ScreenReader, WHITE } from "./screen_reader.mjs";

// ---------------------------------------------------------------- the tests

// The files the page hands the browser to save, as they arrive. Chromium
// saves them into a folder of the test's own. WebDriver BiDi has no say over
// firefox-esr's downloads: there the page's own link is followed by the test,
// which reads what it would save.
class Downloads {
  static async of(game) {
    const downloads = new Downloads(game);
    if (game.engine === "firefox") {
      await game.page.evaluate(() => {
        window.downloads = [];
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          if (!this.download) return click.call(this);
          const name = this.download;
          fetch(this.href).then((answer) => answer.arrayBuffer()).then((bytes) => {
            let binary = "";
            for (const byte of new Uint8Array(bytes)) binary += String.fromCharCode(byte);
            window.downloads.push({ name, base64: btoa(binary) });
          });
        };
      });
    } else {
      downloads.folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-downloads-"));
      const session = await game.page.target().createCDPSession();
      await session.send("Browser.setDownloadBehavior", { behavior: "allow",
        downloadPath: downloads.folder, browserContextId: game.page.browserContext().id });
    }
    return downloads;
  }

  constructor(game) {
    this.game = game;
    this.taken = new Set();
  }

  // The next file of that extension: { name, bytes, path }, or null after 5 s.
  async next(extension) {
    for (let i = 0; i < 50; i++) {
      if (this.folder) {
        // A file of the same second takes the same name: it is new when it
        // changed.
        const stamp = (file) => {
          const stat = fs.statSync(path.join(this.folder, file));
          return `${file} ${stat.mtimeMs} ${stat.size}`;
        };
        const name = fs.readdirSync(this.folder).find((file) => file.endsWith(extension) &&
          !this.taken.has(stamp(file)));
        if (name) {
          this.taken.add(stamp(name));
          const file = path.join(this.folder, name);
          return { name, bytes: fs.readFileSync(file), path: file };
        }
      } else {
        const all = await this.game.page.evaluate(() => window.downloads);
        const index = all.findIndex((file, at) => file.name.endsWith(extension) &&
          !this.taken.has(at));
        if (index >= 0) {
          this.taken.add(index);
          const bytes = Buffer.from(all[index].base64, "base64");
          const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "boxing-downloads-")),
            all[index].name);
          fs.writeFileSync(file, bytes);
          return { name: all[index].name, bytes, path: file };
        }
      }
      await sleep(100);
    }
    return null;
  }
}

// The table screen's rows as a recording's outcome gives them.
function tableRows(shot) {
  return [1, 2, 3, 4, 5, 6].map((row) => shot.rowText(row).trimEnd());
}

// The desktop program, for the recordings made in the browser.
const DESKTOP = process.env.BOXING_DESKTOP;

const TESTS = [];
// options: noStart (the test loads the page itself), allowConsole (console
// errors the test expects), engines (where it runs: Chromium alone unless
// the engine matters).
function webTest(name, viewport, body, options = {}) {
  TESTS.push({ name, viewport, body, options });
}
const BOTH = ["chromium", "firefox"];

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
}, { engines: BOTH });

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
  // The session's recording so far, as the record control saves it, and the
  // whole of it from the end page.
  const downloads = await Downloads.of(game);
  await game.page.click("#record");
  const sofar = await downloads.next(".rec");
  check(/^boxing-\d{8}-\d{6}\.rec$/.test(sofar?.name || ""), `the recording: ${sofar?.name}`);
  await game.keys.tap("Space");
  const end = await game.ended();
  check(end.code === 0, `exit code ${end.code}`);
  await game.page.click("#save-recording");
  const recording = await downloads.next(".rec");
  check(recording !== null, "the end page saved no recording");
  const text = recording.bytes.toString("utf8");
  check(sofar.bytes.toString("utf8").startsWith("boxing-recording 1\n") &&
    text.startsWith("boxing-recording 1\n") && /\nend \d+ \d+ game-over\n$/.test(text),
  "the end page's recording is not the whole game");
  if (DESKTOP) {
    // The desktop program replays it headless to the same table.
    const replay = spawnSync(DESKTOP, ["--replay", recording.path, "--headless"],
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
  check(end.canvasHidden && end.message.includes("The game has ended."),
    `the end page: ${end.message}`);
  check(end.message.includes("Start again"), "no start-again control");
}, { engines: BOTH });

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
    "Pad.LeftShoulder, IntlBackslash\n") && !/Key\d/.test(stored),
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
  check(warnings.some((line) => line.includes("localStorage boxing.conf:2:") &&
    line.includes("without a key of the keyboard")), `no word of the line: ${warnings.join(" | ")}`);
  await game.keys.type("1");
  await game.keys.press("NumpadEnter", "Enter", "\r");
  await game.waitRow(8, "6)CREATE", 10000, 1);
  await game.keys.press("NumpadEnter", "Enter", "\r");
  await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
}, { noStart: true });

// Viewports in CSS pixels and their device pixel ratio; the canvas in device
// pixels (the picture at its factor, 0: shrunk from factor 1), where the page
// shows it (CSS pixels) and where the page's controls go. Past factor 6 the
// picture stays at 6; below one device pixel a pixel it is shrunk to fit.
const FITS = [
  { viewport: [1400, 1000, 1], factor: 2, at: [60, 0, 1280, 960], strip: "below" },
  { viewport: [900, 700, 1], factor: 1, at: [130, 90, 640, 480], strip: "below" },
  { viewport: [640, 480, 2], factor: 2, at: [0, 0, 640, 480], strip: "over" },
  { viewport: [700, 500, 1.5], factor: 1, at: [136.67, 70, 426.67, 320], strip: "below" },
  { viewport: [1920, 1080, 1], factor: 2, at: [320, 40, 1280, 960], strip: "below" },
  { viewport: [400, 300, 1], factor: 0, at: [0, 0, 400, 300], strip: "over" },
  { viewport: [844, 390, 1], factor: 0, at: [94, 0, 520, 390], strip: "beside" },
  { viewport: [3840, 2160, 2], factor: 6, at: [960, 340, 1920, 1440], strip: "below" },
  { viewport: [7680, 4320, 1], factor: 6, at: [1920, 700, 3840, 2880], strip: "below" },
];

webTest("picture_at_the_largest_whole_factor_within_the_largest_canvas_and_shrunk_below_it",
  { width: 1400, height: 1000, deviceScaleFactor: 1 }, async (t, game) => {
    await reachDifficulty(game);
    // A prompt half typed: no resize loses the game.
    await game.keys.type("3");
    for (const fit of FITS) {
      const [width, height, deviceScaleFactor] = fit.viewport;
      await game.page.setViewport({ width, height, deviceScaleFactor });
      const what = `${width}x${height} at ratio ${deviceScaleFactor}`;
      const canvas = [640 * Math.max(fit.factor, 1), 480 * Math.max(fit.factor, 1)];
      await game.page.waitForFunction((w, h, [x, y, cssWidth]) => {
        const screen = document.getElementById("screen");
        const box = screen.getBoundingClientRect();
        return screen.width === w && screen.height === h && Math.abs(box.left - x) < 0.5 &&
          Math.abs(box.top - y) < 0.5 && Math.abs(box.width - cssWidth) < 0.5;
      }, { timeout: 5000 }, ...canvas, fit.at).catch(() => {});
      const picture = await game.picture();
      check(picture.width === canvas[0] && picture.height === canvas[1],
        `${what}: the canvas is ${picture.width}x${picture.height}, not ${canvas.join("x")}`);
      const { left, top, width: shownWidth, height: shownHeight } = picture.css;
      const [x, y, w, h] = fit.at;
      check([left - x, top - y, shownWidth - w, shownHeight - h].every((d) => Math.abs(d) < 0.5),
        `${what}: the canvas is shown at ${JSON.stringify(picture.css)}, not ${fit.at}`);
      const page = await game.page.evaluate(() => ({
        strip: ["below", "beside", "over"].find((side) =>
          document.getElementById("controls").classList.contains(side)),
        rendering: getComputedStyle(document.getElementById("screen")).imageRendering }));
      check(page.strip === fit.strip, `${what}: the controls are ${page.strip}, not ${fit.strip}`);
      check((page.rendering === "pixelated") === (fit.factor !== 0),
        `${what}: the canvas is drawn ${page.rendering}`);
      const shot = await game.shot();
      check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!") &&
        shot.rowText(7).replace("█", " ").trimEnd() === "3", `${what}: the difficulty screen`);
    }
    // The game goes on.
    await game.keys.tap("Backspace");
    await game.keys.type("1");
    await game.keys.tap("Enter");
    await game.waitRow(8, "6)CREATE", 10000, 1);
  });

// No control of the page covers the picture: each lies in a strip of its own
// beside or below it, at every size players' pages have.
const NO_COVER = [[1300, 1000, 1], [1920, 1080, 1], [844, 390, 1], [390, 844, 1], [844, 390, 3],
  [390, 844, 3]];

webTest("no_page_control_covers_the_picture", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  for (const [width, height, deviceScaleFactor] of NO_COVER) {
    await game.page.setViewport({ width, height, deviceScaleFactor });
    await sleep(300);
    const layout = await game.page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { id: element.id || element.textContent, left: r.left, top: r.top,
          right: r.right, bottom: r.bottom };
      };
      const controls = document.getElementById("controls");
      return { picture: box(document.getElementById("screen")),
        shown: getComputedStyle(controls).visibility === "visible" && !controls.hidden,
        controls: [...controls.querySelectorAll("button"), document.getElementById("note")]
          .map(box) };
    });
    const what = `${width}x${height} at ratio ${deviceScaleFactor}`;
    check(layout.shown, `${what}: the controls are hidden`);
    const p = layout.picture;
    for (const c of layout.controls) {
      const overlaps = c.left < p.right && c.right > p.left && c.top < p.bottom && c.bottom > p.top &&
        c.right > c.left;
      check(!overlaps, `${what}: ${c.id} at ${JSON.stringify(c)} covers the picture ` +
        JSON.stringify(p));
      check(c.left >= 0 && c.top >= 0 && c.right <= width && c.bottom <= height,
        `${what}: ${c.id} is off the page at ${JSON.stringify(c)}`);
    }
    t.note(`${what}: the picture ${Math.round(p.right - p.left)}x${Math.round(p.bottom - p.top)}` +
      ` at ${Math.round(p.left)},${Math.round(p.top)}, the controls clear of it`);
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

// The program's dialog in the browser (the probe site's "#dialog-probe" asks
// one question in it): answered by its keys, and by clicks on its buttons on a
// picture scaled by 2 in device pixels and on one in the middle of the page.
const DIALOG_ANSWERS = [
  { how: "N", viewport: [640, 480, 1], answer: "no", key: ["KeyN", "n", "n"] },
  { how: "Enter", viewport: [640, 480, 1], answer: "yes", key: ["Enter", "Enter", "\r"] },
  { how: "a click on Yes at ratio 2", viewport: [640, 480, 2], answer: "yes", click: "Yes" },
  { how: "a click on No in the middle", viewport: [800, 600, 1], answer: "no", click: "No" },
  { how: "a click on Yes on a picture shrunk to fit", viewport: [400, 300, 1], answer: "yes",
    click: "Yes" },
];

webTest("the_dialog_answered_by_keys_and_clicks", FACTOR_1, async (t, game) => {
  for (const [index, test] of DIALOG_ANSWERS.entries()) {
    const [width, height, deviceScaleFactor] = test.viewport;
    await game.page.setViewport({ width, height, deviceScaleFactor });
    const lines = [];
    const listener = (message) => lines.push(message.text());
    game.page.on("console", listener);
    const address = new URL(t.probeUrl);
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
      const scale = picture.css.width / picture.width;
      await game.page.mouse.click(picture.css.left + (picture.x + (x + w / 2) * picture.factor) * scale,
        picture.css.top + (picture.y + (y + h / 2) * picture.factor) * scale);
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
  // The page refuses such a file before it gives up the game (the case of
  // files that are not recordings); the program's own reader refuses it too,
  // as the desktop's does, when the page hands it over for the replay.
  const good = fs.readFileSync(path.join(REPO, "tests", "data", "difficulty_0_tie.rec"), "utf8");
  const lines = good.split("\n");
  lines[3] = lines[3].replace(" ", " \0");
  await game.page.evaluateOnNewDocument((text) => {
    if (!sessionStorage.getItem("boxing-nul-handed")) {
      sessionStorage.setItem("boxing-nul-handed", "1");
      sessionStorage.setItem("boxing-replay", text);
    }
  }, lines.join("\n"));
  await game.keysOfEngine();
  await game.goto(game.url);
  const end = await game.ended(15000);
  check(end.code === 2, `exit code ${end.code}, expected 2 (${end.message})`);
  check(end.message.includes("line 4: a control character in the line"),
    `the page says: ${end.message}`);
}, { noStart: true });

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

// The service worker is active and keeps the page's whole build (it takes
// the page from its next load on).
async function keptByTheWorker(game) {
  await game.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const build = document.querySelector("script[data-build]").dataset.build;
    const kept = await caches.open(`boxing-${build}`);
    return registration?.active?.state === "activated" &&
      (await kept.match(`boxing.${build}.wasm`)) !== undefined;
  }, { timeout: 15000 });
}

// A server of the test's own, to stop, of the site or of another folder.
const SITE_DIR = process.env.BOXING_WEB_SITE || path.join(REPO, "build", "web", "site");
async function startServer(folder = SITE_DIR, port = 0) {
  const server = spawn("python3", [path.join(REPO, "tools", "serve_web.py"), folder, "--port",
    String(port)],
    { stdio: ["ignore", "pipe", "inherit"] });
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
      await keptByTheWorker(game);
    } finally {
      server.kill();
      await new Promise((resolve) => server.once("exit", resolve));
    }
    const refused = await fetch(url).then(() => false, () => true);
    check(refused, "the server still answers");
    await game.open();
    const shot = await reachDifficulty(game);
    check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), "the difficulty screen offline");
  }, { noStart: true, engines: BOTH,
    allowConsole: /Failed to load resource|ERR_CONNECTION_REFUSED|Failed to fetch|NetworkError/ });

// ---------------------------------------------------------------- the page around the game

// Drops files on the page as a file manager does: [name, size or text].
async function dropFiles(game, name, content) {
  await game.page.evaluate((fileName, body) => {
    const data = typeof body === "number" ? [new Uint8Array(body).fill(65)] : [body];
    const transfer = new DataTransfer();
    transfer.items.add(new File(data, fileName));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true,
      cancelable: true }));
  }, name, content);
}

const noteText = (game) => game.page.evaluate(() => document.getElementById("note").textContent);
const typedLine = (shot) => shot.rowText(7).replace("█", " ").trimEnd();

async function waitForNote(game, pattern, timeout = 5000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const text = await noteText(game);
    if (pattern.test(text)) return text;
    check(Date.now() < deadline, `no note like ${pattern}; the note: ${JSON.stringify(text)}`);
    await sleep(100);
  }
}

// The browser's own shortcuts, as [what, code, key, modifiers].
const SHORTCUTS = [
  ["reload", "F5", "F5", 0], ["reload", "KeyR", "r", CTRL], ["zoom in", "Equal", "=", CTRL],
  ["zoom out", "Minus", "-", CTRL], ["zoom reset", "Digit0", "0", CTRL],
  ["address bar", "KeyL", "l", CTRL], ["find", "KeyF", "f", CTRL], ["print", "KeyP", "p", CTRL],
  ["save", "KeyS", "s", CTRL], ["full screen", "F11", "F11", 0],
  ["developer tools", "F12", "F12", 0], ["developer tools", "KeyI", "I", CTRL | SHIFT],
  ["back", "ArrowLeft", "ArrowLeft", ALT],
];

webTest("the_browsers_shortcuts_stay_the_browsers", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  // After the page's own listener: whether it kept the key from the
  // browser; then the test keeps the browser from acting on it.
  await game.page.evaluate(() => {
    window.left = [];
    window.taken = [];
    window.addEventListener("keydown", (event) => {
      if (["Control", "Shift", "Alt"].includes(event.key)) return;
      (event.defaultPrevented ? window.taken : window.left).push(event.code);
      event.preventDefault();
    });
  });
  for (const [, code, key, modifiers] of SHORTCUTS) {
    await game.keys.press(code, key, "", modifiers);
    await sleep(30);
  }
  await game.keys.type("2");
  await sleep(300);
  const { left, taken } = await game.page.evaluate(() => ({ left: window.left, taken: window.taken }));
  const kept = SHORTCUTS.filter(([, code]) => !left.includes(code)).map(([what]) => what);
  check(kept.length === 0, `the page kept the browser's ${kept.join(", ")}`);
  check(taken.length === 1 && taken[0] === "Digit2", `the game's keys: ${taken}`);
  const shot = await game.shot();
  check(typedLine(shot) === "2", `the prompt: ${JSON.stringify(typedLine(shot))}`);
}, { engines: BOTH });

webTest("a_hidden_tab_holds_the_round_until_a_key", FACTOR_1, async (t, game) => {
  await reachMenu(game, "1");
  await game.keys.tap("Enter");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  await sleep(1200);
  const other = await game.page.browserContext().newPage();
  await other.bringToFront();
  await game.page.waitForFunction(() => document.hidden, { timeout: 5000 });
  const before = clockText(await game.shot());
  await sleep(3500);
  await game.page.bringToFront();
  await other.close();
  await game.page.waitForFunction(() => !document.hidden, { timeout: 5000 });
  await sleep(300);
  // A hidden page draws nothing: the second the game reached as the tab
  // went may show only now. Then the clock stands until a key.
  const back = clockText(await game.shot());
  check(before - back <= 1, `the round clock ran from ${before} to ${back} while the tab was hidden`);
  await sleep(1500);
  check(clockText(await game.shot()) === back, "the round clock runs before a key");
  const text = await waitForNote(game, /Paused while the page was hidden/);
  check(text.includes("Press any key to go on"), `the note: ${text}`);
  await game.keys.tap("Space");
  await game.waitUntil((s) => clockText(s) !== back, "the clock after the pause", 4000);
  check(await noteText(game) === "", "the pause's note stays after the pause");
  t.note(`held at ${back} s on the clock for 3.5 s hidden and 1.5 s after`);
}, { engines: BOTH });

// Site data blocked (the browsers' "block all cookies"), for real: the
// game starts and plays, the settings last for the visit and the page says
// so once; a replay, which must keep its file over a reload, is refused.
webTest("blocked_site_data_starts_and_plays", FACTOR_1, async (t, game) => {
  let userDataDir;
  if (game.engine === "chromium") {
    userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-profile-"));
    fs.mkdirSync(path.join(userDataDir, "Default"));
    fs.writeFileSync(path.join(userDataDir, "Default", "Preferences"),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  }
  const browser = await launchBrowser(game.engine, { userDataDir,
    prefs: { "network.cookie.cookieBehavior": 2 } });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport(FACTOR_1);
    const blocked = new Game(t, page, game.url, game.engine);
    await blocked.open();
    check(await page.evaluate(() => {
      try { return localStorage.length < 0; } catch (error) { return error.name === "SecurityError"; }
    }), "the browser keeps site data for the page");
    const text = await waitForNote(blocked, /keeps no data/);
    await reachMenu(blocked, "1");
    await dropFiles(blocked, "best.rec", "boxing-recording 1\nprogram 1.0.0\n");
    await waitForNote(blocked, /replay must keep the recording/);
    await blocked.waitRow(8, "6)CREATE", 5000, 1);
    t.note(`the page says: ${text}`);
  } finally {
    await browser.close();
    if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}, { engines: BOTH, noStart: true });

// The browser's storage full, for real: a changed binding is kept for the
// visit and the page says so; a recording that does not fit leaves the game.
webTest("full_storage_is_told_on_the_page", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  const filled = await game.page.evaluate(() => {
    // Ever smaller pieces, until not one character more fits.
    const fill = (store) => {
      let count = 0, why = "room";
      for (let size = 256 * 1024; size >= 1; size = Math.floor(size / 2)) {
        try {
          for (; count < 10000; count++) store.setItem("filler-" + count, "x".repeat(size));
        } catch (error) {
          why = error.name;
        }
      }
      return [count, why];
    };
    return [fill(localStorage), fill(sessionStorage)];
  });
  check(filled.every(([, why]) => why !== "room"), `the storage never filled: ${filled}`);
  // F1, then Enter on Left's line and A for it, Esc to close: a change.
  await game.keys.press("F1", "F1");
  await sleep(200);
  await game.keys.tap("Enter");
  await game.keys.press("KeyA", "a", "a");
  await sleep(100);
  await game.keys.tap("Escape");
  await waitForNote(game, /storage for this page is full/);
  const recording = fs.readFileSync(path.join(REPO, "tests", "data", "nine_rounds.rec"), "utf8");
  // Room for something, not for this.
  await game.page.evaluate(() => sessionStorage.removeItem("filler-0"));
  await dropFiles(game, "nine_rounds.rec", recording.repeat(40));
  await waitForNote(game, /does not fit the browser's storage/);
  const shot = await game.shot();
  check(shot.rowText(1).startsWith("1) I WANT MY MOMMY!"), "the game is gone");
}, { engines: BOTH });

webTest("a_file_that_is_not_a_recording_leaves_the_game_as_it_is", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  await game.keys.type("3");
  for (const [name, content, pattern] of [
    ["notes.txt", "a shopping list\n", /notes.txt is not a recording/],
    ["zeros.rec", "boxing-recording 1\n\0\0\0\n", /zeros.rec is not a recording/],
    ["large.rec", Math.round(6.4 * 1048576), /large.rec is too large .*6.4 MB/],
    ["huge.rec", 24 * 1048576, /huge.rec is too large .*24.0 MB/],
  ]) {
    await dropFiles(game, name, content);
    t.note(await waitForNote(game, pattern));
  }
  const shot = await game.shot();
  check(typedLine(shot) === "3" && shot.rowText(1).startsWith("1) I WANT MY MOMMY!"),
    `the game changed: ${typedLine(shot)}`);
});

webTest("leaving_a_game_in_progress_asks_first", FACTOR_1, async (t, game) => {
  const asked = [];
  game.page.on("dialog", (dialog) => asked.push(dialog.type()));
  await reachDifficulty(game);
  await game.page.reload({ waitUntil: "load" });
  await game.started();
  check(asked.length === 0, "asked before the player did anything");
  await reachDifficulty(game);
  await game.keys.type("1");
  await game.page.reload({ waitUntil: "load" }).catch(() => {});
  await game.started();
  check(asked.length === 1 && asked[0] === "beforeunload", `asked: ${asked}`);
});

webTest("page_controls_readable_and_reached_by_keyboard", FACTOR_1, async (t, game) => {
  await reachDifficulty(game);
  // Alt+O asks for a recording, Alt+R saves one, without the pause.
  const [chooser] = await Promise.all([game.page.waitForFileChooser({ timeout: 3000 }),
    game.keys.press("KeyO", "o", "", ALT)]);
  await chooser.cancel();
  const downloads = await Downloads.of(game);
  await game.keys.press("KeyR", "r", "", ALT);
  check((await downloads.next(".rec")) !== null, "Alt+R saved no recording");
  // Pause, then Tab: the controls, shown and in order, with their focus
  // seen; Enter presses one; Escape gives the keys back to the game.
  await game.keys.tap("Pause");
  await game.page.waitForFunction(() => document.documentElement.dataset.paused === "true");
  const order = [];
  for (let i = 0; i < 3; i++) {
    await game.keys.tap("Tab");
    order.push(await game.page.evaluate(() => [document.activeElement.id,
      document.activeElement.matches(":focus-visible"),
      getComputedStyle(document.activeElement).outlineStyle]));
  }
  check(JSON.stringify(order.map(([id]) => id)) === '["record","replay","screenshot"]',
    `the focus went ${JSON.stringify(order)}`);
  check(order.every(([, visible, outline]) => visible && outline !== "none"),
    `the focus is not shown: ${JSON.stringify(order)}`);
  await game.keys.tap("Enter");
  check((await downloads.next(".png")) !== null, "Enter on Screenshot saved nothing");
  await game.keys.tap("Escape");
  check(await game.page.evaluate(() => document.activeElement.id) === "screen",
    "Escape left the focus on the controls");
  check(await game.page.evaluate(() => document.documentElement.dataset.paused) === "true",
    "the controls' keys ended the pause");
  // Each control's text against its own background, and the strip's.
  const contrasts = await game.page.evaluate(() => {
    const rgb = (text) => text.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const opacity = (element) => {
      let value = 1;
      for (let e = element; e; e = e.parentElement) value *= Number(getComputedStyle(e).opacity);
      return value;
    };
    const controls = document.getElementById("controls");
    return [...controls.querySelectorAll("button"), document.getElementById("note")]
      .map((element) => {
        const style = getComputedStyle(element);
        let background = rgb(style.backgroundColor);
        if (background.length === 4 && background[3] === 0) background = [0, 0, 0];
        const [a, b] = [luminance(rgb(style.color)), luminance(background)];
        return [element.id, (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05), opacity(element)];
      });
  });
  for (const [id, contrast, opacity] of contrasts) {
    check(contrast >= 4.5 && opacity === 1, `${id}: contrast ${contrast.toFixed(2)}:1 at ` +
      `opacity ${opacity}`);
  }
  t.note("contrast " + contrasts.map(([id, c]) => `${id} ${c.toFixed(1)}:1`).join(", "));
  await game.keys.tap("Space");
  await game.page.waitForFunction(() => document.documentElement.dataset.paused === "false");
});

webTest("plain_http_from_another_address_says_use_https_or_localhost", FACTOR_1,
  async (t, game) => {
    const address = new URL(game.url);
    address.hostname = LAN_NAME;
    await game.page.goto(address.href, { waitUntil: "load" });
    await game.page.waitForFunction(() => !document.getElementById("message").hidden);
    const text = await game.page.evaluate(() => document.getElementById("message").innerText);
    check(/plain http from lan\.test/.test(text) && text.includes("https") &&
      text.includes(`http://localhost:${address.port}/`), `the message: ${text}`);
    check(!text.includes("Cross-Origin-Opener-Policy"), "the message blames the headers");
  }, { noStart: true, allowConsole: /header has been ignored, because the URL's origin was untrustworthy/ });

webTest("a_frame_of_another_site_says_open_the_game_on_its_own", FACTOR_1, async (t, game) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-frame-"));
  fs.writeFileSync(path.join(folder, "index.html"),
    `<!doctype html><iframe src="${game.url}" width="640" height="480"></iframe>`);
  const { server, url } = await startServer(folder);
  try {
    const parent = new URL(url);
    parent.hostname = "localhost";
    parent.searchParams.set("no-isolation", "1");
    await game.page.goto(parent.href, { waitUntil: "load" });
    const frame = game.page.frames().find((f) => f !== game.page.mainFrame());
    await frame.waitForFunction(() => !document.getElementById("message").hidden,
      { timeout: 10000 });
    const text = await frame.evaluate(() => document.getElementById("message").innerText);
    check(text.includes("inside another site's page") && text.includes(game.url),
      `the message: ${text}`);
    check(!text.includes("Cross-Origin-Opener-Policy"), "the message blames the headers");
  } finally {
    server.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { noStart: true, allowConsole: /status of 404/ });

webTest("the_browsers_reload_after_the_worker_added_the_headers", FACTOR_1, async (t, game) => {
  await game.open(withoutIsolation(game.url));
  const session = await game.page.target().createCDPSession();
  for (const ignoreCache of [false, true]) {
    // The browser's own reload button, and Shift with it.
    await game.page.evaluate(() => {
      document.documentElement.dataset.started = "left";
    });
    await session.send("Page.reload", { ignoreCache });
    await game.started();
    check(await game.page.evaluate(() => self.crossOriginIsolated),
      `not isolated after a reload${ignoreCache ? " without the cache" : ""}`);
  }
  await reachDifficulty(game);
}, { noStart: true });

// A new build deployed over the one the worker keeps: while the server has
// only part of it (the old WebAssembly module gone, the new one not there
// yet), the player plays the kept build, online and offline; once the new
// build is whole the player gets it, and a first visit in between is told
// to come back rather than shown a black page.
webTest("a_deploy_in_progress_never_mixes_builds", FACTOR_1, async (t, game) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "boxing-deploy-"));
  const live = path.join(folder, "live");
  const next = path.join(folder, "next");
  fs.cpSync(SITE_DIR, live, { recursive: true });
  // The next build: the same program, its page one comment longer.
  const pageDir = path.join(folder, "page");
  fs.cpSync(path.join(REPO, "src", "platform", "web", "site"), pageDir, { recursive: true });
  fs.appendFileSync(path.join(pageDir, "page.js"), "// the next build\n");
  const program = path.join(REPO, "build", "web", "program", "boxing.js");
  const icons = ["32x32", "256x256"].map((size) =>
    path.join(REPO, "packaging", "icons", size, "boxing.png"));
  const made = spawnSync("python3", [path.join(REPO, "tools", "assemble_site.py"), "--program",
    program, "--page", pageDir, "--icons", ...icons, "--out", next], { encoding: "utf8" });
  check(made.status === 0, `the next build: ${made.stderr}`);
  const buildOf = (dir) => fs.readdirSync(dir).find((n) => n.startsWith("page.")).split(".")[1];
  const [oldBuild, newBuild] = [buildOf(live), buildOf(next)];
  const pageBuild = () => game.page.evaluate(() =>
    document.querySelector("script[data-build]").dataset.build);
  let { server, url } = await startServer(live);
  const port = new URL(url).port;
  try {
    await game.open(url);
    await keptByTheWorker(game);
    // Half way: the new page and service worker, the old module deleted,
    // the new program's module not there yet.
    for (const name of ["index.html", "sw.js", `page.${newBuild}.js`, `boxing.${newBuild}.js`]) {
      fs.copyFileSync(path.join(next, name), path.join(live, name));
    }
    fs.rmSync(path.join(live, `boxing.${oldBuild}.wasm`));
    for (let load = 0; load < 2; load++) {
      await game.open(url);
      await reachDifficulty(game);
      check(await pageBuild() === oldBuild, `load ${load}: the page is of build ${await pageBuild()}`);
      await sleep(500);
    }
    // A first visit meanwhile: a message that says what to do.
    const visitor = await game.page.browserContext().browser().createBrowserContext();
    try {
      const first = await visitor.newPage();
      fs.rmSync(path.join(live, `page.${newBuild}.js`));
      await first.goto(url, { waitUntil: "load" });
      await first.waitForFunction(() => !document.getElementById("message").hidden,
        { timeout: 10000 });
      const text = await first.evaluate(() => document.getElementById("message").innerText);
      check(/could not be loaded.*try again in a minute/s.test(text), `the first visit: ${text}`);
      fs.copyFileSync(path.join(next, `page.${newBuild}.js`), path.join(live, `page.${newBuild}.js`));
    } finally {
      await visitor.close();
    }
    // Offline, the kept build still plays.
    server.kill();
    await new Promise((resolve) => server.once("exit", resolve));
    await game.open(url);
    await reachDifficulty(game);
    check(await pageBuild() === oldBuild, "offline: another build");
    // The deploy done: the new build, from a load or two on.
    fs.cpSync(next, live, { recursive: true });
    ({ server } = await startServer(live, port));
    let build = oldBuild;
    for (let load = 0; load < 6 && build !== newBuild; load++) {
      await game.open(url);
      await reachDifficulty(game);
      build = await pageBuild();
      await sleep(500);
    }
    check(build === newBuild, "the new build never came");
    t.note(`build ${oldBuild} kept through the deploy, then ${newBuild}`);
  } finally {
    server.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { noStart: true, engines: BOTH,
  allowConsole: /Failed to load resource|ERR_CONNECTION_REFUSED|Failed to fetch|NetworkError|404|ServiceWorker|service worker/ });

// ---------------------------------------------------------------- runner

class TestReport {
  constructor(name, reader, outputDir, urls) {
    this.name = name;
    this.reader = reader;
    this.outputDir = outputDir;
    this.probeUrl = urls.probe;
    this.notes = [];
  }
  note(text) {
    this.notes.push(text);
  }
}

// Warnings that are faults of the page wherever they come from.
const FAULTY_WARNINGS = /Blocking on the main thread/;

async function runTest(browser, engine, test, urls, reader, outputDir) {
  const t = new TestReport(test.name, reader, outputDir, urls);
  t.browser = browser;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error" || FAULTY_WARNINGS.test(message.text())) {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => problems.push("page error: " + error.message));
  // A warning before leaving a game in progress is the page's to give and
  // the test's to answer.
  page.on("dialog", (dialog) => dialog.accept().catch(() => {}));
  await page.setViewport(test.viewport);
  const game = new Game(t, page, urls.site, engine);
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
      fs.writeFileSync(path.join(outputDir, `${test.name}.${engine}.txt`), game.lastShot.text());
    }
    return { ok: false, t, error, problems, seconds: (Date.now() - started) / 1000 };
  } finally {
    await context.close().catch(() => {});
  }
}

async function main() {
  const args = process.argv.slice(2);
  const [site, probe] = args;
  if (!site || !probe) {
    console.error("usage: node web_tests.mjs SITE_URL PROBE_SITE_URL [--only NAME ...] " +
      "[--engine chromium|firefox] [--output DIR]");
    process.exit(2);
  }
  const only = [];
  let engines = BOTH;
  let outputDir = path.join(REPO, "build", "web", "test-output");
  for (let i = 2; i < args.length; i++) {
    if (args[i] === "--only") only.push(args[++i]);
    else if (args[i] === "--engine") engines = [args[++i]];
    else if (args[i] === "--output") outputDir = args[++i];
  }
  const reader = new ScreenReader(REPO);
  let passed = 0, failed = 0;
  for (const engine of engines) {
    const tests = TESTS.filter((test) => (test.options.engines || ["chromium"]).includes(engine) &&
      (!only.length || only.includes(test.name)));
    if (!tests.length) continue;
    const browser = await launchBrowser(engine);
    try {
      for (const test of tests) {
        const result = await runTest(browser, engine, test, { site, probe }, reader, outputDir);
        const name = `${test.name} [${engine}]`;
        if (result.ok) {
          passed++;
          console.log(`PASS ${name} (${result.seconds.toFixed(1)} s)`);
        } else {
          failed++;
          console.log(`FAIL ${name} (${result.seconds.toFixed(1)} s): ${result.error.message}`);
          if (!(result.error instanceof TestFailure)) console.log(result.error.stack);
          for (const problem of result.problems) console.log("  " + problem);
        }
        for (const note of result.t.notes) console.log("  " + note);
      }
    } finally {
      await browser.close();
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
