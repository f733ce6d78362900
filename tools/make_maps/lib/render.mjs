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
    // Per lake, its samples in each pixel.
    const lakeSamples = new Map();
    const N = offsets.length;
    for (let k = 0; k < width * 200; k++) {
        let land = 0;
        let lake = 0;
        if (pos.valid[k]) {
            const q = 4 * k;
            for (const [dx, dy] of offsets) {
                const ll = inverse(u[k] + jinv[q] * dx + jinv[q + 1] * dy, v[k] + jinv[q + 2] * dx + jinv[q + 3] * dy);
                if (!ll || ll[1] < southLimit || !geo.land.at(ll[0], ll[1])) continue;
                const id = geo.lakes.at(ll[0], ll[1]);
                if (id) {
                    lake++;
                    if (!lakeSamples.has(id)) lakeSamples.set(id, new Map());
                    const m = lakeSamples.get(id);
                    m.set(k, (m.get(k) ?? 0) + 1);
                } else land++;
            }
        }
        const sea = N - land - lake;
        landShare[k] = land / N;
        cls.px[k] = lake >= lakeShare * N ? LAKE : land > 0 && land >= landNeed(k) * N ? LAND : lake > sea ? LAKE : SEA;
    }
    // A lake of half a pixel or more that no pixel shows takes the pixel it fills most (from
    // 0.4 of a pixel's samples, as the samples see a lake's area only to a sixteenth).
    for (const m of lakeSamples.values()) {
        let total = 0;
        let best = -1;
        for (const [k, count] of m) {
            total += count;
            if (cls.px[k] === LAKE) best = -2;
            if (best !== -2 && (best < 0 || count > m.get(best))) best = k;
        }
        if (best >= 0 && total >= 0.4 * N) cls.px[best] = LAKE;
    }
    return {cls, pos, landShare};
}

// The pixels of a projected line, in order, each once.
function pixelPath(pl) {
    const path = [];
    const push = (x, y) => {
        const last = path[path.length - 1];
        if (!last || last[0] !== x || last[1] !== y) path.push([x, y]);
    };
    for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], push);
    return path;
}

// A border path whose end stops short of the drawn coast (the land data's coast and the
// picture's pixels differ by a pixel or more where an estuary is narrower than a pixel) is
// carried on to the nearest water within 6 pixels, so that no land joins the states round its end. A pond of a few pixels inside the
// land is no coast.
function toCoast(path, cls) {
    if (!path.length) return path;
    const water = (x, y) => {
        if (!cls.inside(x, y) || cls.get(x, y) === LAND) return false;
        const seen = new Set([y * cls.width + x]);
        const stack = [[x, y]];
        while (stack.length && seen.size < 12) {
            const [px, py] = stack.pop();
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
                const k = (py + dy) * cls.width + px + dx;
                if (!cls.inside(px + dx, py + dy) || seen.has(k) || cls.px[k] === LAND) continue;
                seen.add(k);
                stack.push([px + dx, py + dy]);
            }
        }
        return seen.size >= 12;
    };
    const reach = ([x, y]) => {
        if (!cls.inside(x, y) || cls.get(x, y) !== LAND) return [];
        if ([[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => water(x + dx, y + dy))) return [];
        let best = null;
        for (let dy = -6; dy <= 6; dy++) {
            for (let dx = -6; dx <= 6; dx++) {
                const d = Math.hypot(dx, dy);
                if (d <= 6 && water(x + dx, y + dy) && (!best || d < best.d)) best = {d, x: x + dx, y: y + dy};
            }
        }
        if (!best) return [];
        const out = [];
        drawSegment(x, y, best.x, best.y, (px, py) => out.push([px, py]));
        return out.slice(1, -1);
    };
    return [...reach(path[0]).reverse(), ...path, ...reach(path[path.length - 1])];
}

// The squares that borders go round: for every place the recipe lists under
// border_round, the 5 x 5 square round its table point; squares that overlap or touch are
// merged into one rectangle. Each keeps the states of its places' real places, by which
// the side of the way round is chosen.
export function roundSquares(fit, layout, geo, pos) {
    const listed = layout.border_round ?? {};
    const width = layout.width;
    const stateOf = (x, y) => {
        const k = y * width + x;
        return x >= 0 && y >= 0 && x < width && y < 200 && pos.valid[k] ? geo.stateAt.quick(pos.lon[k], pos.lat[k]) : null;
    };
    let rects = fit.points.filter((p) => p.kind === 'row' && listed[p.id]).map((p) => ({x0: p.x - 2, x1: p.x + 2, y0: p.y - 2, y1: p.y + 2, own: new Set([geo.stateAt(p.lon, p.lat)])}));
    for (let merged = true; merged;) {
        merged = false;
        for (let i = 0; i < rects.length && !merged; i++) {
            for (let j = i + 1; j < rects.length && !merged; j++) {
                const a = rects[i];
                const b = rects[j];
                if (a.x0 > b.x1 + 1 || b.x0 > a.x1 + 1 || a.y0 > b.y1 + 1 || b.y0 > a.y1 + 1) continue;
                rects[i] = {x0: Math.min(a.x0, b.x0), x1: Math.max(a.x1, b.x1), y0: Math.min(a.y0, b.y0), y1: Math.max(a.y1, b.y1), own: new Set([...a.own, ...b.own])};
                rects = rects.filter((_, n) => n !== j);
                merged = true;
            }
        }
    }
    return rects.map((r) => ({...r, stateOf}));
}

// The ring of pixels just outside a rectangle, in order round it.
function rectRing({x0, x1, y0, y1}) {
    const ring = [];
    for (let x = x0 - 1; x < x1 + 1; x++) ring.push([x, y0 - 1]);
    for (let y = y0 - 1; y < y1 + 1; y++) ring.push([x1 + 1, y]);
    for (let x = x1 + 1; x > x0 - 1; x--) ring.push([x, y1 + 1]);
    for (let y = y1 + 1; y > y0 - 1; y--) ring.push([x0 - 1, y]);
    return ring;
}

// A pixel path with every run through a listed rectangle replaced by the way round the
// rectangle's outer ring, between the pixels where the run enters and leaves it: of the
// two ways, the one that runs more through other states than its places' own (the shorter
// if they are even).
function goRound(path, rects) {
    let out = path;
    for (const sq of rects) {
        const within = ([x, y]) => x >= sq.x0 && x <= sq.x1 && y >= sq.y0 && y <= sq.y1;
        if (!out.some(within)) continue;
        const ring = rectRing(sq);
        const n = ring.length;
        const at = ([x, y]) => ring.findIndex(([rx, ry]) => rx === x && ry === y);
        const foreign = (way) => way.filter(([x, y]) => {
            const s = sq.stateOf(x, y);
            return s !== null && !sq.own.has(s);
        }).length;
        const next = [];
        for (let i = 0; i < out.length; i++) {
            if (!within(out[i])) {
                next.push(out[i]);
                continue;
            }
            let j = i;
            while (j < out.length && within(out[j])) j++;
            const a = out[i - 1];
            const b = out[j];
            i = j - 1;
            const ia = a ? at(a) : -1;
            const ib = b ? at(b) : -1;
            if (ia < 0 || ib < 0) continue;
            const forward = [];
            for (let k = ia; k !== ib; k = (k + 1) % n) forward.push(ring[k]);
            forward.push(ring[ib]);
            const backward = [];
            for (let k = ia; k !== ib; k = (k + n - 1) % n) backward.push(ring[k]);
            backward.push(ring[ib]);
            const ff = foreign(forward);
            const fb = foreign(backward);
            const way = ff > fb || (ff === fb && forward.length <= backward.length) ? forward : backward;
            next.pop();
            next.push(...way.slice(0, -1));
        }
        out = next;
    }
    return out;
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
    // An end that falls on a blocked pixel moves to the nearest free one; the start to the
    // nearest free one from which the goal can be reached.
    const freeNear = (px, py, allowed = () => true) => {
        let best = null;
        for (let y = 0; y < h; y++) {
            for (let x = 0; x < w; x++) {
                const d = Math.hypot(x + x0 - px, y + y0 - py);
                if (free(x + x0, y + y0) && allowed(y * w + x) && (!best || d < best.d)) best = {d, k: y * w + x};
            }
        }
        return best ? best.k : -1;
    };
    const goal = freeNear(ex, ey);
    const reached = new Uint8Array(w * h);
    if (goal >= 0) {
        reached[goal] = 1;
        const todo = [goal];
        while (todo.length) {
            const k = todo.pop();
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
                const nx = (k % w) + dx;
                const ny = Math.floor(k / w) + dy;
                const n = ny * w + nx;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || reached[n] || !free(nx + x0, ny + y0)) continue;
                reached[n] = 1;
                todo.push(n);
            }
        }
    }
    const start = freeNear(sx, sy, (k) => reached[k]);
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

// The steps of a drawing share one context: the fit and its layout, the surface classes
// (which the first steps change), the positions of the pixels, the canvas of colour values
// and the patches that the later steps keep clear.

// The locator's marker (continent pictures only): its pixels are kept free of borders and
// rivers (clearPatch). Only a place listed in the recipe's painted_discs (with its reason),
// or one that the fit could not bring onto land, gets its disc painted as land; every other
// place is fitted so that its disc lies on land of the real coast. A lake row's circle and
// what it encloses are drawn as lake.
function markLocatorDiscs(pic) {
    const {fit, layout, cls, width} = pic;
    pic.clearPatch = new Set();
    if (layout.mode !== 1) return;
    const lakePatch = new Set();
    const landDiscs = new Set();
    for (const p of fit.points) {
        if (p.kind === 'row' && standsOnLand(p)) for (const [x, y] of markerFootprint(p.x, p.y)) landDiscs.add(y * width + x);
    }
    for (const p of fit.points) {
        if (p.kind !== 'row') continue;
        if (p.surface === 'lake') for (const [x, y] of lakeFootprint(p.x, p.y, landDiscs, width)) lakePatch.add(y * width + x);
        else if (standsOnLand(p)) {
            for (const [x, y] of markerFootprint(p.x, p.y)) pic.clearPatch.add(y * width + x);
            if (!pic.painted(p)) continue;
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

// Straits narrower than a pixel are cut open along their course, so that the seas they
// join stay joined; the cut goes round the marker outlines of nearby places. The channel
// keeps the sea's colour (no coast line along it), so that it shows open.
function cutStraits(pic, recipe) {
    const {fit, layout, cls, width, clearPatch} = pic;
    pic.channelPatch = new Set();
    for (const name of layout.straits ?? []) {
        const course = recipe.straits[name].map(([lat, lon]) => [lon, lat]);
        for (const pl of projectLine(fit, course, 0.02)) {
            for (const [x, y] of channel(pl, (x, y) => cls.inside(x, y) && !clearPatch.has(y * width + x))) {
                cls.set(x, y, SEA);
                pic.channelPatch.add(y * width + x);
            }
        }
    }
}

// Land that the geography does not give: per place whose disc was painted (addedLand,
// pixel to row id), and in all.
function countAddedLand(pic, natural) {
    const {fit, cls, width} = pic;
    pic.addedLand = new Map();
    for (const p of fit.points) {
        if (p.kind !== 'row' || !pic.painted(p)) continue;
        for (let dy = -2; dy <= 2; dy++) {
            for (let dx = -2; dx <= 2; dx++) {
                const k = (p.y + dy) * width + p.x + dx;
                if (cls.inside(p.x + dx, p.y + dy) && cls.px[k] === LAND && natural[k] !== LAND && !pic.addedLand.has(k)) pic.addedLand.set(k, p.id);
            }
        }
    }
    pic.addedTotal = 0;
    for (let k = 0; k < cls.px.length; k++) if (cls.px[k] === LAND && natural[k] !== LAND) pic.addedTotal++;
}

// The colours of land, lake and sea; then the coast: the sea pixels that touch land.
function paintSurfaces(pic) {
    const {cls, colours, width, out} = pic;
    for (let k = 0; k < out.px.length; k++) {
        out.px[k] = cls.px[k] === LAND ? colours.land : cls.px[k] === LAKE ? colours.lake : colours.sea;
    }
    if (colours.coast === undefined) return;
    for (let y = 0; y < 200; y++) {
        for (let x = 0; x < width; x++) {
            if (cls.get(x, y) !== SEA || pic.channelPatch.has(y * width + x)) continue;
            const touches = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => cls.inside(x + dx, y + dy) && cls.get(x + dx, y + dy) === LAND);
            if (touches) out.set(x, y, colours.coast);
        }
    }
}

// A plotter of one colour on land pixels outside the locators' circles.
function onLand(pic, colour) {
    const {cls, width, clearPatch, out} = pic;
    return (x, y) => {
        if (!cls.inside(x, y) || cls.get(x, y) !== LAND) return;
        if (clearPatch.has(y * width + x)) return;
        out.set(x, y, colour);
    };
}

// Borders: each line as a path of pixels. Where a path runs through the square of a place
// listed in the recipe's border_round, it goes round the square instead, on the side away
// from the place's own state, so that the border stays whole and the place's circle clear.
// Every pixel a border would take from another place's circle is counted (borderCut), and
// every pixel the lines cover on land, circles or not (borderMask).
function drawBorders(pic, geo) {
    const {fit, layout, cls, width, pos, clearPatch} = pic;
    pic.borderMask = new Uint8Array(width * 200);
    pic.borderCut = new Set();
    if (!layout.borders) return;
    const round = roundSquares(fit, layout, geo, pos);
    const plot = onLand(pic, layout.colours.border);
    for (const line of geo.borders) {
        if (!inArea(line, layout.area)) continue;
        for (const pl of projectLine(fit, line)) {
            const path = pixelPath(pl);
            // A state no bigger than a pixel or two (the Vatican) is not outlined.
            const xs = path.map((q) => q[0]);
            const ys = path.map((q) => q[1]);
            const closed = Math.hypot(pl[0][0] - pl[pl.length - 1][0], pl[0][1] - pl[pl.length - 1][1]) < 0.5;
            if (closed && Math.max(...xs) - Math.min(...xs) <= 1 && Math.max(...ys) - Math.min(...ys) <= 1) continue;
            for (const [x, y] of goRound(toCoast(path, cls), round)) {
                if (!cls.inside(x, y) || cls.get(x, y) !== LAND) continue;
                const k = y * width + x;
                pic.borderMask[k] = 1;
                if (clearPatch.has(k)) pic.borderCut.add(k);
                else plot(x, y);
            }
        }
    }
}

// Lake outlines: the land pixels that touch a lake take the coast's colour, so that lakes a
// pixel or two apart (the Great Lakes) read as lakes of their own; and the database's lake
// shores drawn in the lake's colour where the recipe asks for them.
function drawLakeEdges(pic, geo) {
    const {fit, layout, cls, width} = pic;
    if (layout.lake_outlines) {
        const plot = onLand(pic, layout.colours.coast);
        for (let y = 0; y < 200; y++) {
            for (let x = 0; x < width; x++) {
                const touches = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => cls.inside(x + dx, y + dy) && cls.get(x + dx, y + dy) === LAKE);
                if (touches) plot(x, y);
            }
        }
    }
    const plotShore = onLand(pic, layout.colours.lake);
    for (const line of layout.lake_shores === false ? [] : geo.shores) {
        if (!inArea(line, layout.area)) continue;
        for (const pl of projectLine(fit, line)) for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], plotShore);
    }
}

// The recipe's rivers as lines on land; a river crossing a border leaves the border whole.
// With river_dots (the world map, where a river's colour is the sea's) a river takes only
// the pixels of one colour of a chessboard, so that no two of its pixels touch side by side
// and it reads as a dotted river, not as a channel of sea.
function drawRivers(pic, geo) {
    const {fit, layout, width} = pic;
    const plotOnLand = onLand(pic, layout.colours.river);
    const plotRiver = (x, y) => {
        if (!pic.borderMask[y * width + x]) plotOnLand(x, y);
    };
    const plotLine = layout.river_dots ? (x, y) => ((x + y) % 2 === 0 ? plotRiver(x, y) : undefined) : plotRiver;
    for (const name of layout.rivers ?? []) {
        for (const line of geo.rivers.get(name)) {
            for (const pl of projectLine(fit, line)) for (let i = 1; i < pl.length; i++) drawSegment(...pl[i - 1], ...pl[i], plotLine);
        }
    }
}

// A river the recipe names as joined is one line from its mouth to its source: the pieces
// the shorelines give are linked along its course, through land and round the locators'
// circles.
function joinRivers(pic, recipe) {
    const {fit, layout, cls, width, clearPatch, out} = pic;
    const river = layout.colours.river;
    for (const name of layout.joined_rivers ?? []) {
        const course = recipe.rivers[name].course.map(([lat, lon]) => [lon, lat]);
        const free = (x, y) => cls.inside(x, y) && cls.get(x, y) !== SEA && !clearPatch.has(y * width + x);
        const drawn = (x, y) => cls.get(x, y) === LAND && out.get(x, y) === river;
        for (const pl of projectLine(fit, course, 0.05)) {
            for (const [x, y] of channel(pl, free, drawn)) if (cls.get(x, y) === LAND && !pic.borderMask[y * width + x]) out.set(x, y, river);
        }
    }
}

// The corner that the place search's target takes its inside from stays background.
function clearCorners(pic) {
    for (const [x0, y0, x1, y1] of pic.layout.clear ?? []) {
        for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) pic.out.set(x, y, 0);
    }
}

// Draws the picture; returns the canvas of colour values, the surface classes, the
// positions of the pixels, the land it had to add (pixel count per row id), the pixels the
// borders cover and those the locators' circles took from them, and the circles' pixels.
export function renderPicture(fit, geo, recipe) {
    const layout = fit.layout;
    const {cls, pos, landShare} = classify(fit, geo);
    const natural = new Uint8Array(cls.px);
    const pic = {
        fit, layout, colours: layout.colours, width: layout.width, cls, pos, out: new Canvas(layout.width, 200),
        painted: (p) => Boolean((layout.painted_discs ?? {})[p.id] || fit.painted?.has(p.id)),
    };
    markLocatorDiscs(pic);
    cutStraits(pic, recipe);
    countAddedLand(pic, natural);
    paintSurfaces(pic);
    drawBorders(pic, geo);
    drawLakeEdges(pic, geo);
    drawRivers(pic, geo);
    joinRivers(pic, recipe);
    clearCorners(pic);
    const {out, addedLand, addedTotal, borderMask, borderCut, clearPatch} = pic;
    return {canvas: out, cls, pos, landShare, addedLand, addedTotal, borderMask, borderCut, clearPatch};
}
