// Highs and lows of a month from @neaps/tide-predictor, fed the constants dump printed.
import { createTidePredictor } from "@neaps/tide-predictor";
import { readFileSync } from "node:fs";

const [, , stationsFile, startText, endText] = process.argv;
const start = new Date(startText);
const end = new Date(endText);
const stations = readFileSync(stationsFile, "utf8").trim().split("\n").map((l) => JSON.parse(l));
const byName = Object.fromEntries(stations.map((s) => [s.name, s]));
// Name in the table, reference whose constants are used, subordinate offsets if any.
const wanted = [
  ["Boston, Boston Harbor, Massachusetts", "Boston, Boston Harbor, Massachusetts", null],
  ["Pensacola, Florida", "Pensacola, Florida", null],
  [
    "Oyster Point Marina, San Francisco Bay, California (sub)",
    "San Francisco, San Francisco Bay, California",
    { height: { high: 1.23, low: 1.0, type: "ratio" }, time: { high: 41, low: 60 } },
  ],
];
// The harmonics file's names where the predictor knows the constituent by another.
const names = { LDA2: "LAM2" };
console.log("station\ttime_utc\tkind\tlevel_m");
for (const [name, reference, offsets] of wanted) {
  const station = byName[reference];
  const predictor = createTidePredictor(
    station.constituents.map((c) => ({ name: names[c.name] ?? c.name, amplitude: c.amplitude, phase: c.phase, speed: c.speed })),
    { offset: station.datum_offset_m },
  );
  const extremes = predictor.getExtremesPrediction({ start, end, ...(offsets ? { offsets } : {}) });
  for (const e of extremes) {
    console.log(`${name}\t${e.time.toISOString().replace(/\.\d+Z$/, "Z")}\t${e.high ? "high" : "low"}\t${e.level.toFixed(3)}`);
  }
}
