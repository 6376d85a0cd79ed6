// node stamp.mjs OUT WEB: names the site's code and data packages by their
// content (tintara.<hash>.wasm, ...), so that a browser may keep them for
// good; writes the page and the service worker naming the current hashes,
// the manifest and the icons. Old hashed files are removed.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const [out, web] = process.argv.slice(2);
const plain = ["tintara.js", "tintara.wasm"];
for (const set of ["common", "hd", "sd"]) plain.push(`tintara-${set}.js`, `tintara-${set}.data`);

const assets = {};
for (const name of plain) {
  const bytes = fs.readFileSync(path.join(out, name));
  const hash = createHash("sha256").update(bytes).digest("hex").slice(0, 16);
  const ext = path.extname(name);
  const hashed = `${name.slice(0, -ext.length)}.${hash}${ext}`;
  assets[name] = hashed;
  if (!fs.existsSync(path.join(out, hashed))) fs.copyFileSync(path.join(out, name), path.join(out, hashed));
}
const current = new Set(Object.values(assets));
for (const f of fs.readdirSync(out)) {
  if (/^tintara(-\w+)?\.[0-9a-f]{16}\.(js|wasm|data)$/.test(f) && !current.has(f)) fs.rmSync(path.join(out, f));
}

const map = JSON.stringify(assets);
const version = createHash("sha256").update(map).digest("hex").slice(0, 16);
const fill = (text) => text.replace("/*@ASSETS@*/ {}", map).replace("@VERSION@", version);
fs.writeFileSync(path.join(out, "index.html"), fill(fs.readFileSync(path.join(web, "index.html"), "utf8")));
fs.writeFileSync(path.join(out, "sw.js"), fill(fs.readFileSync(path.join(web, "sw.js"), "utf8")));
fs.copyFileSync(path.join(web, "app", "tintara.webmanifest"), path.join(out, "tintara.webmanifest"));
fs.copyFileSync(path.join(web, "app", "icon.svg"), path.join(out, "icon.svg"));
for (const size of [32, 192, 512]) {
  execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), path.join(web, "app", "icon.svg"),
    "-o", path.join(out, `icon-${size}.png`)]);
}
console.log(`stamp: version ${version}`);
