// Serves the browser build on the loopback address as a web server would:
// text and code gzip-compressed (the data packages hold pictures and sounds
// that are compressed already), strong ETags so that a reload revalidates,
// and long-lived immutable caching for content-hashed names.
//   node web/serve.mjs [DIR] [PORT]
// Only files inside DIR are served; nothing else of the machine is reachable.
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { promises as fs } from "node:fs";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(here, "..", "build", "web"));
const port = Number(process.argv[3] || process.env.PORT || 8080);
const host = "127.0.0.1";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};
// Worth compressing: text and code. The rest is compressed within already.
const compressible = new Set([".html", ".js", ".mjs", ".json", ".wasm", ".svg", ".webmanifest"]);
// A name with a content hash in it ("tintara.0123abcd.wasm") never changes.
const hashed = /\.[0-9a-f]{8,}\.[a-z]+$/;

// What each file is, by its path, size and time: read, hashed and
// compressed once, then served from memory until the file changes.
const files = new Map();
async function entry(file, stat) {
  const known = files.get(file);
  if (known && known.size === stat.size && known.mtimeMs === stat.mtimeMs) return known;
  const bytes = await fs.readFile(file);
  const tag = '"' + createHash("sha256").update(bytes).digest("base64url").slice(0, 32) + '"';
  const e = { size: stat.size, mtimeMs: stat.mtimeMs, bytes, tag, gzipped: null };
  if (compressible.has(path.extname(file))) e.gzipped = gzipSync(bytes, { level: 9 });
  files.set(file, e);
  return e;
}

function matches(header, tag) {
  return typeof header === "string" && header.split(",").some((t) => t.trim() === tag || t.trim() === "*");
}

export function startServer(dir = root, listenPort = port) {
  const base = path.resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== "GET" && req.method !== "HEAD") {
        res.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
      }
      let name = decodeURIComponent(new URL(req.url, "http://x").pathname);
      if (name.endsWith("/")) name += "index.html";
      const file = path.resolve(base, "." + name);
      if (file !== base && !file.startsWith(base + path.sep)) {
        res.writeHead(403).end();
        return;
      }
      const stat = await fs.stat(file).catch(() => null);
      if (!stat || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const e = await entry(file, stat);
      const headers = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": hashed.test(path.basename(file)) ? "public, max-age=31536000, immutable" : "no-cache",
        "ETag": e.tag,
        "X-Content-Type-Options": "nosniff",
      };
      if (e.gzipped) headers["Vary"] = "Accept-Encoding";
      if (matches(req.headers["if-none-match"], e.tag)) {
        res.writeHead(304, headers).end();
        return;
      }
      const gzip = e.gzipped && /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      const body = gzip ? e.gzipped : e.bytes;
      if (gzip) headers["Content-Encoding"] = "gzip";
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      if (!res.headersSent) res.writeHead(400);
      res.end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(listenPort, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const server = await startServer();
  const { port: actual } = server.address();
  console.log(`Serving ${root} on http://${host}:${actual}/ (Ctrl-C stops)`);
}
