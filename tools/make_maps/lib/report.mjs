// The map report: for every catalogue row and relief marker of a picture, how far its
// table point lies from its real place (pixels and kilometres), whether it is inside (a
// row: within its tolerance; a marker: its feature inside or touching the numbered box),
// and the state of 1987 found under the table point beside the state of the real place;
// per picture the land added and the largest jump between neighbouring pixels.
import * as topojson from 'topojson-client';
import {atlas, countryGrid} from './geo.mjs';
import {distanceKm, largestJump} from './warp.mjs';
import {LAND, SEA} from './render.mjs';
import {markerBox, standsOnLand, targetAt, targetHolds} from './sources.mjs';

function ringContains(ring, lon, lat) {
    let inside = false;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        const [xi, yi] = ring[i];
        const [xj, yj] = ring[j];
        if (yi > lat !== yj > lat && lon < ((xj - xi) * (lat - yi)) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Whether a ray from (lon, lat) to the west crosses the line an odd number of times; the
// line's ends are carried on far beyond the state it splits, so that no point of the
// state slips round them.
function westOfLine(points, lon, lat) {
    const p = points.map(([x, y]) => [x, y]);
    const extend = (a, b) => [b[0] + 50 * (b[0] - a[0]), b[1] + 50 * (b[1] - a[1])];
    p.unshift(extend(p[1], p[0]));
    p.push(extend(p[p.length - 2], p[p.length - 1]));
    let crossings = 0;
    for (let i = 1; i < p.length; i++) {
        const [x0, y0] = p[i - 1];
        const [x1, y1] = p[i];
        if (y0 > lat === y1 > lat) continue;
        if (x0 + ((lat - y0) * (x1 - x0)) / (y1 - y0) < lon) crossings++;
    }
    return crossings % 2 === 0;
}

// The states of 1987 as a lookup of longitude/latitude: today's countries merged as the
// border file says, Germany and Yemen split along its lines (the first side named is the
// one west of the line), West Berlin inside its ring. then: the border file as readBorders
// gives it.
export function states1987(then) {
    const topo = atlas('countries-50m.json');
    const features = topojson.feature(topo, topo.objects.countries).features.map((f) => {
        const g = f.geometry;
        const polys = !g ? [] : g.type === 'Polygon' ? [g.coordinates] : g.coordinates;
        const rings = polys.flat();
        const xs = rings.flat().map((q) => q[0]);
        const ys = rings.flat().map((q) => q[1]);
        return {name: f.properties.name, rings, box: [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]};
    });
    const splits = new Map(then.lines.filter((l) => l.split).map((l) => [l.split, l]));
    const enclaves = then.lines.filter((l) => l.ring);
    // The state of 1987 at a place of one of today's countries.
    const resolve = (name, lon, lat) => {
        const split = splits.get(name);
        let state = split ? split.sides[westOfLine(split.points, lon, lat) ? 0 : 1] : then.stateOf.get(name) ?? name;
        for (const r of enclaves) if (state === r.within && ringContains(r.points, lon, lat)) state = r.inside;
        return state;
    };
    const exact = (lon, lat) => {
        lon = ((((lon + 180) % 360) + 360) % 360) - 180;
        for (const f of features) {
            const [w, e, s, n] = f.box;
            if (lon < w || lon > e || lat < s || lat > n) continue;
            if (!f.rings.reduce((inside, ring) => inside !== ringContains(ring, lon, lat), false)) continue;
            return resolve(f.name, lon, lat);
        }
        return null;
    };
    // The same from a grid of today's countries (0.05 degrees, a cell's centre decides):
    // fast enough for every pixel of a picture, exact to a few kilometres; no state at sea.
    let countries = null;
    const quick = (lon, lat) => {
        countries ??= countryGrid(0.05);
        const id = countries.grid.at(lon, lat);
        if (!id) return null;
        lon = ((((lon + 180) % 360) + 360) % 360) - 180;
        return resolve(countries.names[id - 1], lon, lat);
    };
    // A point on a coast may fall just outside its country's outline: the nearest state
    // within 25 km is taken then.
    const stateAt = (lon, lat) => {
        const hit = exact(lon, lat);
        if (hit) return hit;
        for (const km of [5, 10, 25]) {
            for (let a = 0; a < 16; a++) {
                const dlat = (km / 111.2) * Math.sin((a * Math.PI) / 8);
                const dlon = ((km / 111.2) * Math.cos((a * Math.PI) / 8)) / Math.cos((lat * Math.PI) / 180);
                const near = exact(lon + dlon, lat + dlat);
                if (near) return near;
            }
        }
        return null;
    };
    stateAt.quick = quick;
    return stateAt;
}

// The state of 1987 under every land pixel of a picture (null elsewhere), from the quick
// lookup; kept with the drawing.
export function pixelStates(drawn, stateAt) {
    if (drawn.states) return drawn.states;
    const {pos, cls} = drawn;
    const states = new Array(cls.px.length).fill(null);
    for (let k = 0; k < states.length; k++) if (pos.valid[k] && cls.px[k] === LAND) states[k] = stateAt.quick(pos.lon[k], pos.lat[k]);
    drawn.states = states;
    return states;
}

// Whether a marker's feature lies inside or touches its box: the real place's pixel for a
// summit, a desert, a river point or a trench; for an island or a lake the whole piece of
// land or water drawn under the real place.
function featureTouches(cls, marker, x, y) {
    const box = markerBox(marker);
    const inBox = (px, py) => px >= box.x0 - 1 && px <= box.x1 + 1 && py >= box.y0 - 1 && py <= box.y1 + 1;
    const px = Math.round(x - 0.5);
    const py = Math.round(y - 0.5);
    if (inBox(px, py)) return true;
    const area = marker.chart === 3 ? LAND : marker.chart === 4 ? 'water' : null;
    if (area === null || !cls.inside(px, py)) return false;
    const want = (k) => (area === LAND ? cls.px[k] === LAND : cls.px[k] !== LAND);
    const start = py * cls.width + px;
    if (!want(start)) return false;
    // The open sea is no lake: a lake's piece of water stops at 4000 pixels.
    const seen = new Set([start]);
    const stack = [start];
    while (stack.length && seen.size < 20000) {
        const k = stack.pop();
        const kx = k % cls.width;
        const ky = Math.floor(k / cls.width);
        if (inBox(kx, ky)) return area === LAND || seen.size < 4000;
        for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
            const nx = kx + dx;
            const ny = ky + dy;
            const n = ny * cls.width + nx;
            if (!cls.inside(nx, ny) || seen.has(n) || !want(n)) continue;
            if (area !== LAND && cls.px[n] === SEA && cls.px[start] !== SEA) continue;
            seen.add(n);
            stack.push(n);
        }
    }
    return false;
}

// The report of one picture: {lines, summary}.
export function pictureReport(inputs, fit, drawn, stateAt) {
    const width = fit.layout.width;
    const world = fit.layout.mode === 2;
    const {pos, cls} = drawn;
    const markers = new Map(inputs.markers.map((m) => [m.id, m]));
    const jump = largestJump(pos, width, 200);
    const rows = [];
    let near = 0;
    let reach = 0;
    let rowCount = 0;
    let rightState = 0;
    let onFeature = 0;
    let landPlaces = 0;
    let onLand = 0;
    const wrong = [];
    const listedState = [];
    const otherState = fit.layout.other_state ?? {};
    const offFeature = [];
    const onWater = [];
    for (const p of fit.points) {
        const real = inputs.places.get(p.id);
        // The table point's pixel, and the place of the globe the picture shows there.
        const tx = Math.round(p.x - (p.kind === 'marker' ? 0.5 : 0));
        const ty = Math.round(p.y - (p.kind === 'marker' ? 0.5 : 0));
        const k = ty * width + tx;
        const valid = cls.inside(tx, ty) && pos.valid[k];
        const km = valid ? distanceKm(pos.lon[k], pos.lat[k], real.lon, real.lat) : NaN;
        let inside;
        let stateText = '';
        if (p.kind === 'marker') {
            inside = featureTouches(cls, markers.get(p.id), p.mappedX + 0.5, p.mappedY + 0.5);
            if (inside) onFeature++;
            else offFeature.push(p.id);
        } else {
            rowCount++;
            inside = p.box ? targetHolds(targetAt(p.mappedX, p.mappedY), p.x, p.y) : p.error <= p.tolerance;
            if (p.error <= 3) near++;
            // The place search's target put on the drawn place lists the row.
            if (world && targetHolds(targetAt(p.mappedX, p.mappedY), p.x, p.y)) reach++;
            const there = valid ? stateAt(pos.lon[k], pos.lat[k]) : null;
            const own = stateAt(real.lon, real.lat);
            // A place at sea is in its state when its point is at sea too.
            const same = valid && there === own;
            if (same) rightState++;
            else if (otherState[p.id]) listedState.push(p.id);
            else wrong.push(p.id);
            stateText = `${there ?? 'sea'}${same ? '' : ` (real place: ${own ?? 'sea'})${otherState[p.id] ? ' [listed]' : ''}`}`;
            if (world && standsOnLand(real)) {
                landPlaces++;
                const land = cls.inside(tx, ty) && cls.get(tx, ty) === LAND;
                if (land) onLand++;
                else {
                    stateText += ', on water';
                    onWater.push(p.id);
                }
            }
        }
        rows.push({p, km, inside, stateText});
    }
    const lines = [];
    const head = `${fit.file}: largest jump between neighbouring pixels ${jump.km.toFixed(0)} km at (${jump.x}, ${jump.y}); land added ${drawn.addedTotal} px; border pixels taken by circles ${drawn.borderCut.size}`;
    lines.push(head);
    for (const {p, km, inside, stateText} of rows) {
        const where = p.kind === 'marker' ? (inside ? 'on feature' : 'off feature') : inside ? 'inside' : 'OUTSIDE';
        lines.push(`  ${p.id.padEnd(6)} ${p.name.padEnd(24)} ${p.error.toFixed(1).padStart(5)} px ${Number.isNaN(km) ? '    -' : km.toFixed(0).padStart(5)} km  ${where.padEnd(11)} ${stateText}${p.elsewhere ? '  [elsewhere]' : ''}`);
    }
    const summary = {file: fit.file, borderCut: drawn.borderCut.size, rows: rowCount, near, reach, rightState, listedState, wrong, markers: rows.filter((r) => r.p.kind === 'marker').length, onFeature, offFeature, landPlaces, onLand, onWater, added: drawn.addedTotal, jump: jump.km};
    return {lines, summary};
}

export function summaryLine(s) {
    const parts = [`${s.file}:`];
    if (s.markers) parts.push(`rows within 3 px ${s.near} of ${s.rows}; within the target's reach ${s.reach}; land places on land ${s.onLand} of ${s.landPlaces}; relief markers on their feature ${s.onFeature} of ${s.markers};`);
    const listed = s.listedState.length ? `, listed in another ${s.listedState.length} (${s.listedState.join(' ')})` : '';
    parts.push(`rows in the state of their real place ${s.rightState} of ${s.rows}${listed}${s.wrong.length ? ` (not: ${s.wrong.join(' ')})` : ''};`);
    parts.push(`land added ${s.added} px; border pixels taken by circles ${s.borderCut}; largest jump ${s.jump.toFixed(0)} km`);
    return parts.join(' ');
}
