// Reads the program's own tables (the place catalogue and the relief charts' marker cells)
// from content/maps/tables.json, which tools/export_tables writes from the built-in tables
// (a test of the suite holds it equal to the build's output), and the content files that go
// with them: the table of real places and the recipe of the six pictures.
import fs from 'node:fs';
import path from 'node:path';

export const continentPictures = {1: 'EUROPA.PIC', 2: 'AFRICA.PIC', 3: 'AMERNOR.PIC', 4: 'AMERSUL.PIC', 5: 'ASIA.PIC'};

function readTables(repo) {
    const file = path.join(repo, 'content/maps/tables.json');
    return {file, tables: JSON.parse(fs.readFileSync(file, 'utf8'))};
}

// The 96 catalogue rows: {row, name, worldX, worldY, continent, mapX, mapY}.
export function readCatalogue(repo) {
    const {file, tables} = readTables(repo);
    const rows = (tables.catalogue ?? []).map((r, i) => ({
        row: i + 1, name: r.name, worldX: r.world_x, worldY: r.world_y,
        continent: r.continent, mapX: r.map_x, mapY: r.map_y,
    }));
    if (rows.length !== 96) throw new Error(`${file}: expected 96 catalogue rows, found ${rows.length}`);
    return rows;
}

// The relief charts: for each chart its entry names and marker cells, in slot order.
// Result: markers with a cell, {id: 'm<chart>.<slot>', chart, slot, name, row, column}.
export function readMarkers(repo) {
    const {file, tables} = readTables(repo);
    const charts = tables.charts ?? [];
    if (charts.length !== 6 || charts.some((c) => c.entries?.length !== 10)) {
        throw new Error(`${file}: expected six charts of ten entries`);
    }
    const markers = [];
    charts.forEach((c, i) => {
        c.entries.forEach((e, j) => {
            if (e.marker_row === 0) return;
            markers.push({id: `m${i + 1}.${j + 1}`, chart: i + 1, slot: j + 1, name: e.name, row: e.marker_row, column: e.marker_column});
        });
    });
    return markers;
}

// Centre of a marker cell in pixels of the 640x200 world map.
export function markerCentre(marker) {
    return [8 * marker.column - 4.5, 8 * marker.row - 4.5];
}

// The place search's target on the world map: 21 x 11 pixels, its corner moved from (0, 0)
// in steps of 10 and 6 pixels and held within 612 and 180; a place is found when its point
// lies strictly inside the outline.
export const target = {width: 21, height: 11, stepX: 10, stepY: 6, maxX: 612, maxY: 180};

function steps(step, max) {
    const out = [];
    for (let v = 0; v <= max; v += step) out.push(v);
    if (out[out.length - 1] !== max) out.push(max);
    return out;
}
const cornersX = steps(target.stepX, target.maxX);
const cornersY = steps(target.stepY, target.maxY);
const centreX = (target.width - 1) / 2;
const centreY = (target.height - 1) / 2;

// The corner the target can reach whose centre is nearest the pixel position (x, y).
export function targetAt(x, y) {
    const nearest = (corners, c, v) => corners.reduce((best, t) => (Math.abs(t + c - v) < Math.abs(best + c - v) ? t : best));
    return [nearest(cornersX, centreX, x), nearest(cornersY, centreY, y)];
}

// Whether the target with its corner at (tx, ty) lists the place whose point is (sx, sy).
export function targetHolds([tx, ty], sx, sy) {
    return tx < sx && sx < tx + target.width - 1 && ty < sy && sy < ty + target.height - 1;
}

// The positions of the drawn place from which the target put on it lists the point
// (sx, sy): the box [x0, x1, y0, y1] of the positions whose nearest reachable centre is
// one of the corners that hold the point, less a margin.
export function reachBox(sx, sy, margin = 0.3) {
    const span = (corners, c, lo, hi) => {
        const centres = corners.map((t) => t + c);
        let from = Infinity;
        let to = -Infinity;
        centres.forEach((m, i) => {
            if (!(corners[i] < lo && lo < corners[i] + hi)) return;
            from = Math.min(from, i > 0 ? (centres[i - 1] + m) / 2 : -Infinity);
            to = Math.max(to, i + 1 < centres.length ? (m + centres[i + 1]) / 2 : Infinity);
        });
        return [from + margin, to - margin];
    };
    const [x0, x1] = span(cornersX, centreX, sx, target.width - 1);
    const [y0, y1] = span(cornersY, centreY, sy, target.height - 1);
    return [x0, x1, y0, y1];
}

// Whether a catalogue row or relief entry stands on land (a coast and a river count; a lake
// or the sea does not).
export function standsOnLand(p) {
    return ['land', 'coast', 'river'].includes(p.surface);
}

// The pixels of a relief marker's numbered box on the world map (the cell and the two
// outlines round it).
export function markerBox(marker) {
    const w = marker.slot === 10 ? 18 : 8;
    return {x0: 8 * marker.column - 10, x1: 8 * marker.column + w - 9, y0: 8 * marker.row - 10, y1: 8 * marker.row};
}

// The table of real places: one line per catalogue row (id = row number) and per marker
// (id = m<chart>.<slot>), tab-separated, with a header line.
export function readPlaces(file) {
    const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.trim() !== '');
    const header = lines[0].split('\t');
    const need = ['id', 'name', 'latitude', 'longitude', 'surface', 'place', 'note'];
    for (const n of need) if (!header.includes(n)) throw new Error(`${file}: no column ${n}`);
    const places = new Map();
    for (const line of lines.slice(1)) {
        const cols = line.split('\t');
        const rec = Object.fromEntries(header.map((h, i) => [h, cols[i] ?? '']));
        rec.lat = Number(rec.latitude);
        rec.lon = Number(rec.longitude);
        if (!Number.isFinite(rec.lat) || !Number.isFinite(rec.lon) || Math.abs(rec.lat) > 90 || Math.abs(rec.lon) > 180) {
            throw new Error(`${file}: bad position for ${rec.id}`);
        }
        if (!['land', 'coast', 'river', 'lake', 'sea'].includes(rec.surface)) {
            throw new Error(`${file}: unknown surface "${rec.surface}" for ${rec.id}`);
        }
        if (places.has(rec.id)) throw new Error(`${file}: ${rec.id} given twice`);
        places.set(rec.id, rec);
    }
    return places;
}

export function readRecipe(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// Everything the pictures are made from, checked for agreement between the sources.
export function loadInputs(repo, placesFile, recipeFile) {
    const catalogue = readCatalogue(repo);
    const markers = readMarkers(repo);
    const places = readPlaces(placesFile);
    const recipe = readRecipe(recipeFile);
    const problems = [];
    for (const r of catalogue) {
        const p = places.get(String(r.row));
        if (!p) problems.push(`no real place for catalogue row ${r.row} ${r.name}`);
        else if (p.name !== r.name) problems.push(`row ${r.row}: table says "${p.name}", catalogue "${r.name}"`);
    }
    for (const m of markers) {
        const p = places.get(m.id);
        if (!p) problems.push(`no real place for marker ${m.id} ${m.name}`);
        else if (p.name !== m.name) problems.push(`${m.id}: table says "${p.name}", chart "${m.name}"`);
    }
    const known = new Set([...catalogue.map((r) => String(r.row)), ...markers.map((m) => m.id)]);
    for (const id of places.keys()) if (!known.has(id)) problems.push(`table row ${id} names nothing in the program`);
    if (problems.length) throw new Error(problems.join('\n'));
    return {catalogue, markers, places, recipe};
}
