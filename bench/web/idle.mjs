// What the idle main menu costs the browser: the CPU of chromium's renderer
// processes (and, for the record, the GPU process, which composes the page),
// per thread, as a share of one core, against a blank page in the same run.
// Each case is measured several times and the median is printed, since the
// machine's other work moves single figures by a percent or more.
//
//   node bench/web/idle.mjs [ROUNDS] [SECONDS]     (after make web and make web-test's npm ci)
//   PLAIN_CANVAS=1 ...    the canvas's own 2D context instead of an offscreen one
//   SITES=DIR,DIR ...     these builds of the page, measured in turn in each round (default build/web)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "tests", "web", "package.json"));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;
const { startServer } = await import(path.join(root, "web", "serve.mjs"));

const rounds = Number(process.argv[2] || 3);
const seconds = Number(process.argv[3] || 8);
const { cpuSample } = await import(path.join(root, "tests", "web", "processCpu.mjs"));

// CPU ms per "process kind:thread name", summed over the browser's own
// processes of that kind (other browsers on the machine do not count).
let browserPid = 0;
function threads(kind) {
  const out = {};
  for (const [key, ms] of cpuSample(browserPid, kind, true)) {
    const name = `${kind === "renderer" ? "renderer" : "gpu"}:${key.split(":").slice(2).join(":")}`;
    out[key] = { name, ms };
  }
  return out;
}
const sample = () => ({ ...threads("renderer"), ...threads("gpu-process") });

function suspendedAudio() {
  const Plain = window.AudioContext;
  if (!Plain) return;
  window.AudioContext = window.webkitAudioContext = class extends Plain {
    constructor(...options) { super(...options); this.suspend(); }
  };
}

async function measure(browser, address, viewport) {
  const page = await browser.newPage();
  await page.setBypassServiceWorker(true);
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(suspendedAudio);
  if (process.env.PLAIN_CANVAS) {
    await page.evaluateOnNewDocument(() => {
      let m;
      Object.defineProperty(window, "Module", { configurable: true, get: () => m, set: (v) => { m = v; if (v) v.tintaraPlainCanvas = true; } });
    });
  }
  await page.goto(address, { waitUntil: "load" });
  if (address !== "about:blank") {
    await page.waitForFunction(() => window.Module?.firstFrameMs !== undefined, { timeout: 30000 });
    await new Promise((r) => setTimeout(r, 5000));  // the logo and the menu's arrival
  } else {
    await new Promise((r) => setTimeout(r, 1000));
  }
  const a = sample(), t0 = Date.now();
  const s0 = await page.evaluate(() => window.Module?.frameStats ?? null);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = sample(), t1 = Date.now();
  const s1 = await page.evaluate(() => window.Module?.frameStats ?? null);
  await page.close();
  // Per thread name; a thread that ended in between is not counted.
  const share = {};
  for (const [k, { name, ms }] of Object.entries(b)) share[name] = (share[name] || 0) + ((ms - (a[k]?.ms || 0)) / (t1 - t0)) * 100;
  const sum = (prefix) => Object.entries(share).filter(([k]) => k.startsWith(prefix)).reduce((s, [, v]) => s + v, 0);
  const perSecond = (k) => (s0 && s1 ? ((s1[k] - s0[k]) * 1000) / (t1 - t0) : 0);
  return { renderer: sum("renderer:"), gpu: sum("gpu:"), share, draws: perSecond("draws"), steps: perSecond("steps"),
    pixels: perSecond("pixels"), logicMs: perSecond("logicMs"), drawMs: perSecond("drawMs"), presentMs: perSecond("presentMs"),
    gameMs: perSecond("logicMs") + perSecond("drawMs") + perSecond("presentMs") };
}

const median = (xs) => [...xs].sort((p, q) => p - q)[Math.floor(xs.length / 2)];

const siteDirs = (process.env.SITES || path.join(root, "build", "web")).split(",");
const servers = await Promise.all(siteDirs.map((dir) => startServer(dir, 0)));
const urls = servers.map((server) => `http://127.0.0.1:${server.address().port}/`);
const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--disable-default-apps", "--disable-extensions",
  "--autoplay-policy=document-user-activation-required", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tintara-idle-bench-"));
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args, userDataDir: profile, headless: true });
browserPid = browser.process().pid;
const cases = [
  ["720x1280 menu", { width: 720, height: 1280, deviceScaleFactor: 1 }],
  ["412x915 density 3 menu", { width: 412, height: 915, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
].flatMap(([name, viewport]) => urls.map((url, i) => [urls.length > 1 ? `${name} (${siteDirs[i]})` : name, viewport, url]));
try {
  const results = Object.fromEntries([["blank"], ...cases].map(([n]) => [n, []]));
  for (let round = 0; round < rounds; ++round) {
    results.blank.push(await measure(browser, "about:blank", null));
    for (const [name, viewport, url] of cases) results[name].push(await measure(browser, url, viewport));
  }
  const blank = median(results.blank.map((r) => r.renderer));
  console.log(`renderer CPU, median of ${rounds} x ${seconds} s (% of a core); blank page ${blank.toFixed(2)} %`);
  for (const [name] of cases) {
    const runs = results[name];
    const pick = runs.find((r) => r.renderer === median(runs.map((x) => x.renderer)));
    const threadsOver = Object.entries(pick.share).filter(([, v]) => v >= 0.2).sort((p, q) => q[1] - p[1])
      .map(([k, v]) => `${k} ${v.toFixed(1)}`).join(", ");
    console.log(`${name}: renderer ${pick.renderer.toFixed(2)} % (${(pick.renderer - blank).toFixed(2)} over blank; ` +
      `runs ${runs.map((r) => r.renderer.toFixed(1)).join(" ")}), GPU process ${pick.gpu.toFixed(2)} %; ` +
      `${pick.draws.toFixed(1)} draws and ${pick.steps.toFixed(1)} steps a second, ${Math.round(pick.pixels)} pixels a second, ` +
      `the game's own work ${(pick.gameMs / 10).toFixed(2)} % (stepping ${(pick.logicMs / 10).toFixed(2)}, ` +
      `drawing ${(pick.drawMs / 10).toFixed(2)}, handing over ${(pick.presentMs / 10).toFixed(2)})`);
    console.log(`  threads: ${threadsOver}`);
  }
} finally {
  await browser.close();
  for (const server of servers) server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
