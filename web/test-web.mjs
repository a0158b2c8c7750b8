// The browser build played in headless chromium with a phone's viewport and touch: the menu,
// the browser's back gesture on the map, level 1 won by sweeping the ship with a finger, the
// progress kept in IndexedDB (whole files only) and still there after a reload; then in a
// landscape desktop window with a mouse and keys: the letterboxed view, the map and back, the
// attract mode, leaving to the leave page and Play again; then reloads at random moments after wins, and two tabs on one profile.
// Screenshots of each step go to the output folder. Usage: node web/test-web.mjs BUILD_WEB_DIR OUT_DIR
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const [root, outDir] = process.argv.slice(2);
if (!root || !outDir) throw new Error("usage: node web/test-web.mjs BUILD_WEB_DIR OUT_DIR");
fs.mkdirSync(outDir, { recursive: true });
const began = Date.now();
const failures = [];
const check = (ok, what) => {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
};

// The asset pack with a level 1 of one wave of two enemies worth 400 points each (a win with
// stars in a few seconds instead of half a minute), for the reloads after wins. The pack is a
// 4-byte little-endian header length, a JSON list of [path, size], then the files' bytes in
// that order.
function shortLevelPack(bytes) {
  const n = bytes.readUInt32LE(0);
  const list = JSON.parse(bytes.subarray(4, 4 + n).toString("utf8"));
  const parts = [];
  let at = 4 + n;
  for (const entry of list) {
    let data = bytes.subarray(at, at + entry[1]);
    at += entry[1];
    if (entry[0].endsWith("levels/level1.txt")) data = Buffer.from("12,12\n");
    entry[1] = data.length;
    parts.push(data);
  }
  const head = Buffer.from(JSON.stringify(list), "utf8");
  const len = Buffer.alloc(4);
  len.writeUInt32LE(head.length, 0);
  return Buffer.concat([len, head, ...parts]);
}
let shortPack = null;

// The page over HTTP, as `make web-serve` gives it; under /short/ the same page with the short
// level 1.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  let rel = decodeURIComponent(new URL(req.url, "http://localhost").pathname).replace(/\/$/, "/index.html");
  const short = rel.startsWith("/short/");
  if (short) rel = rel.slice("/short".length);
  const file = path.join(path.resolve(root), path.normalize(rel));
  if (!file.startsWith(path.resolve(root))) { res.writeHead(403); return res.end(); }
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); return res.end(); }
    if (short && rel === "/assets.pack") data = shortPack || (shortPack = shortLevelPack(data));
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Content-Length": data.length });
    res.end(data);
  });
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox", "--autoplay-policy=no-user-gesture-required"],
});
// A phone held upright: 390 x 844 points at 2 pixels a point, touch only.
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                           isMobile: true, hasTouch: true });
let page = await context.newPage();
const pageErrors = [];
page.on("pageerror", (e) => pageErrors.push(String(e)));
page.on("console", (m) => { if (m.type() === "warning" || m.type() === "error") console.log("  page: " + m.text()); });
const cdp = await context.newCDPSession(page);

const status = () => page.evaluate(() => window.stardrift.status());
async function loaded() {
  await page.waitForFunction(() => window.stardrift && (window.stardrift.firstFrameMs !== null || window.stardrift.errors.length),
                             null, { timeout: 60000 });
  const s = await page.evaluate(() => ({ first: window.stardrift.firstFrameMs, errors: window.stardrift.errors,
                                         timings: window.stardrift.timings, art: window.stardrift.artWorkers }));
  console.log("  start-up milestones (ms): " + JSON.stringify(s.timings) + "; art: " + JSON.stringify(s.art));
  check(s.errors.length === 0, "the page starts the game" + (s.errors.length ? ": " + s.errors.join("; ") : ""));
  if (s.art) check(s.art.handed === s.art.groups, "every group of the art drawn in workers or here reached the game");
  return s.first;
}
async function until(pred, what, ms = 15000) {
  const end = Date.now() + ms;
  let s;
  while (Date.now() < end) {
    s = await status();
    if (pred(s)) return s;
    await page.waitForTimeout(100);
  }
  check(false, what + " (last status: scene " + (s && s.scene) + ", result " + (s && s.result) + ")");
  return s;
}
// Reference-canvas pixels (720 x 1280, as the run report gives button centres) to page points,
// through the letterboxed view the backend draws in.
const toPage = (x, y) => page.evaluate(([x, y]) => {
  const c = document.getElementById("game");
  const W = c.width, H = c.height;
  let vw = W, vh = Math.floor(W * 16 / 9);
  if (vh > H) { vh = H; vw = Math.floor(H * 9 / 16); }
  const vx = Math.floor((W - vw) / 2), vy = Math.floor((H - vh) / 2);
  const r = c.getBoundingClientRect();
  return [r.left + (vx + x / 720 * vw) * r.width / W, r.top + (vy + y / 1280 * vh) * r.height / H];
}, [x, y]);
async function tap(name) {
  const s = await status();
  const b = (s.buttons || []).find((b) => b.name === name || b.label === name);
  check(!!b, `a button "${name}" is on the screen in ${s.scene}`);
  if (!b) return;
  const [x, y] = await toPage(b.x, b.y);
  await page.touchscreen.tap(x, y);
}
const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
  type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i, radiusX: 4, radiusY: 4, force: 1 })) });
// What the canvas shows: the number of distinct colours of its pixels.
const colours = () => page.evaluate(() => {
  const c = document.getElementById("game");
  const copy = document.createElement("canvas");
  copy.width = c.width;
  copy.height = c.height;
  const g = copy.getContext("2d");
  g.drawImage(c, 0, 0);
  const px = g.getImageData(0, 0, copy.width, copy.height).data;
  const seen = new Set();
  for (let i = 0; i < px.length; i += 16) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
  return seen.size;
});
const shot = (name) => page.screenshot({ path: path.join(outDir, name + ".png") });
const savedFiles = () => page.evaluate(() => new Promise((resolve) => {
  const req = indexedDB.open("stardrift", 1);
  req.onsuccess = () => {
    const get = req.result.transaction("folders", "readonly").objectStore("folders").get("data");
    get.onsuccess = () => resolve(Object.fromEntries(Object.entries(get.result || {}).map(([k, v]) => [k, v ? v.length : null])));
    get.onerror = () => resolve({});
  };
  req.onerror = () => resolve({});
}));

// --- The menu -------------------------------------------------------------------------------
await page.goto(url);
const firstFrame = await loaded();
console.log(`  first frame after ${Math.round(firstFrame)} ms`);
let s = await until((s) => s.scene === "Main Menu", "the main menu opens");
await page.waitForTimeout(700);  // its entrance animation
check((await colours()) > 500, "the menu is drawn (many colours on the canvas)");
await shot("menu");
const startLevel = s.max_level;

// --- The map and the back gesture -------------------------------------------------------------
await tap("PLAY");
await until((s) => s.scene === "MapLevel", "PLAY opens the level map");
await page.waitForTimeout(700);
check((await colours()) > 500, "the map is drawn");
await shot("map");
await page.evaluate(() => history.back());
await until((s) => s.scene === "Main Menu", "the browser's back gesture goes back to the menu");
await page.waitForTimeout(300);
await tap("PLAY");
await until((s) => s.scene === "MapLevel", "PLAY opens the map again");
await page.waitForTimeout(500);

// --- Level 1, won with a finger ---------------------------------------------------------------
await tap("1");
s = await until((s) => s.scene === "Lever1", "level 1 opens from the map");
await page.waitForTimeout(1500);
check((await colours()) > 300, "the level is drawn");
await shot("level");
// A second finger resting on the screen while the first steers must not stop the steering.
// A blind sweep can lose the ship to a stray bullet, as a player's can: the loss popup's
// button starts the level again, and the win must come within three tries.
const [left] = await toPage(50, 1075);
const [right, lane] = await toPage(670, 1075);
const [cx] = await toPage(360, 1075);
const rest = await toPage(360, 560);  // open space above the ship: no button there
const stepPx = (right - left) / 40;
let shotMid = false, fps = 0;
async function sweepLevel() {
  await touch("touchStart", [[cx, lane]]);
  const from = await page.evaluate(() => [window.stardrift.frames, performance.now()]);
  let x = cx, dir = 1, stepsTaken = 0;
  const end = Date.now() + 120000;
  let fingers = () => [[x, lane]];
  while (Date.now() < end) {
    x += dir * stepPx;
    if (x >= right) { x = right; dir = -1; }
    if (x <= left) { x = left; dir = 1; }
    if (stepsTaken === 60) {
      fingers = () => [[x, lane], rest];
      await touch("touchStart", fingers());  // the second finger goes down and stays
    }
    await touch("touchMove", fingers());
    await page.waitForTimeout(60);
    if (++stepsTaken % 20 === 0) {
      s = await status();
      if (s.result !== "running") break;
      if (!shotMid && stepsTaken >= 200) { await shot("level-play"); shotMid = true; }
    }
  }
  await touch("touchEnd", []);
  const to = await page.evaluate(() => [window.stardrift.frames, performance.now()]);
  fps = (to[0] - from[0]) / ((to[1] - from[1]) / 1000);
  return until((s) => s.result !== "running" && s.popup, "level 1 comes to an end", 20000);
}
for (let attempt = 1; attempt <= 3; ++attempt) {
  s = await sweepLevel();
  console.log(`  try ${attempt}: ${s.result} at ${fps.toFixed(1)} frames a second (headless, software WebGL)`);
  if (s.result !== "lost" || attempt === 3) break;
  await page.waitForTimeout(1200);  // the popup's entrance
  await tap("TRY AGAIN");
  s = await until((s) => s.scene === "Lever1" && s.result === "running" && !s.popup, "TRY AGAIN starts level 1 again");
  await page.waitForTimeout(1500);
}
s = await until((s) => s.result === "won" && s.popup, "level 1 is won by sweeping the ship with a finger", 20000);
await page.waitForTimeout(1200);
await shot("won");
check((await colours()) > 300, "the win popup is drawn");
const sound = await page.evaluate(() => window.stardrift.audio);
// The page plays the game's own mix: blocks of it, never at full scale, and not silent.
const rms = Math.sqrt(sound.squares / Math.max(1, 2 * sound.frames));
check(sound.blocks > 50 && sound.full === 0 && sound.peak < 0.9 && rms > 0.003,
      "the game's mix went to WebAudio, under full scale and heard: " + JSON.stringify({ ...sound, rms }));

// --- Progress in IndexedDB and after a reload -------------------------------------------------
await page.waitForTimeout(2500);  // the win's money is written 1.5 s after its level
s = await status();
check(s.max_level > startLevel, `the win opens the next level (max_level ${startLevel} -> ${s.max_level})`);
const money = s.money;
await page.evaluate(() => window.stardrift.saved.pending);
const files = await savedFiles();
check(files["prefs.txt"] > 0 && files["score.sk"] > 0, "IndexedDB holds prefs.txt and score.sk: " + JSON.stringify(files));
check(!Object.keys(files).some((f) => f.endsWith(".tmp")), "no half-written .tmp file is what was kept");
await page.reload();
await loaded();
s = await until((s) => s.scene === "Main Menu", "the menu opens after a reload");
check(s.max_level === startLevel + 1 && s.money === money,
      `the progress survives a reload (max_level ${s.max_level}, money ${s.money}; before ${startLevel + 1}, ${money})`);
await tap("PLAY");
s = await until((s) => s.scene === "MapLevel", "the map opens after the reload");
await page.waitForTimeout(700);
await shot("map-after-reload");
check((s.buttons || []).some((b) => b.name === "2" && b.label === "2"), "level 2 is open on the map after the reload");

// --- A desktop window: mouse, keys, the view letterboxed, the attract mode ---------------------
// A landscape window at one pixel a point with a mouse and no touch, in a fresh profile.
const desk = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
const deskPage = await desk.newPage();
deskPage.on("pageerror", (e) => pageErrors.push(String(e)));
const phone = page;
page = deskPage;
await page.goto(url);
await loaded();
await until((s) => s.scene === "Main Menu", "the menu opens in a desktop window");
// A write cut off before its rename (the page closed between the sync of prefs.txt.tmp and the
// rename) leaves the old file and the temporary one in the record: the game must start from the
// old file and drop the temporary one.
await page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open("stardrift", 1);
  req.onsuccess = () => {
    const tx = req.result.transaction("folders", "readwrite");
    const enc = (t) => new TextEncoder().encode(t);
    tx.objectStore("folders").put({ "prefs.txt": enc("MaxLevel = 3\nMoney = 77\n"), "prefs.txt.tmp": enc("MaxLevel = 9\nMo") }, "data");
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  };
}));
await page.reload();
await loaded();
s = await until((s) => s.scene === "Main Menu", "the menu opens over a cut-off write");
check(s.max_level === 3 && s.money === 77, `the old prefs.txt is read, not the cut-off one (max_level ${s.max_level}, money ${s.money})`);
await page.evaluate(() => window.stardrift.saved.pending);
const afterCut = await savedFiles();
check(afterCut["prefs.txt"] > 0 && !("prefs.txt.tmp" in afterCut), "the cut-off prefs.txt.tmp is gone from the record: " + JSON.stringify(afterCut));
await page.waitForTimeout(700);
await shot("desktop-menu");
const bars = await page.evaluate(() => {
  const c = document.getElementById("game");
  const g = document.createElement("canvas");
  g.width = c.width;
  g.height = c.height;
  const x = g.getContext("2d");
  x.drawImage(c, 0, 0);
  const at = (px, py) => Array.from(x.getImageData(px, py, 1, 1).data.slice(0, 3));
  return { left: at(5, c.height / 2), right: at(c.width - 5, c.height / 2), width: c.width, height: c.height };
});
check(bars.left.every((v) => v === 0) && bars.right.every((v) => v === 0),
      "the portrait view is letterboxed in a landscape window: " + JSON.stringify(bars));
let b = (await status()).buttons.find((b) => b.label === "PLAY");
let [px, py] = await toPage(b.x, b.y);
await page.mouse.click(px, py);
await until((s) => s.scene === "MapLevel", "a mouse click on PLAY opens the map");
await page.waitForTimeout(300);
await page.keyboard.press("Escape");
await until((s) => s.scene === "Main Menu", "Escape goes back to the menu");
// Left alone for 20 s the menu plays a demo level (in a scratch folder under /tmp); a click ends it.
s = await until((s) => s.scene === "Lever1", "the attract mode starts on an idle menu", 40000);
await page.waitForTimeout(1500);
await shot("desktop-attract");
await page.mouse.click(px, py);
s = await until((s) => s.scene === "Main Menu", "a click ends the demo", 15000);
check(s.max_level === 3 && s.money === 77, `the demo leaves the player's progress alone (max_level ${s.max_level}, money ${s.money})`);
// No phone store serves the browser: no RATE. QUIT reads LEAVE, and leaving ends on a calm page
// (no error) whose Play again starts the game afresh, progress kept.
await page.waitForTimeout(300);
s = await status();
check(!s.buttons.some((b) => b.name === "BtnRate"), "the browser's menu has no RATE button");
check(s.buttons.some((b) => b.name === "Quit" && b.label === "LEAVE"), "the browser's QUIT reads LEAVE");
const clickOn = async (name) => {
  const b = (await status()).buttons.find((b) => b.name === name || b.label === name);
  check(!!b, `a button "${name}" is on the screen`);
  if (!b) return;
  const [x, y] = await toPage(b.x, b.y);
  await page.mouse.click(x, y);
};
await clickOn("Quit");
await page.waitForTimeout(500);
await shot("desktop-leave-prompt");
await clickOn("BtnYes");
await page.waitForFunction(() => window.stardrift.left === true, null, { timeout: 10000 }).catch(() => {});
const leftPage = await page.evaluate(() => {
  const p = document.getElementById("leave");
  const again = document.getElementById("play-again");
  return { left: window.stardrift.left === true, errors: window.stardrift.errors,
           shown: !!p && getComputedStyle(p).display !== "none", again: again ? again.textContent : null,
           loading: getComputedStyle(document.getElementById("loading")).display };
});
check(leftPage.left && leftPage.shown && leftPage.again === "Play again" && leftPage.errors.length === 0 && leftPage.loading === "none",
      "LEAVE ends on the leave page with Play again, and no error: " + JSON.stringify(leftPage));
await shot("desktop-leave");
await page.click("#play-again");
await loaded();
s = await until((s) => s.scene === "Main Menu", "Play again starts the game again");
check(s.max_level === 3 && s.money === 77, `the progress is there after Play again (max_level ${s.max_level}, money ${s.money})`);
page = phone;

// --- Reloads at random moments after wins, and two tabs -----------------------------------------
// A fresh profile at a phone's size with touch and keys; level 1 is two enemies that earn stars, and F2
// lets the autopilot play it. After each win is decided (the next level is unlocked) the page
// is reloaded at a random moment of the 3.5 s before the popup; the reloaded page must hold the
// whole win: the unlock, the score, the coins, the high score and the stars, and nothing lost
// of the wins before. The pseudo-random moments come from a fixed seed.
const RELOADS = 30;
const saves = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 1, hasTouch: true });
page = await saves.newPage();
page.on("pageerror", (e) => pageErrors.push(String(e)));
const shortUrl = url + "short/";
// The saved record's files as bytes (base64), read from IndexedDB in the page.
const savedRecord = () => page.evaluate(() => new Promise((resolve) => {
  const req = indexedDB.open("stardrift", 1);
  req.onsuccess = () => {
    const get = req.result.transaction("folders", "readonly").objectStore("folders").get("data");
    get.onsuccess = () => {
      const out = {};
      for (const [k, v] of Object.entries(get.result || {}))
        if (v) out[k] = btoa(String.fromCharCode(...v));
      resolve(out);
    };
    get.onerror = () => resolve({});
  };
  req.onerror = () => resolve({});
}));
const prefsOf = (record) => {
  const out = {};
  const text = record["prefs.txt"] ? Buffer.from(record["prefs.txt"], "base64").toString("utf8") : "";
  for (const line of text.split("\n")) {
    const m = /^([^#=\s]+)\s*=\s*(-?\d+)\s*$/.exec(line.trim());
    if (m) out[m[1]] = Number(m[2]);
  }
  return out;
};
// The stars of level 1 in score.sk: in the list's first record, whose class record names its
// members ("NumStar", then "BestScore", a length byte before each), then their two type bytes,
// two primitive type bytes and the library id (4 bytes); the first value is NumStar.
const level1Stars = (record) => {
  if (!record["score.sk"]) return null;
  const bytes = Buffer.from(record["score.sk"], "base64");
  const at = bytes.indexOf(Buffer.from("\x09BestScore", "latin1"));
  return at < 0 ? null : bytes.readInt32LE(at + 10 + 8);
};
const starsFor = (score) => (score < 500 ? 0 : score < 700 ? 1 : score <= 1800 ? 2 : 3);
let seed = 23;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

await page.goto(shortUrl);
await loaded();
s = await until((s) => s.scene === "Main Menu", "the menu opens with the short level 1");
let lost = 0, reloads = 0, early = 0, moneyBefore = s.money, bestBefore = 0, starsBefore = -1;
const reloadStarted = Date.now();
for (let i = 0; i < RELOADS; ++i) {
  const before = await status();
  await tap("PLAY");
  await until((s) => s.scene === "MapLevel", "PLAY opens the map");
  await page.waitForTimeout(150);
  await tap("1");
  await until((s) => s.scene === "Lever1" && s.result === "running" && s.tong > 0, "level 1 opens");
  await page.keyboard.press("F2");  // the autopilot plays
  // The last kill decides the win: the spawner has no enemy left to send or to kill.
  const won = await until((s) => (s.tong === 0 && s.dem === 0) || s.result === "lost",
                          "the autopilot wins level 1", 60000);
  if (won.result === "lost") {  // a rare loss: the next round plays again
    await page.reload();
    await loaded();
    await until((s) => s.scene === "Main Menu", "the menu opens after a lost round");
    continue;
  }
  const wait = Math.floor(random() * 3400);
  if (wait < 1500) ++early;  // before the moment the records used to be written
  await page.waitForTimeout(wait);
  await page.reload();
  ++reloads;
  await loaded();
  s = await until((s) => s.scene === "Main Menu", "the menu opens after a reload " + wait + " ms after a win");
  const record = await savedRecord();
  const p = prefsOf(record);
  const score = p.ScoreLevel1;
  const stars = level1Stars(record);
  const earned = score === undefined ? -1 : starsFor(score);
  const whole = score !== undefined && p.MaxLevel >= 2 && p.Money === moneyBefore + Math.floor(score / 2) &&
                p.HighScore === Math.max(bestBefore, score) && s.money === p.Money &&
                stars === (earned > 0 ? earned : starsBefore) && !Object.keys(record).some((f) => f.endsWith(".tmp"));
  if (!whole) {
    ++lost;
    console.log(`  reload ${reloads}, ${wait} ms after the win: ` + JSON.stringify({ prefs: p, stars, moneyBefore, bestBefore }));
  }
  moneyBefore = p.Money;
  bestBefore = p.HighScore || 0;
  starsBefore = stars;
}
check(reloads >= RELOADS * 0.9 && early > 0 && lost === 0,
      `${reloads} reloads at random moments after wins (${early} within 1.5 s of the last kill) lose nothing ` +
      `(${lost} lost; ${((Date.now() - reloadStarted) / 1000).toFixed(0)} s)`);

// A second tab on the same profile plays without saving and says so; it never writes over the
// first tab's progress, whatever it does.
const first = page;
check(await first.evaluate(() => window.stardrift.saving === true), "the first tab saves");
const kept = await savedRecord();
page = await saves.newPage();
page.on("pageerror", (e) => pageErrors.push(String(e)));
await page.goto(shortUrl);
await loaded();
s = await until((s) => s.scene === "Main Menu", "the menu opens in a second tab");
check(await page.evaluate(() => window.stardrift.saving === false && !!document.getElementById("not-saved")),
      "the second tab does not save and says so on the page");
check(s.max_level === prefsOf(kept).MaxLevel, `the second tab reads the first one's progress (max_level ${s.max_level})`);
await tap("PLAY");
await until((s) => s.scene === "MapLevel", "PLAY opens the map in the second tab");
await page.waitForTimeout(300);
await tap("Shop");
await page.waitForTimeout(300);
await tap("BuyShield");
await page.waitForTimeout(300);
s = await status();
check(s.items.protect === 1 && s.money === prefsOf(kept).Money - 1000, "the second tab buys a shield in its own memory: " + JSON.stringify(s.items));
await page.evaluate(() => window.stardrift.saved.pending);
const afterSecond = await savedRecord();
check(JSON.stringify(afterSecond) === JSON.stringify(kept), "the saved record is still the first tab's, byte for byte");
// The first tab closes; the second, reloaded, saves from then on, starting from what the first saved.
await first.close();
await page.reload();
await loaded();
s = await until((s) => s.scene === "Main Menu", "the second tab reloads");
check(await page.evaluate(() => window.stardrift.saving === true), "once the first tab is gone the second one saves");
check(s.max_level === prefsOf(kept).MaxLevel && s.money === prefsOf(kept).Money && s.items.protect === 0,
      `it starts from the first tab's progress (max_level ${s.max_level}, money ${s.money})`);
// Without the Web Locks API (a plain-http address on the local network) the tabs ask each other.
const plain = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 1, hasTouch: true });
await plain.addInitScript(() => { delete Navigator.prototype.locks; });
const tabA = await plain.newPage(), tabB = await plain.newPage();
for (const t of [tabA, tabB]) {
  t.on("pageerror", (e) => pageErrors.push(String(e)));
  await t.goto(shortUrl);
  await t.waitForFunction(() => window.stardrift && window.stardrift.saving !== undefined, null, { timeout: 60000 });
}
check(await tabA.evaluate(() => window.stardrift.saving === true && !navigator.locks) &&
      await tabB.evaluate(() => window.stardrift.saving === false),
      "without Web Locks the first tab saves and the second does not");
await plain.close();
await saves.close();
page = phone;

// --- A hidden page runs no frames --------------------------------------------------------------
// The page is told it is hidden (as a phone does when another app comes up): the level pauses on
// the lost focus, and the frame loop stops until the page is seen again; then it runs on, the
// level still paused.
const seen = (visible) => page.evaluate((visible) => {
  if (visible) delete document.visibilityState;
  else Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
  document.dispatchEvent(new Event("visibilitychange"));
}, visible);
const framesNow = () => page.evaluate(() => window.stardrift.frames);
await tap("1");
await until((s) => s.scene === "Lever1" && s.result === "running", "level 1 opens for the hidden page");
await page.waitForTimeout(1000);
await seen(false);
const hiddenFrom = await framesNow();
await page.waitForTimeout(800);
const hiddenTo = await framesNow();
s = await status();
check(hiddenTo === hiddenFrom && s.popup === "PopupPause",
      `a hidden page runs no frames (${hiddenTo - hiddenFrom} in 0.8 s) and its level is paused (${s.popup})`);
await seen(true);
await page.waitForTimeout(800);
const shownTo = await framesNow();
s = await status();
check(shownTo - hiddenTo > 10 && s.popup === "PopupPause",
      `seen again, the page runs its frames (${shownTo - hiddenTo} in 0.8 s) and the level stays paused (${s.popup})`);

check(pageErrors.length === 0, "no script errors on the page" + (pageErrors.length ? ": " + pageErrors.join("; ") : ""));
await browser.close();
server.close();
const wasm = fs.statSync(path.join(root, "stardrift.wasm")).size;
console.log(`module ${wasm} bytes; first frame ${Math.round(firstFrame)} ms; test took ${((Date.now() - began) / 1000).toFixed(1)} s`);
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("all checks passed; screenshots in " + outDir);
