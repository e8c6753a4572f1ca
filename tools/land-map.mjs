#!/usr/bin/env node
// Converts Natural Earth's land polygons, as the world-atlas package's TopoJSON holds them
// (land-50m.json), into the Station dialog's map file: every ring of land as a closed polyline
// of whole hundredths of a degree, longitudes from -180 to 540.
//
//   node tools/land-map.mjs package/land-50m.json res/map/land-50m.bin
//
// The file, little-endian: "EBBMARK-LAND1\n", the ring count (uint32), then each ring as its
// point count (uint32) and that many (longitude, latitude) int16 pairs.
import { readFileSync, writeFileSync } from "node:fs";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
    console.error("usage: land-map.mjs land-50m.json land-50m.bin");
    process.exit(2);
}
const topology = JSON.parse(readFileSync(input, "utf8"));
const { scale, translate } = topology.transform;

// The arcs in degrees: TopoJSON stores them quantized and delta-encoded.
const arcs = topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
        x += dx;
        y += dy;
        return [x * scale[0] + translate[0], y * scale[1] + translate[1]];
    });
});

// A ring's points with no jump across the antimeridian: its longitudes run on past 180 (the
// map draws it again 360 degrees over), and a ring around a pole is closed along it.
function ringPoints(ring) {
    const points = [];
    for (const index of ring) {
        const arc = index < 0 ? arcs[~index].slice().reverse() : arcs[index];
        // Each arc starts where the one before it ended.
        points.push(...(points.length ? arc.slice(1) : arc));
    }
    for (let i = 1; i < points.length; ++i) {
        const [lon, lat] = points[i];
        const before = points[i - 1][0];
        points[i] = [lon + 360 * Math.round((before - lon) / 360), lat];
    }
    // From -180 on, so that only rings over the antimeridian pass 180.
    const west = Math.min(...points.map(([lon]) => lon));
    const shift = 360 * Math.ceil((-180 - west) / 360 - 1e-9);
    for (const point of points) {
        point[0] += shift;
    }
    const around = points[points.length - 1][0] - points[0][0];
    if (Math.abs(around) > 180) {
        const pole = points[0][1] < 0 ? -90 : 90;
        points.push([points[points.length - 1][0], pole], [points[0][0], pole]);
    }
    return points;
}

const hundredths = (degrees) => Math.round(degrees * 100);
const rings = [];
for (const geometry of topology.objects.land.geometries) {
    const polygons = geometry.type === "Polygon" ? [geometry.arcs] : geometry.arcs;
    for (const polygon of polygons) {
        for (const ring of polygon) {
            const points = [];
            for (const [lon, lat] of ringPoints(ring)) {
                const point = [hundredths(lon), hundredths(lat)];
                const last = points[points.length - 1];
                if (!last || last[0] !== point[0] || last[1] !== point[1]) {
                    points.push(point);
                }
            }
            if (points.length >= 3) {
                rings.push(points);
            }
        }
    }
}

const magic = Buffer.from("EBBMARK-LAND1\n", "ascii");
const size = magic.length + 4 + rings.reduce((sum, ring) => sum + 4 + ring.length * 4, 0);
const out = Buffer.alloc(size);
let at = magic.copy(out, 0);
at = out.writeUInt32LE(rings.length, at);
for (const ring of rings) {
    at = out.writeUInt32LE(ring.length, at);
    for (const [lon, lat] of ring) {
        at = out.writeInt16LE(lon, at);
        at = out.writeInt16LE(lat, at);
    }
}
writeFileSync(output, out);
console.log(`${rings.length} rings, ${size} bytes`);
