// Opens the page at a viewport and density and writes a screenshot (for looking by hand).
//   node tests/web/look.mjs WIDTH HEIGHT DENSITY OUT.png [touch] [extra query]
import path from "node:path";
import os from "node:os";
import fs from "node:fs";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { startServer } from "../../web/serve.mjs";
import { spawnSync } from "node:child_process";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(here, "..", "..", "build", "web");
const [w, h, d, out, touch, query] = process.argv.slice(2);
const chromium = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
const args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const server = await startServer(site, 0);
const browser = await puppeteer.launch({ executablePath: chromium, args, userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), "look-")) });
const page = await browser.newPage();
page.on("console", (m) => console.log("console:", m.type(), m.text()));
page.on("pageerror", (e) => console.log("pageerror:", e.message));
await page.setViewport({ width: +w, height: +h, deviceScaleFactor: +d, hasTouch: touch === "touch", isMobile: touch === "touch" });
await page.goto(`http://127.0.0.1:${server.address().port}/?${query || ""}`, { waitUntil: "load" });
await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined, { timeout: 30000 });
await new Promise((r) => setTimeout(r, 4000));
const info = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect(); return { w: c.width, h: c.height, left: r.left, top: r.top, cssW: r.width, cssH: r.height, gl: Module.webglRenderer }; });
console.log(JSON.stringify(info));
await page.screenshot({ path: out });
await browser.close();
server.close();
