#!/usr/bin/env node
// Compares the program's highs and lows of imported stations with @neaps/tide-predictor fed
// the database's own stations, and writes the small fixture the offline test uses.
//
// Usage: node tools/compare-predictor.mjs [--packages DIR] [--harmonics FILE]
//            [--ebbmark PROGRAM] [--fixture DIR]
//   --packages   a directory whose node_modules holds @neaps/tide-database and
//                @neaps/tide-predictor (default: the importer's cache, ~/.cache/ebbmark/npm)
//   --harmonics  the imported file (default: the newest tide-database-*.tcd in
//                $XDG_DATA_HOME/ebbmark/harmonics); its -report.txt names every station
//   --fixture    also write stations.json and predictions.json of the fixture stations there
// Exits 1 when a station's sharp highs or lows differ by more than 2 min or 2.5 cm.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { homedir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const options = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => {
    if (arg.startsWith("--")) pairs.push([arg.slice(2), all[i + 1]]);
    return pairs;
  }, []),
);
const cacheHome = process.env.XDG_CACHE_HOME || join(homedir(), ".cache");
const dataHome = process.env.XDG_DATA_HOME || join(homedir(), ".local/share");
const packages = options.packages ?? join(cacheHome, "ebbmark/npm");
const harmonicsDir = join(dataHome, "ebbmark/harmonics");
const harmonics =
  options.harmonics ??
  join(harmonicsDir, readdirSync(harmonicsDir).filter((f) => /^tide-database-.*\.tcd$/.test(f)).sort().pop());
const ebbmark = options.ebbmark ?? join(here, "../build/ebbmark");

const START = new Date(Date.UTC(2027, 2, 1));
const DAYS = 30;
const END = new Date(START.getTime() + DAYS * 86400e3);
const LIMIT_MINUTES = 2;
const LIMIT_METRES = 0.025;
// A high or low is sharp when the level an hour either side lies at least this far from it:
// there its time is well defined, so two predictors' times can be held to minutes.
const SHARP_METRES = 0.02;

// At least 20 stations on 5 continents: references and subordinates, NOAA and TICON-4.
const COMPARED = [
  "ticon/brest-822-fra-uhslc_fd",
  "ticon/les_sables_d_olonne-62-fra-refmar",
  "ticon/saint_nazaire-37-fra-refmar",
  "ticon/newlyn-new-gbr-bodc",
  "ticon/cuxhaven-825-deu-uhslc_fd",
  "ticon/cascais-209-prt-uhslc_fd",
  "ticon/vlissingentg-vli-nld-cmems",
  "kartverket/BGO",
  "noaa/9414290",
  "noaa/9414305",
  "noaa/8443970",
  "noaa/9447130",
  "noaa/1610367",
  "ticon/halifax-275-can-uhslc_fd",
  "ticon/buenos_aires-285a-arg-uhslc_rq",
  "ticon/valparaiso-081-chl-uhslc_fd",
  "ticon/tokyo-ma15-jpn-jodc_jma",
  "ticon/hong_kong-329-hkg-uhslc_fd",
  "ticon/sydney_fort_denison-60370-aus-bom",
  "ticon/auckland-070a-nzl-uhslc_rq",
  "ticon/fremantle-175-aus-uhslc_fd",
  "ticon/walvis_bay-220-nam-uhslc_fd",
  "ticon/zanzibar-151-tza-uhslc_fd",
  "ticon/dakar-223-sen-uhslc_fd",
  "ticon/cape_town-704-zaf-uhslc_fd",
];
// The fixture: free licences only (public domain, CC BY 4.0), a subordinate with its reference.
const FIXTURE = [
  "ticon/brest-822-fra-uhslc_fd",
  "ticon/les_sables_d_olonne-62-fra-refmar",
  "kartverket/BGO",
  "noaa/9414290",
  "noaa/9414305",
  "noaa/1612340",
  "noaa/1610367",
  "ticon/tokyo-ma15-jpn-jodc_jma",
  "ticon/sydney_fort_denison-60370-aus-bom",
  "ticon/walvis_bay-220-nam-uhslc_fd",
];
const FIXTURE_YEARS = [2026, 2028];

function packageDir(name) {
  return join(packages, "node_modules", name);
}
function entryOf(directory) {
  const manifest = JSON.parse(readFileSync(join(directory, "package.json"), "utf8"));
  let entry = manifest.exports?.["."] ?? manifest.main;
  while (entry && typeof entry === "object") entry = entry.node ?? entry.import ?? entry.default;
  return pathToFileURL(join(directory, entry)).href;
}
const { stationsById } = await import(entryOf(packageDir("@neaps/tide-database")));
const { useStation, constituents, astro } = await import(entryOf(packageDir("@neaps/tide-predictor")));
const version = (name) =>
  JSON.parse(readFileSync(join(packageDir(name), "package.json"), "utf8")).version;

// The name the importer gave each station, from its report.
const names = new Map();
for (const line of readFileSync(harmonics.replace(/\.tcd$/, "-report.txt"), "utf8").split("\n")) {
  const [id, name] = line.split("\t");
  if (name) names.set(id, name);
}

// The harmonic sum with the predictor's astronomy evaluated at the moment itself.
function harmonicLevel(station, time) {
  const now = astro(new Date(time));
  let level = 0;
  for (const { name, amplitude, phase } of station.harmonic_constituents) {
    const model = constituents[name];
    if (!model || amplitude === 0) continue;
    const { f, u } = model.correction(now);
    level += f * amplitude * Math.cos(((model.value(now) + u - phase) * Math.PI) / 180);
  }
  return level;
}

function predicted(station) {
  const predictor = useStation(station);
  const extremes = predictor.getExtremesPrediction({
    start: new Date(START.getTime() - 86400e3),
    end: new Date(END.getTime() + 86400e3),
  }).extremes;
  // A subordinate's highs and lows are its reference's moved: judge them on that curve.
  const offsets = station.offsets;
  return extremes.map((e) => {
    const shift = (e.high ? offsets?.time?.high : offsets?.time?.low) ?? 0;
    const referenceTime = e.time.getTime() - shift * 60e3;
    const turn = harmonicLevel(station, referenceTime);
    const around = [-3600e3, 3600e3].map((d) => harmonicLevel(station, referenceTime + d));
    const sharp = around.every((l) => (e.high ? turn - l : l - turn) >= SHARP_METRES);
    return { time: e.time.toISOString(), high: e.high, level: e.level, sharp };
  });
}

function ours(name) {
  const output = execFileSync(
    ebbmark,
    ["--harmonics", harmonics, "--station", name, "--table", "--days", String(DAYS), "--json",
     "--date", "3/1/2027", "--time", "12:00", "--ampm", "AM"],
    { env: { ...process.env, TZ: "UTC" }, encoding: "utf8" },
  );
  return JSON.parse(output).events.map((e) => ({
    time: new Date(e.time).getTime(),
    high: e.type === "high",
    level: e.level,
  }));
}

function compare(theirs, mine) {
  const first = Math.min(...mine.map((e) => e.time));
  const last = Math.max(...mine.map((e) => e.time));
  let worstMinutes = 0;
  let worstMetres = 0;
  let sharp = 0;
  let missing = 0;
  for (const e of theirs) {
    const time = Date.parse(e.time);
    if (!e.sharp || time < first + 3600e3 || time > last - 3600e3) continue;
    ++sharp;
    const match = mine
      .filter((m) => m.high === e.high)
      .reduce((best, m) => (!best || Math.abs(m.time - time) < Math.abs(best.time - time) ? m : best), null);
    if (!match || Math.abs(match.time - time) > 30 * 60e3) {
      ++missing;
      continue;
    }
    worstMinutes = Math.max(worstMinutes, Math.abs(match.time - time) / 60e3);
    worstMetres = Math.max(worstMetres, Math.abs(match.level - e.level));
  }
  return { sharp, missing, worstMinutes, worstMetres };
}

console.log(`@neaps/tide-database ${version("@neaps/tide-database")}, ` +
  `@neaps/tide-predictor ${version("@neaps/tide-predictor")}, ${harmonics}`);
console.log(`highs and lows of ${START.toISOString().slice(0, 10)} and ${DAYS} days after`);
let failed = 0;
const continents = new Set();
for (const id of COMPARED) {
  const station = stationsById.get(id);
  const name = names.get(id);
  if (!station || !name) {
    console.log(`${id}: not in the database or the file`);
    ++failed;
    continue;
  }
  continents.add(station.continent);
  const result = compare(predicted(station), ours(name));
  const holds = result.missing === 0 && result.worstMinutes <= LIMIT_MINUTES &&
    result.worstMetres <= LIMIT_METRES;
  failed += holds ? 0 : 1;
  console.log([
    holds ? "ok  " : "FAIL", name.padEnd(44).slice(0, 44), station.type.padEnd(11),
    `${result.sharp} sharp`.padStart(9), `max ${result.worstMinutes.toFixed(2)} min`,
    `${(result.worstMetres * 100).toFixed(2)} cm`, result.missing ? `${result.missing} unmatched` : "",
  ].join("  "));
}
console.log(`${COMPARED.length} stations on ${continents.size} continents, ${failed} beyond ` +
  `${LIMIT_MINUTES} min or ${LIMIT_METRES * 100} cm`);

if (options.fixture) {
  mkdirSync(options.fixture, { recursive: true });
  const read = JSON.parse(
    execFileSync("node", [join(here, "../app/import/readstations.mjs"),
      packageDir("@neaps/tide-database"), packageDir("@neaps/tide-predictor")],
      { maxBuffer: 1 << 30, encoding: "utf8" }),
  );
  const [from, to] = FIXTURE_YEARS.map((year) => year - read.first_year);
  const stations = read.stations.filter((s) => FIXTURE.includes(s.id));
  const used = new Set(stations.flatMap((s) => s.harmonic_constituents.map((c) => c.name)));
  const fixture = {
    ...read,
    first_year: FIXTURE_YEARS[0],
    currents: 0,
    constituents: read.constituents
      .filter((c) => c.aliases.some((a) => used.has(a)))
      .map((c) => ({ ...c, equilibrium: c.equilibrium.slice(from, to + 1),
                     node_factor: c.node_factor.slice(from, to + 1) })),
    stations,
  };
  writeFileSync(join(options.fixture, "stations.json"), JSON.stringify(fixture, null, 1) + "\n");
  const predictions = Object.fromEntries(
    FIXTURE.map((id) => [id, predicted(stationsById.get(id))
      .filter((e) => Date.parse(e.time) >= START.getTime() && Date.parse(e.time) < END.getTime())]),
  );
  writeFileSync(join(options.fixture, "predictions.json"), JSON.stringify(predictions, null, 1) + "\n");
  console.log(`fixture written to ${options.fixture}`);
}
process.exit(failed ? 1 : 0);
