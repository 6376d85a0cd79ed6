// CPU time of one chromium's own processes (the browser's descendants), by
// process kind, read from /proc: other browsers on the machine do not count.
import fs from "node:fs";
import { spawnSync } from "node:child_process";

const tick = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout.trim()) || 100;

function statOf(file) {
  try {
    const text = fs.readFileSync(file, "utf8");
    const rest = text.slice(text.lastIndexOf(")") + 2).split(" ");
    return { name: text.slice(text.indexOf("(") + 1, text.lastIndexOf(")")), ppid: Number(rest[1]),
      ms: (Number(rest[11]) + Number(rest[12])) * 1000 / tick };
  } catch {
    return null;
  }
}

// The process kind chromium gives on its command line ("renderer",
// "gpu-process", ...; "browser" for the browser itself).
function kindOf(pid) {
  try {
    const args = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
    const type = args.find((a) => a.startsWith("--type="));
    return type ? type.slice(7) : "browser";
  } catch {
    return null;
  }
}

// The browser's process and every process below it.
export function familyOf(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const st = statOf(`/proc/${entry}/stat`);
    if (!st) continue;
    if (!children.has(st.ppid)) children.set(st.ppid, []);
    children.get(st.ppid).push(Number(entry));
  }
  const out = [];
  const todo = [rootPid];
  while (todo.length) {
    const pid = todo.pop();
    out.push(pid);
    todo.push(...(children.get(pid) || []));
  }
  return out;
}

// CPU ms so far of each of the browser's processes of `kind` (pid -> ms);
// with `perThread`, by "pid:thread name" instead.
export function cpuSample(rootPid, kind, perThread = false) {
  const out = new Map();
  for (const pid of familyOf(rootPid)) {
    if (kindOf(pid) !== kind) continue;
    if (!perThread) {
      const st = statOf(`/proc/${pid}/stat`);
      if (st) out.set(String(pid), st.ms);
      continue;
    }
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tids) {
      const st = statOf(`/proc/${pid}/task/${tid}/stat`);
      if (st) out.set(`${pid}:${tid}:${st.name.replace(/\d+$/, "")}`, st.ms);
    }
  }
  return out;
}

// What the processes (or threads) of two samples spent between them, as a
// share of one core in %: one that ended in between is not counted, one that
// began counts from nothing.
export function shareOfCore(before, after, elapsedMs) {
  let ms = 0;
  for (const [key, v] of after) ms += v - (before.get(key) ?? 0);
  return (ms / elapsedMs) * 100;
}
