// Geography: land and national borders from Natural Earth (the world-atlas TopoJSON
// files), lakes and rivers from the shoreline database of the Generic Mapping Tools.
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import * as topojson from 'topojson-client';

const require = createRequire(import.meta.url);

// A world-atlas TopoJSON file, read once however often it is asked for.
const atlases = new Map();
export function atlas(name) {
    if (!atlases.has(name)) atlases.set(name, JSON.parse(fs.readFileSync(require.resolve(`world-atlas/${name}`), 'utf8')));
    return atlases.get(name);
}

// A global grid of cells `res` degrees wide, row 0 at the north pole, column 0 at 180 W.
export class Grid {
    constructor(res) {
        this.res = res;
        this.width = Math.round(360 / res);
        this.height = Math.round(180 / res);
        this.cells = new Uint8Array(this.width * this.height);
    }
    index(lon, lat) {
        let i = Math.floor((lon + 180) / this.res);
        i = ((i % this.width) + this.width) % this.width;
        const j = Math.min(this.height - 1, Math.max(0, Math.floor((90 - lat) / this.res)));
        return j * this.width + i;
    }
    at(lon, lat) {
        return this.cells[this.index(lon, lat)];
    }
}

// Fills polygon rings into the grid with the even-odd rule, sampling cell centres.
// Rings that cross the antimeridian are unwrapped into continuous longitudes first (the
// filled cells wrap around), and a ring that goes once round the globe (Antarctica) is
// closed along its pole.
function unwrapRing(ring) {
    const out = [ring[0].slice()];
    for (let k = 1; k < ring.length; k++) {
        let lon = ring[k][0];
        const prev = out[k - 1][0];
        while (lon - prev > 180) lon -= 360;
        while (lon - prev < -180) lon += 360;
        out.push([lon, ring[k][1]]);
    }
    const first = out[0];
    const last = out[out.length - 1];
    if (Math.abs(last[0] - first[0]) > 180) {
        const pole = out.reduce((s, p) => s + p[1], 0) < 0 ? -90 : 90;
        out.push([last[0], pole], [first[0], pole], first.slice());
    }
    return out;
}

// Each span of cells inside the rings (even-odd) is handed to fill(row, first, last); the
// default toggles `value` in its cells.
function fillRings(grid, rings, value, fill = null) {
    const edges = [];
    for (const ring0 of rings) {
        const ring = unwrapRing(ring0);
        for (let k = 0; k < ring.length - 1; k++) {
            const [x0, y0] = ring[k];
            const [x1, y1] = ring[k + 1];
            if (y0 === y1) continue;
            edges.push([x0, y0, x1, y1]);
        }
    }
    // Bucket edges by the grid rows they span.
    const rows = Array.from({length: grid.height}, () => []);
    for (const e of edges) {
        const top = Math.min(e[1], e[3]);
        const bot = Math.max(e[1], e[3]);
        const j0 = Math.max(0, Math.ceil((90 - bot) / grid.res - 0.5));
        const j1 = Math.min(grid.height - 1, Math.floor((90 - top) / grid.res - 0.5));
        for (let j = j0; j <= j1; j++) rows[j].push(e);
    }
    for (let j = 0; j < grid.height; j++) {
        const lat = 90 - (j + 0.5) * grid.res;
        const xs = [];
        for (const [x0, y0, x1, y1] of rows[j]) {
            if ((y0 <= lat && y1 > lat) || (y1 <= lat && y0 > lat)) xs.push(x0 + ((lat - y0) * (x1 - x0)) / (y1 - y0));
        }
        xs.sort((a, b) => a - b);
        for (let k = 0; k + 1 < xs.length; k += 2) {
            const i0 = Math.ceil((xs[k] + 180) / grid.res - 0.5);
            const i1 = Math.floor((xs[k + 1] + 180) / grid.res - 0.5);
            if (fill) fill(j, i0, i1);
            else for (let i = i0; i <= i1; i++) grid.cells[j * grid.width + (((i % grid.width) + grid.width) % grid.width)] ^= value;
        }
    }
}

// Land of Natural Earth at 1:50m: 1 on land, 0 elsewhere.
export function landGrid(res) {
    const topo = atlas('land-50m.json');
    const land = topojson.feature(topo, topo.objects.land);
    const grid = new Grid(res);
    const rings = [];
    for (const f of land.features ?? [land]) {
        const g = f.geometry;
        const polys = g.type === 'Polygon' ? [g.coordinates] : g.coordinates;
        for (const poly of polys) for (const ring of poly) rings.push(ring);
    }
    fillRings(grid, rings, 1);
    return grid;
}

// Today's countries of Natural Earth at 1:50m on a grid: each cell holds 1 + the index of
// the country whose outline holds its centre (0: none), with the countries' names.
export function countryGrid(res) {
    const topo = atlas('countries-50m.json');
    const features = topojson.feature(topo, topo.objects.countries).features;
    const grid = new Grid(res);
    grid.cells = new Uint16Array(grid.width * grid.height);
    const names = [];
    features.forEach((f, n) => {
        names.push(f.properties.name);
        const g = f.geometry;
        if (!g) return;
        const rings = (g.type === 'Polygon' ? [g.coordinates] : g.coordinates).flat();
        fillRings(grid, rings, 0, (j, i0, i1) => {
            for (let i = i0; i <= i1; i++) grid.cells[j * grid.width + (((i % grid.width) + grid.width) % grid.width)] = n + 1;
        });
    });
    return {grid, names};
}

// National borders as they stood in the year the recipe's border file describes: today's
// countries that then formed one state are merged (the line between them is left out),
// and the lines that today's data no longer has are added from the file. Each border is a
// list of longitude/latitude points. then: the border file as readBorders gives it.
export function borderLines(then) {
    const topo = atlas('countries-50m.json');
    const state = (g) => then.stateOf.get(g.properties.name) ?? g.properties.name;
    const mesh = topojson.mesh(topo, topo.objects.countries, (a, b) => a !== b && state(a) !== state(b));
    return [...mesh.coordinates, ...then.lines.map((l) => l.points.map(([lon, lat]) => [lon, lat]))];
}

// The border file: {states: {state: [today's country names]}, lines: [{name, points}]}.
export function readBorders(file) {
    const data = JSON.parse(fs.readFileSync(file, 'utf8'));
    const stateOf = new Map();
    for (const [name, members] of Object.entries(data.states)) for (const m of members) stateOf.set(m, name);
    for (const line of data.lines) {
        if (!Array.isArray(line.points) || line.points.length < 2) throw new Error(`${file}: line "${line.name}" has fewer than two points`);
        for (const pt of line.points) {
            if (!(Math.abs(pt[0]) <= 180 && Math.abs(pt[1]) <= 90)) throw new Error(`${file}: bad point in line "${line.name}"`);
        }
    }
    return {stateOf, lines: data.lines};
}

// Runs gmt in the work folder, where it leaves its history file.
function gmt(args, workDir) {
    return execFileSync('gmt', args, {maxBuffer: 1 << 30, cwd: workDir});
}

// Lakes of the shoreline database: 1 inside a lake, 0 elsewhere (islands in lakes are
// land again), on the same grid layout.
export function lakeGrid(res, workDir, detail = 'l') {
    const file = path.join(workDir, 'lakes.nc');
    const minutes = res * 60;
    gmt(['grdlandmask', '-R-180/180/-90/90', `-I${minutes}m`, `-D${detail}`, '-N0/0/1/0/1', '-r', `-G${file}`], workDir);
    const bytes = gmt(['grd2xyz', file, '-ZTLc'], workDir);
    const grid = new Grid(res);
    if (bytes.length !== grid.cells.length) throw new Error(`lake grid: ${bytes.length} bytes, expected ${grid.cells.length}`);
    grid.cells.set(bytes);
    return grid;
}

// Keeps only the lakes that hold one of the seed points (longitude, latitude); each kept
// lake's cells hold its number (1 + the index of its first seed).
export function keepLakes(lakes, seeds) {
    const kept = new Grid(lakes.res);
    const stack = [];
    if (seeds.length > 255) throw new Error('more than 255 lakes');
    for (const [n, [lon, lat, name]] of seeds.entries()) {
        const start = lakes.index(lon, lat);
        if (!lakes.cells[start]) throw new Error(`lake seed ${name} (${lon}, ${lat}) is not in a lake`);
        stack.push(start);
        while (stack.length) {
            const k = stack.pop();
            if (!lakes.cells[k] || kept.cells[k]) continue;
            kept.cells[k] = n + 1;
            const i = k % lakes.width;
            if (i > 0) stack.push(k - 1);
            if (i < lakes.width - 1) stack.push(k + 1);
            if (k >= lakes.width) stack.push(k - lakes.width);
            if (k + lakes.width < lakes.cells.length) stack.push(k + lakes.width);
        }
    }
    return kept;
}

function parseLines(text) {
    const lines = [];
    let current = null;
    for (const line of text.split('\n')) {
        if (line.startsWith('>')) {
            current = [];
            lines.push(current);
        } else if (line.trim() !== '' && current) {
            const [lon, lat] = line.trim().split(/\s+/).map(Number);
            current.push([lon, lat]);
        }
    }
    return lines.filter((l) => l.length >= 2);
}

// Shores of the kept lakes, as lines: a shore piece of the database is kept when most of
// its points touch a cell of a kept lake. Drawn over the lake fill, they keep long narrow
// lakes (Tanganyika, Malawi, Baikal) whole at small scales.
// Lakes that the land data leaves as water (the Caspian Sea) are drawn as sea, with a
// coast, and get no shore line.
export function lakeShores(kept, land, detail, workDir) {
    const pieces = parseLines(gmt(['coast', '-R-180/180/-90/90', `-D${detail}`, '-M', '-W', '-A0/2/2+l'], workDir).toString('utf8'));
    const near = (grid, lon, lat, want) => {
        for (const dl of [-1, 0, 1]) for (const dp of [-1, 0, 1]) if (Boolean(grid.at(lon + dl * grid.res, lat + dp * grid.res)) === want) return true;
        return false;
    };
    return pieces.filter((line) => {
        const inLake = line.filter(([lon, lat]) => near(kept, lon, lat, true)).length;
        const bySea = line.filter(([lon, lat]) => near(land, lon, lat, false)).length;
        return inLake >= 0.5 * line.length && bySea < 0.5 * line.length;
    });
}

// River lines of the given levels (1 = major rivers), each a list of [lon, lat], and the
// shores of the database's river-lakes (the stretches where a wide river such as the
// Amazon is drawn with two banks instead of a centre line).
export function riverLines(levels, detail, workDir) {
    const rivers = parseLines(gmt(['coast', '-R-180/180/-90/90', `-D${detail}`, '-M', ...levels.map((l) => `-I${l}`)], workDir).toString('utf8'));
    const banks = parseLines(gmt(['coast', '-R-180/180/-90/90', `-D${detail}`, '-M', '-W', '-A0/2/2+r'], workDir).toString('utf8'));
    return [...rivers, ...banks];
}

// Distance in degrees (longitude scaled by the cosine of latitude) from a point to a path.
function distanceToPath(lon, lat, pathPoints) {
    const k = Math.cos((lat * Math.PI) / 180);
    let best = Infinity;
    for (let i = 0; i + 1 < pathPoints.length; i++) {
        const [ay, ax0] = pathPoints[i];
        const [by, bx0] = pathPoints[i + 1];
        const ax = ax0 * k;
        const bx = bx0 * k;
        const px = lon * k;
        const dx = bx - ax;
        const dy = by - ay;
        const t = Math.max(0, Math.min(1, ((px - ax) * dx + (lat - ay) * dy) / (dx * dx + dy * dy || 1)));
        best = Math.min(best, Math.hypot(px - (ax + t * dx), lat - (ay + t * dy)));
    }
    return best;
}

// The parts of river line that follow a named river: its course is given in the recipe
// as a rough path of [latitude, longitude] points, and every run of line points within
// `buffer` degrees of that path is kept (tributaries and other banks are cut off where
// they leave it).
export function selectRiver(lines, course, buffer) {
    const runs = [];
    for (const line of lines) {
        let run = [];
        for (const point of line) {
            if (distanceToPath(point[0], point[1], course) <= buffer) run.push(point);
            else {
                if (run.length >= 2) runs.push(run);
                run = [];
            }
        }
        if (run.length >= 2) runs.push(run);
    }
    return runs;
}
