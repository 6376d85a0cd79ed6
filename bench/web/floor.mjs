// What the browser itself charges for a picture that changes a few times a
// second, with no game in the page: the floor under any way of drawing the
// menu's streaks. Each case is a small page measured like the idle menu (the
// CPU of this browser's renderer processes and, for the record, its GPU
// process, as a share of one core), at 720x1280 and at 412x915 density 3.
//
//   [ROUNDS=3] node bench/web/floor.mjs [SECONDS] [CASE...]     (after make web-test's npm ci)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "tests", "web", "package.json"));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;
const { cpuSample, shareOfCore } = await import(path.join(root, "tests", "web", "processCpu.mjs"));

const seconds = Number(process.argv[2] || 8);
const rounds = Number(process.env.ROUNDS || 1);
const only = process.argv.slice(3);

// The pages. `canvas` [w, h] (or "screen"): an offscreen canvas covering the
// window, one 16x200 rectangle repainted `fps` times a second by timer;
// `css`: streak-sized boxes moved by the compositor (CSS animations); `dom`:
// one box moved by a timer over a still full-screen canvas; `layered`: the
// menu as two layers, its streaks moved on an opaque canvas at the background
// picture's own resolution (the screen / bgScale) under a still transparent
// canvas at the screen's size.
const cases = [
  ["offscreen 16x16, 30 fps", { canvas: [16, 16], fps: 30 }],
  ["offscreen 16x16, 20 fps", { canvas: [16, 16], fps: 20 }],
  ["offscreen 16x16, 15 fps", { canvas: [16, 16], fps: 15 }],
  ["offscreen 540x960, 30 fps", { canvas: [540, 960], fps: 30 }],
  ["offscreen at the screen's size, 30 fps", { canvas: "screen", fps: 30 }],
  ["offscreen 720x1280, 30 fps", { canvas: [720, 1280], fps: 30 }],
  ["offscreen 1236x1372, 30 fps", { canvas: [1236, 1372], fps: 30 }],
  ["offscreen 1236x2745, 30 fps", { canvas: [1236, 2745], fps: 30 }],
  ["layered: streaks on a canvas at 1/bgScale under a still full-size one, 30 fps", { layered: 14, fps: 30 }],
  ["14 CSS-animated streaks", { css: 14 }],
  ["a box moved by timer over a full canvas, 30 fps", { dom: true, fps: 30 }],
].filter(([name]) => !only.length || only.some((o) => name.includes(o)));

function page(c) {
  return `<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#10131a;overflow:hidden}
  canvas,div{position:absolute;left:0;top:0}</style></head><body><script>
  const c = ${JSON.stringify(c)}, dpr = devicePixelRatio, W = Math.floor(innerWidth * dpr), H = Math.floor(innerHeight * dpr);
  const every = (fn) => { const tick = () => { fn(); setTimeout(tick, 1000 / c.fps); }; tick(); };
  function cover(w, h) {
    const e = document.createElement("canvas");
    e.width = w; e.height = h; e.style.width = innerWidth + "px"; e.style.height = innerHeight + "px";
    return document.body.appendChild(e);
  }
  if (c.canvas) {
    const [w, h] = c.canvas === "screen" ? [W, H] : c.canvas;
    const g = cover(w, h).transferControlToOffscreen().getContext("2d", { alpha: false });
    let k = 0;
    every(() => { g.fillStyle = k++ & 1 ? "red" : "blue"; g.fillRect(0, 0, Math.min(16, w), Math.min(200, h)); });
  }
  if (c.layered) {
    const scale = Math.max(W / 640, H / 960), w = Math.ceil(W / scale), h = Math.ceil(H / scale);
    const g = cover(w, h).transferControlToOffscreen().getContext("2d", { alpha: false });
    g.fillStyle = "#203040"; g.fillRect(0, 0, w, h);
    const top = cover(W, H).transferControlToOffscreen().getContext("2d");
    top.fillStyle = "rgba(200, 100, 50, 0.8)"; top.fillRect(W * 0.2, H * 0.3, W * 0.6, H * 0.1);
    const streak = new ImageData(12, 170);
    streak.data.fill(255);
    const streaks = Array.from({ length: c.layered }, (_, i) => ({ x: (i * 37) % (w - 12), y: -170 - i * 60, v: 3 + (i % 4) }));
    every(() => {
      for (const s of streaks) {
        g.fillRect(s.x, Math.floor(s.y), 12, 171);
        s.y = s.y > h ? -170 : s.y + s.v;
        g.putImageData(streak, s.x, Math.floor(s.y));
      }
    });
  }
  if (c.css) {
    for (let i = 0; i < c.css; ++i) {
      const d = document.createElement("div");
      d.style.cssText = "width:" + 12 * W / 640 / dpr + "px;height:" + 170 * W / 640 / dpr + "px;background:linear-gradient(transparent,cyan)";
      document.body.appendChild(d);
      const run = () => {
        const x = Math.random() * innerWidth;
        d.animate([{ transform: "translate(" + x + "px,-200px)" }, { transform: "translate(" + x + "px," + innerHeight + "px)" }],
          { duration: 4000 + Math.random() * 3000, delay: Math.floor(Math.random() * 5) * 1000, fill: "both" }).onfinish = run;
      };
      run();
    }
  }
  if (c.dom) {
    const g = cover(W, H).getContext("2d", { alpha: false });
    g.fillStyle = "#203040"; g.fillRect(0, 0, W, H);
    const d = document.body.appendChild(document.createElement("div"));
    d.style.cssText = "width:20px;height:160px;background:cyan;will-change:transform";
    let y = 0;
    every(() => { y = (y + 5) % innerHeight; d.style.transform = "translateY(" + y + "px)"; });
  }
  </script></body></html>`;
}

const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--disable-default-apps", "--disable-extensions",
  "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tintara-floor-bench-"));
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args, userDataDir: profile, headless: true });
const pid = browser.process().pid;

async function measure(html, viewport) {
  const p = await browser.newPage();
  if (viewport) await p.setViewport(viewport);
  if (html) await p.setContent(html);
  await new Promise((r) => setTimeout(r, 2000));
  const [r0, g0, t0] = [cpuSample(pid, "renderer"), cpuSample(pid, "gpu-process"), Date.now()];
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const [r1, g1, t1] = [cpuSample(pid, "renderer"), cpuSample(pid, "gpu-process"), Date.now()];
  await p.close();
  return [shareOfCore(r0, r1, t1 - t0), shareOfCore(g0, g1, t1 - t0)];
}

// The median of `rounds` measures (the machine's other work moves single ones a lot).
async function median(html, viewport) {
  const runs = [];
  for (let i = 0; i < rounds; ++i) runs.push(await measure(html, viewport));
  runs.sort((a, b) => a[0] - b[0]);
  const [r, g] = runs[Math.floor(runs.length / 2)];
  return `renderer ${r.toFixed(2)} %, GPU process ${g.toFixed(2)} %` + (rounds > 1 ? ` (runs ${runs.map((x) => x[0].toFixed(1)).join(" ")})` : "");
}

try {
  console.log(`% of a core over ${seconds} s; blank page: ${await median(null, null)}`);
  for (const [name, c] of cases) {
    for (const [size, viewport] of [["720x1280", { width: 720, height: 1280, deviceScaleFactor: 1 }],
      ["412x915 density 3", { width: 412, height: 915, deviceScaleFactor: 3, hasTouch: true, isMobile: true }]]) {
      console.log(`${name} at ${size}: ${await median(page(c), viewport)}`);
    }
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
