// The browser build in a real browser: Debian's chromium, headless, driven by
// puppeteer-core against the loopback server. The game is driven by the same
// script commands as `tintara --script`; the taps are found first by runs of
// the native headless binary (same size, same seed), whose screenshots are
// the reference the browser's must match. Run by `make web-test`.
//
//   node tests/web/web-test.mjs        (CHROMIUM=/path/to/chromium to choose the browser)
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { startServer } from "../../web/serve.mjs";
import { cpuSample, shareOfCore } from "./processCpu.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const site = path.join(root, "build", "web");
const nativeBinary = path.join(root, "build", "release", "tintara");
const nativeRes = path.join(root, "build", "release", "res");
const [WIDTH, HEIGHT] = [720, 1280];
const SEED = "7";
const EXTRA_ARGS = [];
// Screenshots: a pixel differs when a channel is off by more than this, and
// no more than this share of the pixels may differ (the two renderers differ
// in a few edge pixels: about 0.01 % of a screen).
const PIXEL_TOLERANCE = 48;
const SHARE_TOLERANCE = 0.005;
// WebGL against the software renderer: its edges of scaled pictures differ
// (1 to 2 % of a menu's pixels); a picture in the wrong place differs in most.
const GL_SHARE_TOLERANCE = 0.03;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "tintara-web-test-"));
const failures = [];
const figures = {};
const started = Date.now();

function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).stdout.trim();
    if (found) return found;
  }
  throw new Error("no chromium on PATH (install Debian's chromium, or set CHROMIUM)");
}

// --- The script, found step by step on the native binary --------------------

function runNative(script, dir) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(path.join(dir, "data"), { recursive: true });
  // The page has no more-games address: nor has the reference.
  fs.writeFileSync(path.join(dir, "data", "setting"), JSON.stringify({ music: true, sound: true, moreGamesLink: "" }));
  fs.writeFileSync(path.join(dir, "run.script"), script);
  const run = spawnSync(nativeBinary, ["--headless", "--size", `${WIDTH}x${HEIGHT}`, "--seed", SEED, "--res", nativeRes,
    "--data-dir", "data", "--script", "run.script", ...EXTRA_ARGS], { cwd: dir, encoding: "utf8", timeout: 120000 });
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
}

function readDump(dir, name) {
  return JSON.parse(fs.readFileSync(path.join(dir, name), "utf8"));
}

function button(dump, pattern, what) {
  const found = (dump.buttons || []).find((b) => pattern.test(b.name));
  if (!found) {
    throw new Error(`no ${what} button in scene ${dump.scene} (buttons: ${(dump.buttons || []).map((b) => b.name).join(", ")})`);
  }
  return `tap ${found.x.toFixed(1)} ${found.y.toFixed(1)}`;
}

function shot(column, aimY) {
  return [`drag ${column} ${aimY} ${column} ${aimY} 50`, "wait 370"];
}

// Each step adds lines from what the dumps so far say; its check says where
// the game must be afterwards. The shots and dumps are the same for both runs.
const steps = [
  { name: "menu", lines: () => ["wait 4000", "screenshot menu.png", "dump menu.json"],
    expect: (d) => d.scene === "MainmenuScene" },
  { name: "mode popup", lines: (dumps) => [button(dumps["menu.json"], /play/i, "play"), "wait 900", "dump mode.json"],
    expect: (d) => (d.popups || []).some((p) => /mode/i.test(p)) },
  { name: "game", lines: (dumps) => [button(dumps["mode.json"], /classic/i, "classic"), "wait 3000", "screenshot game.png", "dump game.json"],
    expect: (d) => d.scene === "IngameScene" && d.mode === "classic" },
  { name: "shots", lines: (dumps) => {
      const board = dumps["game.json"].board;
      const columns = board.columns;
      return [...shot(columns[3], board.aimY), ...shot(columns[1], board.aimY), ...shot(columns[5], board.aimY),
        "wait 1500", "screenshot shots.png", "dump shots.json"];
    },
    expect: (d) => d.scene === "IngameScene" && d.playing === true },
  { name: "pause", lines: () => ["key back", "wait 700", "screenshot pause.png", "dump pause.json"],
    expect: (d) => (d.popups || []).includes("MenuIngame") },
  { name: "menu again", lines: (dumps) => [button(dumps["pause.json"], /main ?menu/i, "main menu"), "wait 2000", "dump back.json"],
    expect: (d) => d.scene === "MainmenuScene" },
];
const lastDump = "back.json";

function buildScript() {
  const dir = path.join(work, "native");
  const lines = [];
  const dumps = {};
  for (const step of steps) {
    lines.push(...step.lines(dumps));
    runNative(lines.join("\n") + "\n", dir);
    for (const f of fs.readdirSync(dir)) if (f.endsWith(".json")) dumps[f] = readDump(dir, f);
    const dumpName = lines.filter((l) => l.startsWith("dump ")).pop().slice(5);
    if (!check(step.expect(dumps[dumpName]), `native: ${step.name} (${dumps[dumpName].scene})`)) {
      throw new Error(`the native game did not reach "${step.name}": ${JSON.stringify(dumps[dumpName]).slice(0, 400)}`);
    }
  }
  return { script: lines.join("\n") + "\n", dir, dumps };
}

// --- The browser --------------------------------------------------------------

async function launch(chromium, profile) {
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps", "--disable-extensions",
    "--autoplay-policy=document-user-activation-required", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
  // Chromium's sandbox refuses to start as root; users are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, args, userDataDir: profile, headless: true });
}

// Watches a page: console errors, page errors and failed requests fail the test.
function watch(page, label, problems) {
  page.on("console", (m) => {
    const text = m.text();
    if (m.type() === "error") problems.push(`${label}: console error: ${text}`);
    else if (m.type() === "warning" && /^tintara:/.test(text)) problems.push(`${label}: game error: ${text}`);
  });
  page.on("pageerror", (e) => problems.push(`${label}: page error: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`${label}: request failed: ${r.url()} ${r.failure()?.errorText}`));
}

// Headless chromium lets sound start without a gesture; browsers do not, so
// here a new audio context starts suspended, as theirs does, until resumed.
function suspendedAudio() {
  const Plain = window.AudioContext;
  if (!Plain) return;
  window.AudioContext = window.webkitAudioContext = class extends Plain {
    constructor(...options) {
      super(...options);
      this.suspend();
    }
  };
}

// A page that the service worker leaves alone: what it fetches goes to the
// server, so downloads are seen as a first visit's are.
async function plainPage(browser) {
  const page = await browser.newPage();
  await page.setBypassServiceWorker(true);
  return page;
}

// The page kept by its service worker: a visit with the server stopped starts
// and plays; a new version served replaces the old; no console errors.
async function offlineAndUpdate(browser, server, native, problems) {
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/?size=${WIDTH}x${HEIGHT}`;
  const context = await browser.createBrowserContext();
  const cacheState = (page) => page.evaluate(async () => {
    const out = {};
    for (const key of await caches.keys()) out[key] = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname);
    return out;
  });
  const first = await context.newPage();
  watch(first, "offline: first visit", problems);
  await first.goto(url, { waitUntil: "load" });
  await first.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
  await first.waitForFunction(async () => {
    const keys = await caches.keys();
    if (keys.length !== 1) return false;
    const names = (await (await caches.open(keys[0])).keys()).map((r) => r.url);
    return names.some((n) => /tintara-hd\.[0-9a-f]+\.data$/.test(n));
  }, { timeout: 30000, polling: 200 }).catch(() => {});
  const kept = await cacheState(first);
  const keptFiles = Object.values(kept).flat();
  check(Object.keys(kept).length === 1 && keptFiles.includes("/") &&
    keptFiles.some((f) => /\.wasm$/.test(f)) && keptFiles.some((f) => /tintara-hd\.[0-9a-f]+\.data$/.test(f)),
    `the first visit keeps the page, the code and its art set (${keptFiles.length} files in ${Object.keys(kept).join(", ")})`);
  await first.close();

  // The server stopped: the game starts and plays from what was kept.
  server.closeAllConnections?.();
  await new Promise((r) => server.close(r));
  const offline = await context.newPage();
  watch(offline, "offline: second visit", problems);
  const lines = native.script.split("\n");
  await offline.evaluateOnNewDocument((script) => {
    window.tintaraTest = { script, arguments: ["--seed", "7", "--fixed-step"] };
  }, lines.slice(0, lines.indexOf("dump shots.json") + 1).join("\n") + "\n");
  let played = null;
  try {
    await offline.goto(url, { waitUntil: "load" });
    await offline.waitForFunction(() => window.Module?.FS?.analyzePath("/shots.json").exists, { timeout: 60000, polling: 100 });
    played = JSON.parse((await readGameFile(offline, "/shots.json")).toString("utf8"));
  } catch (e) {
    played = { error: String(e.message || e) };
  }
  check(played?.scene === "IngameScene" && played?.playing === true,
    `with the server stopped the game starts and plays (${played?.scene ?? played?.error})`);
  await offline.close();

  // A new version: the same site with other code, served on the same address.
  const site2 = path.join(work, "site2");
  fs.cpSync(site, site2, { recursive: true });
  fs.appendFileSync(path.join(site2, "tintara.js"), "\n// another version\n");
  execFileSync("node", [path.join(root, "web", "cmake", "stamp.mjs"), site2, path.join(root, "web")], { stdio: "ignore" });
  const newJs = fs.readdirSync(site2).find((f) => /^tintara\.[0-9a-f]{16}\.js$/.test(f) &&
    !fs.existsSync(path.join(site, f)));
  const server2 = await startServer(site2, port);
  const page = await context.newPage();
  watch(page, "update", problems);
  await page.goto(url, { waitUntil: "load" });  // the kept version; the new one is fetched meanwhile
  let after = await cacheState(page);
  for (let i = 0; i < 50 && !Object.values(after).flat().some((f) => f.endsWith("/" + newJs)); ++i) {
    await new Promise((r) => setTimeout(r, 200));
    after = await cacheState(page);
  }
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
  const loaded = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname));
  after = await cacheState(page);
  check(loaded.some((f) => f.endsWith("/" + newJs)) && Object.keys(after).length === 1 &&
    !Object.keys(after).some((k) => k in kept),
    `a new version served replaces the old after a reload (runs ${newJs}: ${loaded.some((f) => f.endsWith("/" + newJs))}; caches ${Object.keys(after).join(", ")})`);
  // The manifest is the browser's to read: its fields and icons are there.
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const m = await (await fetch(link.href)).json();
    const icons = await Promise.all(m.icons.map(async (i) => (await fetch(i.src)).ok));
    return { name: m.name, display: m.display, orientation: m.orientation, theme: m.theme_color, icons };
  });
  check(manifest.name === "Tintara" && manifest.orientation === "portrait" && manifest.icons.every(Boolean),
    `the manifest names the game, portrait, ${manifest.display}, with ${manifest.icons.length} icons`);
  await page.close();
  await context.close();
  server2.closeAllConnections?.();
  await new Promise((r) => server2.close(r));
}

async function openGame(browser, url, script, problems, label) {
  const page = await plainPage(browser);
  await page.setViewport({ width: WIDTH + 40, height: HEIGHT + 40, deviceScaleFactor: 1 });
  watch(page, label, problems);
  const handover = await page.evaluateOnNewDocument((text, args) => {
    window.tintaraTest = { script: text, arguments: args };
  }, script, ["--seed", SEED, "--fixed-step", ...EXTRA_ARGS]);
  await page.evaluateOnNewDocument(suspendedAudio);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  const bytes = { total: 0, byFile: {} };
  const requests = new Map();
  cdp.on("Network.responseReceived", (e) => {
    if (e.response.url.startsWith("http")) requests.set(e.requestId, path.basename(new URL(e.response.url).pathname) || "index.html");
  });
  cdp.on("Network.loadingFinished", (e) => {
    const name = requests.get(e.requestId);
    if (!name) return;
    bytes.byFile[name] = e.encodedDataLength;
    bytes.total += e.encodedDataLength;
  });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined, { timeout: 30000 });
  return { page, bytes, handover };
}

// The page's visibility as a browser reports a tab going to the background.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

async function readGameFile(page, name) {
  const data = await page.evaluate((n) => {
    const info = Module.FS.analyzePath(n);
    if (!info.exists) return null;
    const bytes = Module.FS.readFile(n);
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, name);
  return data === null ? null : Buffer.from(data, "base64");
}

async function documents(page) {
  return page.evaluate(() => {
    const out = {};
    for (const name of Module.FS.readdir("/documents")) {
      if (name === "." || name === "..") continue;
      const st = Module.FS.stat("/documents/" + name);
      if (Module.FS.isFile(st.mode)) out[name] = Module.FS.readFile("/documents/" + name, { encoding: "utf8" });
    }
    return out;
  });
}

// Compares two PNGs (as buffers) in the page: the share of pixels that differ.
async function comparePictures(page, a, b) {
  return page.evaluate(async (pa, pb, tolerance) => {
    async function pixels(b64) {
      const blob = await (await fetch("data:image/png;base64," + b64)).blob();
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext("2d", { willReadFrequently: true });
      ctx.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height, data: ctx.getImageData(0, 0, bitmap.width, bitmap.height).data };
    }
    const [x, y] = [await pixels(pa), await pixels(pb)];
    if (x.w !== y.w || x.h !== y.h) return { sizes: `${x.w}x${x.h} vs ${y.w}x${y.h}` };
    let differ = 0, sum = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(x.data[i + c] - y.data[i + c]);
        sum += d;
        if (d > worst) worst = d;
      }
      if (worst > tolerance) differ++;
    }
    const n = x.data.length / 4;
    return { share: differ / n, mean: sum / (n * 3) };
  }, a.toString("base64"), b.toString("base64"), PIXEL_TOLERANCE);
}

// The menu as the native software renderer draws it at a size, with reduced
// motion (nothing moves, so any moment of the page's menu is the same picture).
function nativeMenu(width, height, name) {
  const dir = path.join(work, "native-" + name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(path.join(dir, "data"), { recursive: true });
  fs.writeFileSync(path.join(dir, "data", "setting"), JSON.stringify({ music: true, sound: true, reducedMotion: true, moreGamesLink: "" }));
  fs.writeFileSync(path.join(dir, "run.script"), "wait 4000\nscreenshot menu.png\ndump menu.json\n");
  const run = spawnSync(nativeBinary, ["--headless", "--size", `${width}x${height}`, "--seed", SEED, "--res", nativeRes,
    "--data-dir", "data", "--script", "run.script"], { cwd: dir, encoding: "utf8", timeout: 120000 });
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
  return { png: fs.readFileSync(path.join(dir, "menu.png")), dump: readDump(dir, "menu.json") };
}

// Crops a PNG (as a buffer) in the page to a rectangle of its pixels.
async function crop(page, png, rect) {
  const b64 = await page.evaluate(async (p, r) => {
    const blob = await (await fetch("data:image/png;base64," + p)).blob();
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(r.w, r.h);
    canvas.getContext("2d").drawImage(bitmap, -r.x, -r.y);
    const out = await canvas.convertToBlob({ type: "image/png" });
    const bytes = new Uint8Array(await out.arrayBuffer());
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, png.toString("base64"), rect);
  return Buffer.from(b64, "base64");
}

// What the page shows of the canvas, in device pixels.
async function canvasPicture(page, density) {
  const box = await page.$eval("#canvas", (c) => {
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, left: r.left, top: r.top, cssW: r.width, cssH: r.height };
  });
  const shot = Buffer.from(await page.screenshot({ type: "png", encoding: "base64" }), "base64");
  const rect = { x: Math.round(box.left * density), y: Math.round(box.top * density), w: box.w, h: box.h };
  return { box, picture: await crop(page, shot, rect) };
}

async function densityCase(browser, url, c, renderer, problems) {
  const label = `${c.name} (${c.width}x${c.height} at ${c.density}${c.touch ? ", touch" : ""}, ${renderer} renderer)`;
  const page = await plainPage(browser);
  watch(page, label, problems);
  await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.density, hasTouch: c.touch, isMobile: c.touch });
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  const args = ["--seed", SEED, "--fixed-step", ...(renderer === "default" ? [] : ["--renderer", renderer])];
  await page.evaluateOnNewDocument((a, noWebgl) => {
    window.tintaraTest = { script: "wait 4000\ndump a.json\nwait 4000\ndump b.json\n", arguments: a };
    if (noWebgl) {
      const plain = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : plain.call(this, kind, ...rest);
      };
    }
  }, args, !!c.noWebgl);
  await page.goto(url.replace(/\?size=[^&]*/, ""), { waitUntil: "load" });
  await page.waitForFunction(() => window.Module?.FS?.analyzePath("/a.json").exists, { timeout: 60000, polling: 50 });
  const { box, picture } = await canvasPicture(page, c.density);
  // The layout keeps CSS sizes in 64ths of a pixel: within that, 1:1.
  const whole = (v) => Math.abs(v - Math.round(v)) < 0.1;
  const fits = Math.abs(box.cssW * c.density - box.w) < 0.1 && Math.abs(box.cssH * c.density - box.h) < 0.1 &&
    whole(box.left * c.density) && whole(box.top * c.density);
  check(fits, `${label}: the canvas ${box.w}x${box.h} is shown 1:1 in device pixels (${box.cssW}x${box.cssH} CSS px at ${box.left}, ${box.top})`);
  const native = nativeMenu(box.w, box.h, `${c.name}-${renderer}`.replace(/\W+/g, "-"));
  fs.writeFileSync(path.join(work, `page-${c.name.replace(/\W+/g, "-")}-${renderer}.png`), picture);
  const diff = await comparePictures(page, picture, native.png);
  figures[`menu ${label}`] = diff;
  // WebGL samples scaled pictures a little differently from the software renderer.
  const tolerance = renderer === "accelerated" ? GL_SHARE_TOLERANCE : SHARE_TOLERANCE;
  check(diff.share !== undefined && diff.share <= tolerance,
    `${label}: the page's menu matches the native software renderer's (${diff.sizes ?? `${(diff.share * 100).toFixed(2)} % of pixels differ`})`);
  const play = (native.dump.buttons || []).find((b) => /play/i.test(b.name));
  if (check(play !== undefined, `${label}: the menu has its play button`)) {
    const x = box.left + play.x * box.cssW / box.w, y = box.top + play.y * box.cssH / box.h;
    if (c.touch) await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
    await page.waitForFunction(() => Module.FS.analyzePath("/b.json").exists, { timeout: 30000, polling: 50 });
    const after = JSON.parse((await readGameFile(page, "/b.json")).toString("utf8"));
    check((after.popups || []).some((p) => /mode/i.test(p)),
      `${label}: a ${c.touch ? "touch" : "click"} at the drawn play button opens ${JSON.stringify(after.popups)}`);
  }
  await page.close();
}

// The CPU of this browser's renderer processes (other browsers on the machine
// do not count), as a share of one core over a few seconds once the page has
// settled; and, for the record, of its GPU process, which composes the page.
async function cpuShare(page, address, settle) {
  await page.goto(address, { waitUntil: "load" });
  if (settle) await settle();
  else await new Promise((r) => setTimeout(r, 1000));
  const pid = page.browser().process().pid;
  const [c0, g0, t0] = [cpuSample(pid, "renderer"), cpuSample(pid, "gpu-process"), Date.now()];
  await new Promise((r) => setTimeout(r, 6000));
  const [c1, g1, t1] = [cpuSample(pid, "renderer"), cpuSample(pid, "gpu-process"), Date.now()];
  const round = (v) => Math.round(v * 100) / 100;
  return { renderer: round(shareOfCore(c0, c1, t1 - t0)), gpu: round(shareOfCore(g0, g1, t1 - t0)) };
}

// --- Online boards on a phone ------------------------------------------------

// The scores server with the tests' scripted verifier (a shot is worth 10
// points), serving the page beside its API on one origin.
async function startScores(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const log = path.join(dir, "server.log");
  const child = spawn(path.join(root, "build", "release", "tintara-scores-fake"),
    ["--listen", "127.0.0.1:0", "--data", path.join(dir, "store"), "--web", site, "--address-rate", "0", "--player-rate", "0"],
    { stdio: ["ignore", "ignore", fs.openSync(log, "w")] });
  for (let i = 0; i < 300; ++i) {
    const m = /listening on 127\.0\.0\.1:(\d+)/.exec(fs.existsSync(log) ? fs.readFileSync(log, "utf8") : "");
    if (m) return { child, base: `http://127.0.0.1:${m[1]}`, log };
    await new Promise((r) => setTimeout(r, 50));
  }
  child.kill("SIGKILL");
  throw new Error(`the scores server did not start: ${fs.readFileSync(log, "utf8")}`);
}

// A replay file as the game writes it: `shots` shots, which the scripted verifier scores 10 each.
function replayText(seed, shots) {
  const inputs = Array.from({ length: shots }, (_, i) => [700 * (i + 1), "shoot", 1 + (seed + i) % 7]);
  const data = JSON.stringify({ replay: 1, version: "1.0", mode: "classic", seed, resumed: null, inputs,
    end: 700 * shots + 500, score: 10 * shots, shots, played: "2027-01-02T10:00:00Z" });
  return JSON.stringify({ warning: "Do not try to modify this data, otherwise it will be discarded by the game!", data,
    check: "0".repeat(32) });
}

async function api(base, method, route, key, body) {
  const headers = { "Content-Type": "application/json" };
  if (key) headers.Authorization = `Bearer ${key}`;
  const r = await fetch(base + route, { method, headers, body: body ?? (method === "GET" ? undefined : "") });
  return { status: r.status, body: await r.json().catch(() => null) };
}

// The player the game keeps for a server (its protected player file), or null.
async function gamePlayer(page, base) {
  const text = await page.evaluate(() => {
    const name = "/documents/scoresPlayer.inf";
    return Module.FS.analyzePath(name).exists ? Module.FS.readFile(name, { encoding: "utf8" }) : null;
  });
  if (!text) return null;
  try {
    return JSON.parse(JSON.parse(text).data).players[base] ?? null;
  } catch {
    return null;
  }
}

// The game's screen as the script dumps it every quarter second.
const dumpEveryQuarter = "wait 3000\n" + "dump s.json\nwait 250\n".repeat(600);
async function screenState(page) {
  const text = await readGameFile(page, "/s.json");
  return text ? JSON.parse(text.toString("utf8")) : {};
}
async function untilScreen(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  let state = {};
  while (Date.now() < end) {
    state = await screenState(page);
    if (test(state)) return state;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: not reached (${JSON.stringify(state).slice(0, 300)})`);
}

// A finger on a button of the last dump, in the page's CSS pixels.
async function touchButton(page, state, name) {
  const b = (state.buttons || []).find((x) => x.name === name);
  if (!b) throw new Error(`no ${name} (buttons: ${(state.buttons || []).map((x) => x.name).join(", ")})`);
  const box = await page.$eval("#canvas", (c) => {
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, left: r.left, top: r.top, cssW: r.width, cssH: r.height };
  });
  await page.touchscreen.tap(box.left + b.x * box.cssW / box.w, box.top + b.y * box.cssH / box.h);
}

// Served by the scores server, the page sends its records to its own origin:
// it registers there and the leaderboards popup shows the board. On a phone
// (412x915 at density 3, touch only) a tap on the name's button brings the
// keyboard up; what is typed there and Enter set the name on the server.
// Served by anything else, the page sends nothing.
async function phoneScoresCase(browser, plainUrl, problems) {
  const scores = await startScores(path.join(work, "scores"));
  const label = "phone scores";
  const phone = { width: 412, height: 915, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
  try {
    // Two other players on the board.
    for (const [name, shots, seed] of [["Bea", 12, 100], ["Cy", 5, 101]]) {
      const made = await api(scores.base, "POST", "/v1/players");
      await api(scores.base, "PUT", `/v1/players/${made.body.id}/name`, made.body.key, JSON.stringify({ name }));
      await api(scores.base, "POST", "/v1/scores", made.body.key, replayText(seed, shots));
    }
    const page = await plainPage(browser);
    watch(page, label, problems);
    await page.setViewport(phone);
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
    await page.evaluateOnNewDocument((script) => {
      window.tintaraTest = { script, arguments: ["--seed", "7", "--fixed-step"] };
    }, dumpEveryQuarter);
    const sent = [];
    page.on("request", (r) => sent.push(new URL(r.url()).pathname));
    await page.goto(scores.base + "/", { waitUntil: "load" });
    let state = await untilScreen(page, "the menu", (s) => s.scene === "MainmenuScene" && (s.buttons || []).length > 0);
    // The menu signs in at once: the page's own origin registers this player.
    const player = await (async () => {
      for (let i = 0; i < 100; ++i) {
        const p = await gamePlayer(page, scores.base);
        if (p) return p;
        await new Promise((r) => setTimeout(r, 100));
      }
      return null;
    })();
    const known = player && await api(scores.base, "GET", `/v1/players/${player.id}/best`, player.key);
    check(known?.status === 200 && sent.some((p) => p === "/v1/players"),
      `${label}: the page served by the scores server registers at its own origin (${player ? "player " + player.id.slice(0, 8) + "…, best " + known.status : "no player kept"})`);
    // The player's own game, so that their row is on the board.
    if (player) await api(scores.base, "POST", "/v1/scores", player.key, replayText(7, 8));

    await touchButton(page, state, "btnHighscores");
    state = await untilScreen(page, "the leaderboards", (s) => (s.popups || []).includes("PopupLeaderboards") &&
      (s.buttons || []).some((b) => b.name === "btnName"));
    const field = () => page.evaluate(() => {
      const input = document.querySelector('input[aria-label="Name"]');
      return input && { focused: document.activeElement === input, value: input.value, left: input.style.left, top: input.style.top };
    });
    for (let i = 0; i < 50 && !(await field()); ++i) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, 1000));  // the board's answer is drawn
    fs.writeFileSync(path.join(work, "phone-leaderboards.png"), await page.screenshot({ type: "png" }));
    check((await field()) !== null, `${label}: the leaderboards popup shows the board and offers its name field (phone-leaderboards.png)`);

    // A finger on the name's button: the hidden input takes the focus (a phone's keyboard comes up) and keeps it.
    await touchButton(page, state, "btnName");
    await new Promise((r) => setTimeout(r, 2000));
    const editing = await field();
    check(editing?.focused === true, `${label}: a tap on the name's button focuses the page's input, which brings a phone's keyboard up (${JSON.stringify(editing)})`);
    await page.keyboard.type("Adx");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("a Lee");
    await new Promise((r) => setTimeout(r, 500));
    fs.writeFileSync(path.join(work, "phone-typing.png"), await page.screenshot({ type: "png" }));
    await page.keyboard.press("Enter");
    let stored = null;
    for (let i = 0; i < 100; ++i) {
      const board = await api(scores.base, "GET", "/v1/leaderboards/classic?limit=10", player?.key);
      stored = (board.body?.entries || []).find((e) => e.id === player?.id)?.name ?? null;
      if (stored === "Ada Lee") break;
      await new Promise((r) => setTimeout(r, 100));
    }
    await new Promise((r) => setTimeout(r, 1000));  // the board comes again with the name
    const after = await field();
    fs.writeFileSync(path.join(work, "phone-named.png"), await page.screenshot({ type: "png" }));
    check(stored === "Ada Lee" && after?.focused === false && after?.value === "Ada Lee",
      `${label}: typed and sent with Enter, the name is stored as "${stored}" and the keyboard goes (input ${JSON.stringify(after)}; phone-named.png)`);
    await page.close();

    // The page from a plain web server sends nothing: the button shows the local records.
    const plain = await plainPage(browser);
    watch(plain, `${label}: plain server`, problems);
    await plain.setViewport(phone);
    await plain.evaluateOnNewDocument((script) => {
      window.tintaraTest = { script, arguments: ["--seed", "7", "--fixed-step"] };
    }, dumpEveryQuarter);
    const plainSent = [];
    plain.on("request", (r) => plainSent.push(new URL(r.url()).pathname));
    await plain.goto(plainUrl.replace(/\?size=[^&]*/, ""), { waitUntil: "load" });
    state = await untilScreen(plain, "the menu", (s) => s.scene === "MainmenuScene" && (s.buttons || []).length > 0);
    await touchButton(plain, state, "btnHighscores");
    state = await untilScreen(plain, "the records", (s) => (s.popups || []).length > 0);
    check((state.popups || []).includes("PopupRecords") && !plainSent.some((p) => p.startsWith("/v1/")),
      `${label}: a page from a plain server shows the local records (${JSON.stringify(state.popups)}) and sends nothing (${plainSent.filter((p) => p.startsWith("/v1/")).length} API requests)`);
    await plain.close();
  } finally {
    scores.child.kill("SIGTERM");
  }
}

async function main() {
  for (const f of ["index.html", "tintara.js", "tintara.wasm", "tintara-common.data"]) {
    if (!fs.existsSync(path.join(site, f))) throw new Error(`no ${f} in ${site}: run make web first`);
  }
  const chromium = findChromium();
  console.log(`chromium: ${execFileSync(chromium, ["--version"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim()}`);

  const native = buildScript();
  const server = await startServer(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/?size=${WIDTH}x${HEIGHT}`;
  const browser = await launch(chromium, path.join(work, "profile"));
  const problems = [];
  try {
    // First visit: a cold start (empty profile, no cache).
    const { page, bytes, handover } = await openGame(browser, url, native.script, problems, "first visit");
    let browserMenu = null;
    figures.firstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameMs));
    figures.download = { total: bytes.total, ...bytes.byFile };

    // A real click outside the canvas: the sound may start from here on.
    const before = await page.evaluate(async () => {
      await new Promise((r) => setTimeout(r, 200));  // the suspend settles
      return Module.SDL2?.audioContext?.state ?? "none";
    });
    await page.mouse.click(3, 3);
    await page.waitForFunction(() => Module.SDL2?.audioContext?.state === "running", { timeout: 5000 }).catch(() => {});
    const after = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? "none");
    check(before === "suspended" && after === "running",
      `audio context running after the first click (before: ${before}, after: ${after})`);

    // The script plays on; the frame rate is read in the game's own frames.
    await page.waitForFunction(() => Module.FS.analyzePath("/game.json").exists, { timeout: 60000, polling: 100 });
    const f0 = await page.evaluate(() => [Module.frames, performance.now()]);
    await new Promise((r) => setTimeout(r, 2000));
    const f1 = await page.evaluate(() => [Module.frames, performance.now()]);
    figures.fpsInPlay = Math.round(((f1[0] - f0[0]) * 1000 / (f1[1] - f0[1])) * 10) / 10;

    await page.waitForFunction((n) => Module.FS.analyzePath("/" + n).exists, { timeout: 90000, polling: 100 }, lastDump);
    for (const [name, expected] of Object.entries(native.dumps)) {
      const got = await readGameFile(page, "/" + name);
      const dump = got && JSON.parse(got.toString("utf8"));
      if (name === "menu.json") browserMenu = dump;
      check(dump && dump.scene === expected.scene && JSON.stringify(dump.popups) === JSON.stringify(expected.popups),
        `browser ${name}: scene ${dump?.scene} popups ${JSON.stringify(dump?.popups)} as native`);
    }
    // With a fixed step the browser's run is the headless one, frame for frame:
    // only the renderers differ.
    for (const name of ["menu.png", "game.png", "shots.png", "pause.png"]) {
      const web = await readGameFile(page, "/" + name);
      const ref = fs.readFileSync(path.join(native.dir, name));
      if (!check(web !== null, `browser wrote ${name}`)) continue;
      fs.writeFileSync(path.join(work, "web-" + name), web);
      const diff = await comparePictures(page, web, ref);
      figures[name] = diff;
      check(diff.share !== undefined && diff.share <= SHARE_TOLERANCE,
        `${name} matches the native software renderer (${diff.sizes ?? `${(diff.share * 100).toFixed(2)} % of pixels differ, mean ${diff.mean.toFixed(2)}`})`);
    }

    // A tab in the background stops the game as a minimised window does: no
    // frame is stepped until it is back.
    const framesAt = () => page.evaluate(() => Module.frames);
    await setHidden(page, true);
    const hiddenFrom = await framesAt();
    await new Promise((r) => setTimeout(r, 1000));
    const hiddenTo = await framesAt();
    await setHidden(page, false);
    await new Promise((r) => setTimeout(r, 300));
    const shownTo = await framesAt();
    check(hiddenTo - hiddenFrom <= 1 && shownTo > hiddenTo,
      `a hidden tab steps no frames (${hiddenTo - hiddenFrom} in 1 s hidden, ${shownTo - hiddenTo} in 0.3 s back)`);

    // The comparison tells screens apart: the menu is not the game.
    {
      const other = await comparePictures(page, await readGameFile(page, "/menu.png"), fs.readFileSync(path.join(native.dir, "game.png")));
      check(other.share > 4 * SHARE_TOLERANCE, `the menu and the game differ in ${(other.share * 100).toFixed(1)} % of the pixels`);
    }

    // What the game saved reaches IndexedDB and is there after a reload.
    await page.waitForFunction(() => Module.documentsSyncs > 0 && !Module.documentsPending, { timeout: 10000 }).catch(() => {});
    const saved = await documents(page);
    check(Object.keys(saved).length > 0, `the game saved files (${Object.keys(saved).join(", ")})`);
    // The reload starts the game plainly: no script.
    await page.removeScriptToEvaluateOnNewDocument(handover.identifier);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined, { timeout: 30000 });
    figures.reloadFirstFrameMs = Math.round(await page.evaluate(() => Module.firstFrameMs));
    const reloaded = await documents(page);
    for (const [name, text] of Object.entries(saved)) {
      check(reloaded[name] === text, `after a reload ${name} is as saved (${text.length} bytes)`);
    }
    await page.close();

    // A browser without WebAssembly gets a plain message instead of a game.
    {
      const bare = await plainPage(browser);
      await bare.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await bare.goto(url, { waitUntil: "load" });
      const text = await bare.$eval("#message", (m) => m.textContent);
      const started = await bare.evaluate(() => typeof window.Module !== "undefined");
      check(text.includes("WebAssembly") && !started, `without WebAssembly: "${text.slice(0, 60)}…"`);
      await bare.close();
    }

    // Phones and laptops: the page draws the whole canvas at the screen's
    // density on either renderer, as the native software renderer draws the
    // same game size, and a touch lands where a button is drawn.
    const densityCases = [
      { name: "phone", width: 412, height: 915, density: 3, touch: true },
      { name: "laptop at 125 %", width: 1536, height: 864, density: 1.25, touch: false },
    ];
    for (const c of densityCases) {
      for (const renderer of ["default", "accelerated"]) {
        await densityCase(browser, url, c, renderer, problems);
      }
    }

    await phoneScoresCase(browser, url, problems);

    // Without WebGL the page starts and draws the menu on a 2D canvas.
    await densityCase(browser, url, { name: "no WebGL", width: 720, height: 800, density: 1, touch: false, noWebgl: true },
      "default", problems);

    // A resize that keeps the canvas's box (a phone's address bar hiding)
    // leaves the whole frame drawn.
    {
      const c = { width: 412, height: 860, density: 3 };
      const page = await plainPage(browser);
      watch(page, "resize", problems);
      await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.density, hasTouch: true, isMobile: true });
      await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
      await page.goto(url.replace(/\?size=[^&]*/, ""), { waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
      await new Promise((r) => setTimeout(r, 3000));
      const before = await canvasPicture(page, c.density);
      await page.setViewport({ width: c.width, height: 916, deviceScaleFactor: c.density, hasTouch: true, isMobile: true });
      await new Promise((r) => setTimeout(r, 1000));
      const after = await canvasPicture(page, c.density);
      const diff = await comparePictures(page, after.picture, before.picture);
      check(after.box.w === before.box.w && diff.share !== undefined && diff.share <= SHARE_TOLERANCE,
        `a resize from 412x860 to 412x916 leaves the frame drawn (${diff.sizes ?? `${(diff.share * 100).toFixed(2)} % of pixels changed`})`);
      await page.close();
    }

    // IndexedDB missing or refused: the player is told once, the game runs on.
    for (const [how, takeAway] of [
      ["missing", () => { Object.defineProperty(window, "indexedDB", { get: () => undefined }); }],
      ["refused", () => {
        IDBFactory.prototype.open = function () { throw new DOMException("The user denied permission to access the database.", "SecurityError"); };
      }],
    ]) {
      const page = await plainPage(browser);
      const seen = [];
      page.on("pageerror", (e) => seen.push(e.message));
      page.on("console", (m) => { if (m.type() === "error") seen.push(m.text()); });
      await page.evaluateOnNewDocument(takeAway);
      await page.evaluateOnNewDocument(() => { window.tintaraTest = { script: "wait 5000\ndump told.json\n", arguments: ["--fixed-step"] }; });
      await page.goto(url, { waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.FS?.analyzePath("/told.json").exists, { timeout: 30000, polling: 50 });
      const told = JSON.parse((await readGameFile(page, "/told.json")).toString("utf8"));
      check((told.popups || []).some((p) => /notification/i.test(p)) && seen.length === 0,
        `IndexedDB ${how}: the player is told (${JSON.stringify(told.popups)}), nothing throws (${seen.join("; ")})`);
      await page.close();
    }

    // A reload in the middle of a game resumes its board: the game is saved as
    // the page goes.
    {
      const lines = native.script.split("\n");
      const upTo = lines.indexOf("dump shots.json");
      const page = await plainPage(browser);
      watch(page, "reload mid-game", problems);
      await page.setViewport({ width: WIDTH + 40, height: HEIGHT + 40, deviceScaleFactor: 1 });
      const handover = await page.evaluateOnNewDocument((script) => {
        window.tintaraTest = { script, arguments: ["--seed", "7", "--fixed-step"] };
      }, lines.slice(0, upTo + 1).join("\n") + "\nwait 60000\n");
      await page.goto(url, { waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.FS?.analyzePath("/shots.json").exists, { timeout: 60000, polling: 50 });
      const mid = JSON.parse((await readGameFile(page, "/shots.json")).toString("utf8"));
      await page.removeScriptToEvaluateOnNewDocument(handover.identifier);
      const menu = native.dumps["menu.json"], mode = native.dumps["mode.json"];
      await page.evaluateOnNewDocument((script) => { window.tintaraTest = { script, arguments: ["--fixed-step"] }; },
        ["wait 4000", button(menu, /play/i, "play"), "wait 900", button(mode, /classic/i, "classic"), "wait 3000", "dump resumed.json", ""].join("\n"));
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.FS?.analyzePath("/resumed.json").exists, { timeout: 60000, polling: 50 });
      const resumed = JSON.parse((await readGameFile(page, "/resumed.json")).toString("utf8"));
      check(resumed.scene === "IngameScene" && JSON.stringify(resumed.board?.grid) === JSON.stringify(mid.board.grid),
        `a reload mid-game resumes the board (${resumed.scene}, score ${resumed.score?.board} vs ${mid.score.board}: ${JSON.stringify(resumed.board?.grid)} vs ${JSON.stringify(mid.board.grid)})`);
      await page.close();
    }

    // A second load revalidates what it has instead of downloading it again.
    {
      const context = await browser.createBrowserContext();  // an empty cache
      const page = await plainPage(context);  // the HTTP cache, not the service worker's
      const cdp = await page.createCDPSession();
      await cdp.send("Network.enable");
      let statuses = [], bytes = 0;
      cdp.on("Network.responseReceived", (e) => {
        if (!e.response.url.startsWith("http")) return;
        statuses.push(e.response.fromDiskCache || e.response.fromPrefetchCache ? "cached" : e.response.status);
      });
      cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
      await page.goto(url, { waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
      const firstBytes = bytes;
      statuses = [];
      bytes = 0;
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
      figures.secondLoad = { firstBytes, secondBytes: bytes, statuses: statuses.join(" ") };
      // Content-hashed files come from the cache unasked; the rest is asked
      // again and answered "not modified" (which the browser may report as its
      // cached 200): a few hundred bytes in all.
      check(statuses.includes("cached") && bytes < 16384 && bytes < firstBytes / 100,
        `a second load revalidates: answers ${statuses.join(" ")}, ${bytes} bytes on the wire against ${firstBytes}`);
      await context.close();
    }

    // Idle in the main menu: the renderer process's CPU against a blank page.
    {
      const blank = await plainPage(browser);
      const blankCpu = (await cpuShare(blank, "about:blank", null)).renderer;
      await blank.close();
      figures.idleBlankPercent = blankCpu;
      for (const [name, viewport, reduce, budget] of [
        ["720x1280 menu", { width: 720, height: 1280, deviceScaleFactor: 1 }, false, 3],
        ["412x915 density 3 menu", { width: 412, height: 915, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, false, 3],
        ["412x915 density 3 still menu", { width: 412, height: 915, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, true, 0.5],
      ]) {
        const page = await plainPage(browser);
        await page.setViewport(viewport);
        if (reduce) await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
        // As a browser has it: no sound before the player's first gesture.
        await page.evaluateOnNewDocument(suspendedAudio);
        const { renderer: share, gpu } = await cpuShare(page, url.replace(/\?size=[^&]*/, ""), async () => {
          await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
          await new Promise((r) => setTimeout(r, 5000));  // the logo and the menu's arrival
        });
        figures[`idle ${name} percent`] = share;
        figures[`idle ${name} GPU process percent`] = gpu;
        check(share - blankCpu <= budget, `idle ${name}: ${share.toFixed(2)} % of a core against ${blankCpu.toFixed(2)} % for a blank page (budget ${budget} %)`);
        await page.close();
      }
    }

    // The page has no more-games address: the menu shows no button for it.
    {
      const menu = browserMenu || {};
      const more = (menu.buttons || []).find((b) => /more/i.test(b.name));
      check(menu.scene === "MainmenuScene" && more === undefined,
        `the page's menu shows no more-games button without an address (${(menu.buttons || []).map((b) => b.name).join(", ")})`);
    }

    // The game's exit ends the page's run with a word to the player.
    {
      const leaving = await plainPage(browser);
      watch(leaving, "exit", problems);
      await leaving.evaluateOnNewDocument(() => { window.tintaraTest = { script: "wait 1500\nquit\n", arguments: [] }; });
      await leaving.goto(url, { waitUntil: "load" });
      await leaving.waitForFunction(() => window.Module?.exitStatus !== undefined, { timeout: 30000 });
      const end = await leaving.evaluate(() => ({ status: Module.exitStatus, text: document.getElementById("message").textContent }));
      check(end.status === 0 && /Thanks for playing/.test(end.text), `quitting ends the run with status ${end.status}: "${end.text}"`);
      await leaving.close();
    }

    // On a slow line the bar shows how far the download is.
    {
      const slow = await plainPage(browser);
      watch(slow, "slow line", problems);
      const cdp = await slow.createCDPSession();
      await cdp.send("Network.enable");
      await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
      await cdp.send("Network.emulateNetworkConditions",
        { offline: false, latency: 20, downloadThroughput: 2_000_000, uploadThroughput: 100_000 });
      await slow.goto(url, { waitUntil: "domcontentloaded" });
      const seen = new Set();
      while (!(await slow.evaluate(() => window.Module?.firstFrameMs !== undefined))) {
        seen.add(await slow.$eval("#fill", (f) => parseInt(f.style.width, 10) || 0));
        await new Promise((r) => setTimeout(r, 100));
      }
      const between = [...seen].filter((p) => p > 0 && p < 100).sort((a, b) => a - b);
      check(between.length >= 2, `the progress bar moves during the download (${between.join(", ")} %)`);
      await slow.close();
    }

    // A small screen loads the common package and the small pictures only, and
    // the game finds every file it reads there.
    const small = await openGame(browser, url.replace(/size=[^&]*/, "size=320x480"), undefined, problems, "small screen");
    await new Promise((r) => setTimeout(r, 4000));
    const files = Object.keys(small.bytes.byFile);
    const packages = files.filter((f) => f.endsWith(".data"));
    check(packages.some((f) => /^tintara-sd\./.test(f)) && !packages.some((f) => /^tintara-hd\./.test(f)),
      `a 320x480 screen downloads the small set only (${files.filter((f) => f.endsWith(".data")).join(", ")})`);
    check((await small.page.evaluate(() => Module.frames)) > 60, "the small screen's game runs");
    figures.smallFirstFrameMs = Math.round(await small.page.evaluate(() => Module.firstFrameMs));
    figures.smallDownload = { total: small.bytes.total, ...small.bytes.byFile };
    await small.page.close();
    await offlineAndUpdate(browser, server, native, problems);
  } finally {
    await browser.close();
    server.close();
  }
  for (const p of problems) check(false, p);
  if (!problems.length) check(true, "no console errors, page errors or failed requests");

  figures.seconds = Math.round((Date.now() - started) / 100) / 10;
  console.log("figures: " + JSON.stringify(figures));
  console.log(`screenshots and the native run: ${work}`);
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log("web-test passed");
}

main().catch((e) => {
  console.error(e.stack || String(e));
  console.log(`work folder: ${work}`);
  process.exit(1);
});
