// The browser build's figures, measured in one run against a site served on
// localhost: the first frame after navigation, the bytes a first visit
// transfers, the pacer's 10 ms sleep in the browser, and the processor use
// of the whole browser during a round at factor 2 with what the refresh puts
// on the canvas. Each is measured several times; the spread is printed.
// With --key-to-pixel N, only the time from a key to the first pixel it
// changes, N presses (bench/input_latency.py runs it beside the desktop's).
//
// Usage: node web_figures.mjs SITE_URL PROBE_SITE_URL [--screenshot FILE] [--repeat N]
//        node web_figures.mjs SITE_URL --key-to-pixel N
import fs from "node:fs";
import puppeteer from "puppeteer-core";

import { CHROMIUM, Game, reachMenu, sleep } from "./browser_game.mjs";
import { ScreenReader } from "./screen_reader.mjs";
import { REPO } from "./browser_game.mjs";

function spread(values, digits = 1) {
  const sorted = [...values].sort((a, b) => a - b);
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  const fixed = (value) => value.toFixed(digits);
  return `mean ${fixed(mean)}, min ${fixed(sorted[0])}, max ${fixed(sorted.at(-1))} ` +
    `(${values.length} runs: ${values.map(fixed).join(" ")})`;
}

// Processor seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(rootPid) {
  const children = new Map();
  const seconds = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const pid = Number(entry), parent = Number(fields[1]);
    seconds.set(pid, (Number(fields[11]) + Number(fields[12])) / 100);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  let total = 0;
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.pop();
    total += seconds.get(pid) || 0;
    queue.push(...(children.get(pid) || []));
  }
  return total;
}

async function newGame(browser, url, reader, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  // What the page puts on its canvas, counted by the figures themselves:
  // when the first frame came, and how many pixels.
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...where) {
      window.firstFrameTime = window.firstFrameTime || performance.now();
      window.pixelsPut = (window.pixelsPut || 0) + image.width * image.height;
      return put.call(this, image, ...where);
    };
  });
  const game = new Game({ reader, note: () => {} }, page, url);
  return { context, page, game };
}

async function firstFrames(browser, url, reader, repeat) {
  const firstFrame = [], difficulty = [], transferred = [];
  for (let run = 0; run < repeat; run++) {
    const { context, page, game } = await newGame(browser, url, reader,
      { width: 640, height: 480, deviceScaleFactor: 1 });
    await game.open();
    // The difficulty screen's first row drawn, seen at an animation frame.
    const shown = await page.waitForFunction(() => {
      const data = document.getElementById("screen").getContext("2d")
        .getImageData(0, 0, 640, 16).data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] || data[i + 1] || data[i + 2]) return performance.now();
      }
      return false;
    }, { polling: "raf", timeout: 10000 });
    difficulty.push(await shown.jsonValue());
    firstFrame.push(await page.evaluate(() => window.firstFrameTime));
    // A fresh context has an empty cache: what a first visit transfers.
    transferred.push(await page.evaluate(() => {
      const entries = [...performance.getEntriesByType("navigation"),
        ...performance.getEntriesByType("resource")];
      return entries.reduce((sum, entry) => sum + entry.transferSize, 0) / 1024;
    }));
    if (run === 0) {
      const files = await page.evaluate(() => [...performance.getEntriesByType("navigation"),
        ...performance.getEntriesByType("resource")].map((entry) =>
        `${entry.name.split("/").pop() || "index.html"} ${(entry.encodedBodySize / 1024).toFixed(1)} KB` +
        ` (${(entry.decodedBodySize / 1024).toFixed(1)} KB unpacked)`));
      console.log("  files of a first visit: " + files.join(", "));
    }
    await context.close();
  }
  console.log(`first frame after navigation, ms: ${spread(firstFrame)}`);
  console.log(`difficulty screen shown after navigation, ms: ${spread(difficulty)}`);
  console.log(`bytes transferred by a first visit (gzip), KB: ${spread(transferred)}`);
}

async function paceFigures(browser, probeUrl, reader, repeat) {
  const means = [], p95s = [];
  for (let run = 0; run < repeat; run++) {
    const { context, page } = await newGame(browser, probeUrl, reader,
      { width: 640, height: 480, deviceScaleFactor: 1 });
    const line = new Promise((resolve) => page.on("console", (message) => {
      if (message.text().startsWith("pace figures:")) resolve(message.text());
    }));
    await page.goto(probeUrl + "#pace-figures");
    const text = await line;
    const [, mean, p95] = /mean ([\d.]+) ms, p95 ([\d.]+) ms/.exec(text);
    means.push(Number(mean));
    p95s.push(Number(p95));
    await context.close();
  }
  console.log(`pacer's 10 ms sleep in the browser, mean ms: ${spread(means, 3)}`);
  console.log(`pacer's 10 ms sleep in the browser, p95 ms: ${spread(p95s, 3)}`);
}

async function roundAtFactor2(browser, url, reader, repeat, screenshot) {
  // The picture at factor 2 with the page's controls below it.
  const { context, page, game } = await newGame(browser, url, reader,
    { width: 1300, height: 1000, deviceScaleFactor: 1 });
  await game.open();
  await reachMenu(game, "1");
  await game.keys.tap("Enter");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  await sleep(1000);
  if (screenshot) {
    await page.screenshot({ path: screenshot });
    console.log(`  the fight at factor 2 saved as ${screenshot}`);
  }
  const pid = browser.process().pid;
  const cpu = [], putShare = [];
  for (let run = 0; run < repeat; run++) {
    const [cpuBefore, putBefore, started] =
      [treeCpuSeconds(pid), await page.evaluate(() => window.pixelsPut), Date.now()];
    await sleep(10000);
    const seconds = (Date.now() - started) / 1000;
    cpu.push(100 * (treeCpuSeconds(pid) - cpuBefore) / seconds);
    const put = await page.evaluate(() => window.pixelsPut) - putBefore;
    // Against putting the whole canvas at every refresh (about 30 a second).
    putShare.push(100 * put / (1280 * 960 * 30 * seconds));
  }
  console.log(`processor use of the whole browser during a round at factor 2, % of a core: ` +
    spread(cpu));
  // The browser's own share: a page of the same size that does nothing but
  // ask for every animation frame.
  await page.setContent("<body style='margin:0;background:#000'><canvas width=1280 " +
    "height=960></canvas><script>const f = () => requestAnimationFrame(f); f();</script>");
  await sleep(1000);
  const idle = [];
  for (let run = 0; run < repeat; run++) {
    const [before, started] = [treeCpuSeconds(pid), Date.now()];
    await sleep(10000);
    idle.push(100 * (treeCpuSeconds(pid) - before) / ((Date.now() - started) / 1000));
  }
  console.log("processor use of the whole browser for an empty page's animation frames, % of " +
    "a core: " + spread(idle));
  console.log(`pixels put on the canvas during the round, % of the whole canvas at 30 a ` +
    `second: ${spread(putShare, 2)}`);
  await context.close();
}

// From a key to the first pixel it changes on the canvas, as
// bench/input_latency.py measures the desktop's: in the fight at difficulty
// 7, Down (the block) makes the page pixel (240, 400) glove-coloured. The
// key's time is its keydown event's, the pixel's the moment the put that
// changed it returned, both on the page's clock; the put is watched by the
// page's own putImageData, wrapped before the program starts.
async function keyToPixel(browser, url, reader, presses) {
  const { context, page, game } = await newGame(browser, url, reader,
    { width: 640, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const probe = [240, 400];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.latency = { armed: false, keyAt: 0, seenAt: 0, rest: null };
    window.addEventListener("keydown", (event) => {
      if (event.code === "ArrowDown" && !event.repeat) {
        window.latency.keyAt = event.timeStamp;
        window.latency.seenAt = 0;
        window.latency.armed = true;
      }
    }, true);
    CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...rest) {
      put.call(this, image, x, y, ...rest);
      const l = window.latency;
      if (!l.armed || probe[0] < x || probe[0] >= x + image.width || probe[1] < y ||
          probe[1] >= y + image.height) {
        return;
      }
      const pixel = this.getImageData(probe[0], probe[1], 1, 1).data.join(",");
      if (pixel !== l.rest) {
        l.seenAt = performance.now();
        l.armed = false;
      }
    };
  });
  await game.open();
  await reachMenu(game, "7");
  await game.keys.tap("Enter");
  await game.waitRow(1, "AND THE MAIN EVENT.....", 10000, 1);
  await game.keys.tap("Space");
  await game.waitUntil((s) => s.rowText(1).slice(35, 41) === "HEALTH", "the fight", 10000);
  await sleep(500);
  const probePixel = () => page.evaluate(() => document.getElementById("screen")
    .getContext("2d").getImageData(240, 400, 1, 1).data.join(","));
  const rest = await probePixel();
  await page.evaluate((value) => { window.latency.rest = value; }, rest);
  const times = [];
  let misses = 0;
  for (let press = 0; press < presses; press++) {
    await sleep(Math.random() * 40);
    const started = Date.now();
    await game.keys.event("rawKeyDown", "ArrowDown", "ArrowDown", "", 0);
    let seen = 0;
    while (!seen && Date.now() - started < 500) {
      await sleep(2);
      seen = await page.evaluate(() => window.latency.seenAt &&
        window.latency.seenAt - window.latency.keyAt);
    }
    await game.keys.event("keyUp", "ArrowDown", "ArrowDown", "", 0);
    await page.evaluate(() => { window.latency.armed = false; });
    if (seen) times.push(seen); else misses++;
    // The block runs half a second; then the glove is back at rest for a
    // few frames (a frame drawn half way can show the pixel at rest).
    await sleep(Math.max(0, started + 600 - Date.now()));
    let steady = 0;
    const deadline = Date.now() + 2000;
    while (steady < 4 && Date.now() < deadline) {
      steady = (await probePixel()) === rest ? steady + 1 : 0;
      await sleep(20);
    }
  }
  await context.close();
  if (misses) console.log(`  ${misses} presses changed nothing within 0.5 s`);
  console.log(`key to pixel in the browser, ms: ${times.map((t) => t.toFixed(2)).join(" ")}`);
}

async function main() {
  const args = process.argv.slice(2);
  const url = args[0];
  const probeUrl = args[1] && !args[1].startsWith("--") ? args[1] : null;
  let screenshot = null, repeat = 5, keyPresses = 0;
  for (let i = probeUrl ? 2 : 1; i < args.length; i++) {
    if (args[i] === "--screenshot") screenshot = args[++i];
    else if (args[i] === "--repeat") repeat = Number(args[++i]);
    else if (args[i] === "--key-to-pixel") keyPresses = Number(args[++i]);
  }
  const reader = new ScreenReader(REPO);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true,
    args: ["--no-sandbox", "--mute-audio"],
  });
  try {
    if (keyPresses) {
      await keyToPixel(browser, url, reader, keyPresses);
      return;
    }
    await firstFrames(browser, url, reader, repeat);
    await paceFigures(browser, probeUrl, reader, repeat);
    await roundAtFactor2(browser, url, reader, 3, screenshot);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
