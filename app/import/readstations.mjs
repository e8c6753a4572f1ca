// Reads the tide and current stations of an installed @neaps/tide-database through its own JavaScript
// API, and the constituent tables from @neaps/tide-predictor's astronomy, and writes them for
// ebbmark-import-stations as JSON lines on standard output, a station at a time: the header,
// each constituent's tables before the first station that names it, each station, and last
// an end line.
// Usage: node readstations.mjs DATABASE_DIR PREDICTOR_DIR ROOT...
// Modules load only from within the ROOTs (the copy given and the importer's own cache).
import { once } from "node:events";
import { readFileSync, realpathSync } from "node:fs";
import Module, { register } from "node:module";
import { join, sep } from "node:path";
import { pathToFileURL } from "node:url";

const FIRST_YEAR = 1700;
const LAST_YEAR = 2100;

const [databaseDir, predictorDir, ...roots] = process.argv.slice(2);

// Node looks for a package that is missing from a copy in every node_modules above it, up
// to the root, where anyone may have put one: modules from outside the roots are refused,
// imported ones by a resolve hook, required ones here.
const allowed = roots.map((root) => pathToFileURL(realpathSync(root) + sep).href);
const GUARD = `
let allowed = [];
export function initialize(roots) { allowed = roots; }
export async function resolve(specifier, context, nextResolve) {
  const resolved = await nextResolve(specifier, context);
  if (resolved.url.startsWith("file:") && !allowed.some((root) => resolved.url.startsWith(root))) {
    throw new Error(\`\${specifier} lies outside the copy (\${resolved.url})\`);
  }
  return resolved;
}`;
register(`data:text/javascript,${encodeURIComponent(GUARD)}`, { data: allowed });
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  const file = resolveFilename.call(this, request, ...rest);
  if (file.startsWith(sep) && !allowed.some((root) => pathToFileURL(file).href.startsWith(root))) {
    throw new Error(`${request} lies outside the copy (${file})`);
  }
  return file;
};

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

async function load(directory) {
  try {
    return await import(entryOf(directory, ["node", "import", "default"]));
  } catch (error) {
    process.stderr.write(`ebbmark-import-stations: cannot load ${directory}: ${error.message}\n`);
    process.exit(1);
  }
}

const database = await load(databaseDir);
const predictor = await load(predictorDir);

// A pipe that is full holds the reader back rather than its lines piling up in memory.
async function writeLine(value) {
  if (!process.stdout.write(JSON.stringify(value) + "\n")) {
    await once(process.stdout, "drain");
  }
}

await writeLine({
  database: packageOf(databaseDir).name,
  version: packageOf(databaseDir).version,
  predictor: `${packageOf(predictorDir).name} ${packageOf(predictorDir).version}`,
  first_year: FIRST_YEAR,
});

// Every year's astronomy, for the tables: at 1 January 00:00 UTC and at mid-year.
const years = [];
for (let year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
  const start = Date.UTC(year, 0, 1);
  const middle = start + (Date.UTC(year + 1, 0, 1) - start) / 2;
  years.push({ start: predictor.astro(new Date(start)), middle: predictor.astro(new Date(middle)) });
}
const degrees = (value) => ((value % 360) + 360) % 360;

// The constituent models the stations name: the tables of one are written before the first
// station that names it, under every name the predictor knows it by, with its speed and, per
// year, the equilibrium argument at 1 January 00:00 UTC plus the nodal phase at mid-year, and
// the node factor at mid-year: the yearly tables of a TCD file.
const written = new Set();
async function writeTables(names) {
  for (const name of names) {
    const model = Object.hasOwn(predictor.constituents, name)
      ? predictor.constituents[name]
      : undefined;
    if (!model || written.has(model)) {
      continue;
    }
    written.add(model);
    await writeLine({
      constituent: {
        name: model.name,
        aliases: Object.keys(predictor.constituents).filter(
          (alias) => predictor.constituents[alias] === model,
        ),
        speed: model.speed,
        equilibrium: years.map(({ start, middle }) =>
          degrees(model.value(start) + model.correction(middle).u),
        ),
        node_factor: years.map(({ middle }) => model.correction(middle).f),
      },
    });
  }
}

// What the importer takes of a station.
function readStation(station) {
  return {
    id: station.id,
    kind: station.kind,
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
    harmonic_constituents: (station.harmonic_constituents ?? []).map(
      ({ name, amplitude, phase }) => ({ name, amplitude, phase }),
    ),
    offsets: station.offsets,
    current: station.current,
  };
}

for (const station of database.allStations) {
  // A station the database cannot give whole is left out, not the whole import.
  let read;
  try {
    read = readStation(station);
  } catch (error) {
    read = { id: String(station.id), unreadable: String(error) };
  }
  await writeTables(read.harmonic_constituents?.map(({ name }) => name) ?? []);
  await writeLine({ station: read });
}
await writeLine({ end: true });
