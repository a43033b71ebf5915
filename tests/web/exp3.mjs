import puppeteer from "puppeteer-core";
import fs from "node:fs"; import os from "node:os"; import path from "node:path";
const url = process.argv[2];
const engine = process.argv[3];
let browser;
if (engine === "firefox") {
  browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true,
    extraPrefsFirefox: { "network.cookie.cookieBehavior": 2 } });
} else {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "prof-"));
  fs.mkdirSync(path.join(dir, "Default"));
  fs.writeFileSync(path.join(dir, "Default", "Preferences"), JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, userDataDir: dir, args: ["--no-sandbox"] });
}
const page = (await browser.pages())[0] || await browser.newPage();
page.on("console", (m) => console.log("console:", m.type(), m.text()));
page.on("pageerror", (e) => console.log("pageerror:", e.message));
await page.goto(url, { waitUntil: "load" });
console.log(await page.evaluate(() => { try { localStorage.length; return "ls ok"; } catch (e) { return "ls " + e.name; } }));
await page.waitForFunction(() => document.documentElement.dataset.started === "true", { timeout: 10000 }).catch(e => console.log("not started"));
console.log(await page.evaluate(() => [document.getElementById("note").textContent, document.visibilityState]));
const other = await browser.newPage();
await other.bringToFront();
await new Promise(r => setTimeout(r, 500));
console.log("after other tab:", await page.evaluate(() => [document.visibilityState, document.documentElement.dataset.paused]));
await page.bringToFront();
await new Promise(r => setTimeout(r, 500));
console.log("back:", await page.evaluate(() => [document.visibilityState, document.documentElement.dataset.paused, document.getElementById("note").textContent]));
await browser.close();
