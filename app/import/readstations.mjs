// Reads the tide stations of an installed @neaps/tide-database through its own JavaScript
// API, and the constituent tables from @neaps/tide-predictor's astronomy, and writes them as
// one JSON object on standard output for ebbmark-import-stations.
// Usage: node readstations.mjs DATABASE_DIR PREDICTOR_DIR
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const FIRST_YEAR = 1700;
const LAST_YEAR = 2100;

function packageOf(directory) {
  return JSON.parse(readFileSync(join(directory, "package.json"), "utf8"));
}

// The module file a package gives Node.js for `import`.
function entryOf(directory, conditions) {
  const manifest = packageOf(directory);
  let entry = manifest.exports?.["."] ?? manifest.exports ?? manifest.module ?? manifest.main;
  while (entry && typeof entry === "object") {
    const key = conditions.find((condition) => condition in entry);
    entry = key ? entry[key] : undefined;
  }
  if (typeof entry !== "string") {
    throw new Error(`${directory} gives no module for Node.js`);
  }
  return pathToFileURL(join(directory, entry)).href;
}

const [databaseDir, predictorDir] = process.argv.slice(2);
const database = await import(entryOf(databaseDir, ["node", "import", "default"]));
const predictor = await import(entryOf(predictorDir, ["node", "import", "default"]));

const stations = [];
let currents = 0;
for (const station of database.allStations) {
  if (station.kind !== "tide") {
    ++currents;
    continue;
  }
  stations.push({
    id: station.id,
    name: station.name,
    region: station.region ?? "",
    country: station.country ?? "",
    latitude: station.latitude,
    longitude: station.longitude,
    timezone: station.timezone,
    type: station.type,
    source: station.source,
    license: station.license,
    attribution: station.attribution ?? "",
    accepted: station.quality ? station.quality.accepted : true,
    rejected_because: station.quality?.reason ?? "",
    score: station.quality?.score ?? 0,
    chart_datum: station.chart_datum ?? "",
    datums: station.datums ?? {},
    harmonic_constituents: station.harmonic_constituents.map(({ name, amplitude, phase }) => ({
      name,
      amplitude,
      phase,
    })),
    offsets: station.offsets,
  });
}

// Every constituent model the stations name, under each name they use for it, with its speed
// and, per year, the equilibrium argument at 1 January 00:00 UTC plus the nodal phase at
// mid-year, and the node factor at mid-year: the yearly tables of a TCD file.
const models = new Map();
for (const station of stations) {
  for (const { name } of station.harmonic_constituents) {
    const model = predictor.constituents[name];
    if (!model) {
      continue;
    }
    if (!models.has(model)) {
      models.set(model, new Set());
    }
    models.get(model).add(name);
  }
}
const years = [];
for (let year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
  const start = Date.UTC(year, 0, 1);
  const middle = start + (Date.UTC(year + 1, 0, 1) - start) / 2;
  years.push({ start: predictor.astro(new Date(start)), middle: predictor.astro(new Date(middle)) });
}
const degrees = (value) => ((value % 360) + 360) % 360;
const constituents = [...models].map(([model, names]) => ({
  name: model.name,
  aliases: [...names],
  speed: model.speed,
  equilibrium: years.map(({ start, middle }) =>
    degrees(model.value(start) + model.correction(middle).u),
  ),
  node_factor: years.map(({ middle }) => model.correction(middle).f),
}));

process.stdout.write(
  JSON.stringify({
    database: packageOf(databaseDir).name,
    version: packageOf(databaseDir).version,
    predictor: `${packageOf(predictorDir).name} ${packageOf(predictorDir).version}`,
    first_year: FIRST_YEAR,
    currents,
    constituents,
    stations,
  }),
);
