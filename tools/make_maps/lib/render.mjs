// Draws one picture: land, sea and lakes by looking up the longitude/latitude of every
// pixel centre, then borders and rivers as lines, then the clear patches that the map
// locator's blinking marker needs around each place.
import {Canvas} from './image.mjs';
import {pixelPositions} from './warp.mjs';
import {standsOnLand} from './sources.mjs';

export const SEA = 0;
export const LAND = 1;
export const LAKE = 2;

// Pixels that the locator's marker touches around a point: the outline of its circle of
// radius 2 (vertical radius 2 x 5/6), traced as the program's circle routine traces it,
// the point itself and the pixel left of it, whose colour the second drawing takes.
export function markerFootprint(x, y) {
    const rx = 2;
    const ry = (rx * 5) / 6;
    const out = new Map();
    const add = (dx, dy) => {
        for (const [sx, sy] of [[1, 1], [-1, 1], [1, -1], [-1, -1]]) out.set(`${x + sx * dx},${y + sy * dy}`, [x + sx * dx, y + sy * dy]);
    };
    for (let dx = 0; dx <= rx; dx++) add(dx, Math.round(ry * Math.sqrt(Math.max(0, 1 - (dx / rx) ** 2))));
    for (let dy = 0; dy <= Math.round(ry); dy++) add(Math.round(rx * Math.sqrt(Math.max(0, 1 - (dy / ry) ** 2))), dy);
    out.set(`${x},${y}`, [x, y]);
    out.set(`${x - 1},${y}`, [x - 1, y]);
    return [...out.values()];
}

// The pixels that show a lake too narrow for the picture's scale under its point: the
// locator's circle and what it encloses, so that the blink, redrawing the circle in the
// lake's colour, leaves no ring. Pixels of another place's circle keep their own colour
// (`taken`), except the point and its left neighbour, which the locator reads.
export function lakeFootprint(x, y, taken = new Set(), width = 320) {
    const disc = [...markerFootprint(x, y), [x + 1, y], [x, y - 1], [x, y + 1]];
    return disc.filter(([px, py]) => (py === y && (px === x || px === x - 1)) || !taken.has(py * width + px));
}

// Densifies a longitude/latitude line and maps it to pixels; a step of more than a
// quarter of the picture's width (crossing the world map's seam) starts a new line.
function projectLine(fit, line, step = 0.1) {
    const out = [[]];
    for (let k = 0; k < line.length; k++) {
        const [lon1, lat1] = line[k];
        const pts = [];
        if (k === 0) pts.push([lon1, lat1]);
        else {
            const [lon0, lat0] = line[k - 1];
            let d = lon1 - lon0;
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            const n = Math.max(1, Math.ceil(Math.max(Math.abs(d), Math.abs(lat1 - lat0)) / step));
            for (let i = 1; i <= n; i++) pts.push([lon0 + (d * i) / n, lat0 + ((lat1 - lat0) * i) / n]);
        }
        for (const [lon, lat] of pts) {
            const [x, y] = fit.warp(fit.wrap(((lon + 540) % 360) - 180), lat);
            const cur = out[out.length - 1];
            const prev = cur[cur.length - 1];
            if (prev && Math.abs(prev[0] - x) > fit.layout.width / 4) out.push([]);
            out[out.length - 1].push([x, y]);
        }
    }
    return out.filter((l) => l.length >= 2);
}

function drawSegment(x0, y0, x1, y1, plot) {
    x0 = Math.round(x0);
    y0 = Math.round(y0);
    x1 = Math.round(x1);
    y1 = Math.round(y1);
    const dx = Math.abs(x1 - x0);
    const dy = -Math.abs(y1 - y0);
    const sx = x0 < x1 ? 1 : -1;
    const sy = y0 < y1 ? 1 : -1;
    let err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 === x1 && y0 === y1) break;
        const e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

function inArea(line, area, margin = 5) {
    const [w, e, s, n] = area;
    return line.some(([lon, lat]) => {
        const lons = [lon, lon + 360, lon - 360];
        return lat >= s - margin && lat <= n + margin && lons.some((l) => l >= w - margin && l <= e + margin);
    });
}

// The surface class (SEA, LAND, LAKE) of every pixel, from samples spread over the pixel
// (samples x samples of them): a pixel is land when at least half its samples are, lake
// when the lake's share reaches the recipe's lake_share (so that narrow and small lakes
// show) or when lake outweighs sea among the rest; a sample off the picture's globe is sea.
// Also returns the position of every pixel centre.
export function classify(fit, geo) {
    const width = fit.layout.width;
    const pos = pixelPositions(fit.warp, width, 200);
    const {u, v, jinv} = pos.plane;
    const inverse = fit.warp.projection.inverse;
    const n = fit.layout.samples ?? 4;
    const lakeShare = fit.layout.lake_share ?? 0.3;
    // Land south of this latitude is left out (the world map's Antarctica, which its warp
    // would show along part of the bottom edge only).
    const southLimit = fit.layout.south_limit ?? -90;
    // Land narrower than a pixel (a peninsula, a chain of islands) in the recipe's
    // `thin_land` areas is land from a smaller share of its samples, so that its shape
    // shows instead of breaking up: [{name, area: [west, east, south, north], share}].
    const thin = (fit.layout.thin_land ?? []).map((t) => ({...t, area: [fit.wrap(t.area[0]), fit.wrap(t.area[1]), t.area[2], t.area[3]]}));
    const landNeed = (k) => {
        const lon = fit.wrap(pos.lon[k]);
        const lat = pos.lat[k];
        const t = thin.find(({area: [w, e, s, n]}) => lon >= w && lon <= e && lat >= s && lat <= n);
        return t ? t.share : 0.5;
    };
    const offsets = [];
    for (let j = 0; j < n; j++) for (let i = 0; i < n; i++) offsets.push([(i + 0.5) / n - 0.5, (j + 0.5) / n - 0.5]);
    const cls = new Canvas(width, 200);
    const landShare = new Float32Array(width * 200);
    for (let k = 0; k < width * 200; k++) {
        let land = 0;
        let lake = 0;
        if (pos.valid[k]) {
            const q = 4 * k;
            for (const [dx, dy] of offsets) {
                const ll = inverse(u[k] + jinv[q] * dx + jinv[q + 1] * dy, v[k] + jinv[q + 2] * dx + jinv[q + 3] * dy);
                if (!ll || ll[1] < southLimit || !geo.land.at(ll[0], ll[1])) continue;
                if (geo.lakes.at(ll[0], ll[1])) lake++;
                else land++;
            }
        }
        const N = offsets.length;
        const sea = N - land - lake;
        landShare[k] = land / N;
        cls.px[k] = lake >= lakeShare * N ? LAKE : land > 0 && land >= landNeed(k) * N ? LAND : lake > sea ? LAKE : SEA;
    }
    return {cls, pos, landShare};
}

// Distance from (x, y) to a polyline of pixel points.
function distanceToLine(x, y, line) {
    let best = Infinity;
    for (let i = 1; i < line.length; i++) {
        const [ax, ay] = line[i - 1];
        const [bx, by] = line[i];
        const dx = bx - ax;
        const dy = by - ay;
        const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy || 1)));
        best = Math.min(best, Math.hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

// The pixels of a channel, four-connected, from the first point of a pixel line to its
// last, through pixels that `free` allows, keeping close to the line (cheapest path);
// pixels that `cheap` names cost little wherever they lie, so that the path takes them.
function channel(line, free, cheap = () => false) {
    const [sx, sy] = line[0].map(Math.round);
    const [ex, ey] = line[line.length - 1].map(Math.round);
    const x0 = Math.min(sx, ex) - 8;
    const y0 = Math.min(sy, ey) - 8;
    const w = Math.max(sx, ex) + 8 - x0 + 1;
    const h = Math.max(sy, ey) + 8 - y0 + 1;
    const cost = new Float64Array(w * h).fill(Infinity);
    const from = new Int32Array(w * h).fill(-1);
    const done = new Uint8Array(w * h);
    const step = (x, y) => (cheap(x, y) ? 0.5 : 1 + 2 * distanceToLine(x, y, line) ** 2);
    // An end that falls on a blocked pixel moves to the nearest free one.
    const freeNear = (px, py) => {
        let best = null;
        for (let y = 0; y < h; y++) {
            for (let x = 0; x < w; x++) {
                const d = Math.hypot(x + x0 - px, y + y0 - py);
                if (free(x + x0, y + y0) && (!best || d < best.d)) best = {d, k: y * w + x};
            }
        }
        return best ? best.k : -1;
    };
    const start = freeNear(sx, sy);
    const goal = freeNear(ex, ey);
    if (start < 0 || goal < 0) return [];
    cost[start] = 0;
    for (;;) {
        let k = -1;
        for (let i = 0; i < cost.length; i++) if (!done[i] && cost[i] < Infinity && (k < 0 || cost[i] < cost[k])) k = i;
        if (k < 0) return [];
        if (k === goal) break;
        done[k] = 1;
        const kx = k % w;
        const ky = Math.floor(k / w);
        for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
            const nx = kx + dx;
            const ny = ky + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !free(nx + x0, ny + y0)) continue;
            const n = ny * w + nx;
            const c = cost[k] + step(nx + x0, ny + y0);
            if (c < cost[n]) {
                cost[n] = c;
                from[n] = k;
            }
        }
    }
    const out = [];
    for (let k = goal; k >= 0; k = from[k]) out.push([(k % w) + x0, Math.floor(k / w) + y0]);
    return out;
}

// Whether the locator's disc at (x, y) shows one colour: every pixel it touches has the
// class `want`.
export function discClear(cls, x, y, want = LAND) {
    return markerFootprint(x, y).every(([px, py]) => cls.inside(px, py) && cls.get(px, py) === want);
}

// Draws the picture; returns the canvas of colour values, the surface classes, the
// positions of the pixels and the land it had to add (pixel count per row id).
export function renderPicture(fit, geo, recipe) {
    const layout = fit.layout;
    const colours = layout.colours;
    const {cls, pos, landShare} = classify(fit, geo);
    const natural = new Uint8Array(cls.px);
    const width = layout.width;

    // The locator's marker (continent pictures only): its pixels are kept free of borders
    // and rivers. Only a place listed in the recipe's painted_discs (with its reason), or
    // one that the fit could not bring onto land, gets its disc painted as land; every
    // other place is fitted so that its disc lies on land of the real coast.
    const clearPatch = new Set();
    const lakePatch = new Set();
    const painted = (p) => Boolean((layout.painted_discs ?? {})[p.id] || fit.painted?.has(p.id));
    if (layout.mode === 1) {
        const landDiscs = new Set();
        for (const p of fit.points) {
            if (p.kind === 'row' && standsOnLand(p)) for (const [x, y] of markerFootprint(p.x, p.y)) landDiscs.add(y * width + x);
        }
        for (const p of fit.points) {
            if (p.kind !== 'row') continue;
            if (p.surface === 'lake') for (const [x, y] of lakeFootprint(p.x, p.y, landDiscs, width)) lakePatch.add(y * width + x);
            else if (standsOnLand(p)) {
                for (const [x, y] of markerFootprint(p.x, p.y)) clearPatch.add(y * width + x);
                if (!painted(p)) continue;
                for (let dy = -2; dy <= 2; dy++) {
                    for (let dx = -2; dx <= 2; dx++) {
                        if (Math.abs(dx) + Math.abs(dy) >= 4 || !cls.inside(p.x + dx, p.y + dy)) continue;
                        cls.set(p.x + dx, p.y + dy, LAND);
                    }
                }
            }
        }
        for (const k of lakePatch) if (k >= 0 && k < cls.px.length) cls.px[k] = LAKE;
    }
    // Straits narrower than a pixel are cut open along their course, so that the seas
    // they join stay joined; the cut goes round the marker outlines of nearby places.
    // The channel keeps the sea's colour (no coast line along it), so that it shows open.
    const channelPatch = new Set();
    for (const name of layout.straits ?? []) {
        const course = recipe.straits[name].map(([lat, lon]) => [lon, lat]);
        for (const pl of projectLine(fit, course, 0.02)) {
            for (const [x, y] of channel(pl, (x, y) => cls.inside(x, y) && !clearPatch.has(y * width + x))) {
                cls.set(x, y, SEA);
                channelPatch.add(y * width + x);
            }
        }
    }
    // Land that the geography does not give, per place whose disc was painted.
    const addedLand = new Map();
    for (const p of fit.points) {
        if (p.kind !== 'row' || !painted(p)) continue;
        for (let dy = -2; dy <= 2; dy++) {
            for (let dx = -2; dx <= 2; dx++) {
                const k = (p.y + dy) * width + p.x + dx;
                if (cls.inside(p.x + dx, p.y + dy) && cls.px[k] === LAND && natural[k] !== LAND && !addedLand.has(k)) addedLand.set(k, p.id);
            }
        }
    }
    let addedTotal = 0;
    for (let k = 0; k < cls.px.length; k++) if (cls.px[k] === LAND && natural[k] !== LAND) addedTotal++;
    const out = new Canvas(width, 200);
    for (let k = 0; k < out.px.length; k++) {
        out.px[k] = cls.px[k] === LAND ? colours.land : cls.px[k] === LAKE ? colours.lake : colours.sea;
    }
    // Coast: the sea pixels that touch land.
    if (colours.coast !== undefined) {
        for (let y = 0; y < 200; y++) {
            for (let x = 0; x < width; x++) {
                if (cls.get(x, y) !== SEA || channelPatch.has(y * width + x)) continue;
                const touches = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => cls.inside(x + dx, y + dy) && cls.get(x + dx, y + dy) === LAND);
                if (touches) out.set(x, y, colours.coast);
            }
        }
    }
    const onLand = (colour) => (x, y) => {
        if (!cls.inside(x, y) || cls.get(x, y) !== LAND) return;
        if (clearPatch.has(y * width + x)) return;
        out.set(x, y, colour);
    };
    if (layout.borders) {
        const plot = onLand(colours.border);
        for (const line of geo.borders) {
            if (!inArea(line, layout.area)) continue;
            for (const pl of projectLine(fit, line)) for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], plot);
        }
    }
    // Lake outlines: the land pixels that touch a lake take the coast's colour, so that
    // lakes a pixel or two apart (the Great Lakes) read as lakes of their own.
    if (layout.lake_outlines) {
        const plot = onLand(colours.coast);
        for (let y = 0; y < 200; y++) {
            for (let x = 0; x < width; x++) {
                const touches = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => cls.inside(x + dx, y + dy) && cls.get(x + dx, y + dy) === LAKE);
                if (touches) plot(x, y);
            }
        }
    }
    const plotShore = onLand(colours.lake);
    for (const line of layout.lake_shores === false ? [] : geo.shores) {
        if (!inArea(line, layout.area)) continue;
        for (const pl of projectLine(fit, line)) for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], plotShore);
    }
    const plotRiver = onLand(colours.river);
    for (const name of layout.rivers ?? []) {
        for (const line of geo.rivers.get(name)) {
            for (const pl of projectLine(fit, line)) for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], plotRiver);
        }
    }
    // A river the recipe names as joined is one line from its mouth to its source: the
    // pieces the shorelines give are linked along its course, through land and round the
    // locators' circles.
    for (const name of layout.joined_rivers ?? []) {
        const course = recipe.rivers[name].course.map(([lat, lon]) => [lon, lat]);
        const free = (x, y) => cls.inside(x, y) && cls.get(x, y) !== SEA && !clearPatch.has(y * width + x);
        const drawn = (x, y) => cls.get(x, y) === LAND && out.get(x, y) === colours.river;
        for (const pl of projectLine(fit, course, 0.05)) {
            for (const [x, y] of channel(pl, free, drawn)) if (cls.get(x, y) === LAND) out.set(x, y, colours.river);
        }
    }
    // The corner that the place search's target takes its inside from stays background.
    for (const [x0, y0, x1, y1] of layout.clear ?? []) {
        for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) out.set(x, y, 0);
    }
    return {canvas: out, cls, pos, landShare, addedLand, addedTotal};
}
