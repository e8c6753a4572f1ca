#!/usr/bin/env node
// Compares NOAA stations of an imported file with the same stations of Debian's xtide-data:
// the highs and lows of 30 days from 2027-03-01, matched by kind within an hour.
//
// Usage: node tools/compare-xtide-data.mjs IMPORTED.tcd [EBBMARK]
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const DEBIAN = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
const [imported, ebbmark = join(dirname(fileURLToPath(import.meta.url)), "../build/ebbmark")] =
  process.argv.slice(2);
// A high or low at least this far from both its neighbours has a well-defined time.
const CLEAR_METRES = 0.3;
// Debian's names, which the imported records of the same NOAA stations keep: references,
// then subordinates of both files.
const NAMES = [
  "San Francisco, San Francisco Bay, California",
  "Boston, Boston Harbor, Massachusetts",
  "Seattle, Puget Sound, Washington",
  "Friday Harbor, San Juan Island, San Juan Channel, Washington",
  "Honolulu, Honolulu Harbor, Oahu Island, Hawaii",
  "The Battery, New York Harbor, New York",
  "Annapolis (US Naval Academy), Severn River, Maryland",
  "Nonopapa, Niihau Island, Hawaii",
  "Alameda Creek, San Francisco Bay, California",
];

function events(file, name) {
  const output = execFileSync(ebbmark, ["--harmonics", file, "--station", name, "--table",
    "--days", "30", "--json", "--date", "3/1/2027", "--time", "12:00", "--ampm", "AM"],
    { env: { ...process.env, TZ: "UTC" }, encoding: "utf8" });
  return JSON.parse(output).events.map((e) => ({ time: Date.parse(e.time), high: e.type === "high", level: e.level }));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
for (const debian of NAMES) {
  const mine = events(imported, debian);
  const theirs = events(DEBIAN, debian);
  const minutes = [];
  const centimetres = [];
  const clearMinutes = [];
  mine.forEach((e, i) => {
    e.clear = i > 0 && i + 1 < mine.length &&
      [mine[i - 1], mine[i + 1]].every((n) => Math.abs(n.level - e.level) >= CLEAR_METRES);
  });
  for (const e of mine) {
    const match = theirs.filter((t) => t.high === e.high && Math.abs(t.time - e.time) < 3600e3)
      .sort((a, b) => Math.abs(a.time - e.time) - Math.abs(b.time - e.time))[0];
    if (!match) continue;
    minutes.push(Math.abs(match.time - e.time) / 60e3);
    if (e.clear) clearMinutes.push(minutes[minutes.length - 1]);
    centimetres.push(Math.abs(match.level - e.level) * 100);
  }
  console.log(`${debian.split(",")[0].padEnd(14)} ${String(minutes.length).padStart(3)} of ${mine.length} matched` +
    `  time: median ${median(minutes).toFixed(1)} max ${Math.max(...minutes).toFixed(1)} min` +
    `  level: median ${median(centimetres).toFixed(1)} max ${Math.max(...centimetres).toFixed(1)} cm` +
    `  clear turns (${clearMinutes.length}): max ${Math.max(0, ...clearMinutes).toFixed(1)} min`);
}
