// One picture from its recipe: the fit; then every table point of a place on land whose
// locator disc would show water gets an anchor: the map is looked at around the point for
// the nearest pixel whose disc lies wholly on land (within the recipe's anchor_reach, in
// pixels), and the spot of the globe under that pixel is held tightly under the point, so
// that the warp moves that patch of real land beneath the disc. An anchor that folds the
// warp or pushes a place beyond its tolerance is refused. The world map, which has no
// locator, does the same for the pixel of each place on land, taking its spot from a pixel
// mostly on land (the recipe's anchor_land_share). Then the picture is drawn.
import {fitPicture, foldCheck} from './fit.mjs';
import {renderPicture, discClear, markerFootprint, LAND} from './render.mjs';
import {jacobian} from './warp.mjs';
import {standsOnLand} from './sources.mjs';

// Places whose disc must lie on land: catalogue rows standing on land, a coast or a river,
// on the continent pictures, unless the recipe lists them under painted_discs (their disc
// is painted as land, for the reason given there).
export function needsLandDisc(fit, p) {
    return fit.layout.mode === 1 && p.kind === 'row' && standsOnLand(p) && !(fit.layout.painted_discs ?? {})[p.id];
}

// Places that must stand on land: those with a disc on a continent picture; on the world
// map (which has no locator) the same rows, each on a land pixel, when the recipe asks for
// anchors there.
function needsLand(fit, p) {
    if (fit.layout.mode === 1) return needsLandDisc(fit, p);
    return (fit.layout.fit.anchor_rounds ?? 0) > 0 && p.kind === 'row' && standsOnLand(p);
}

// Whether the land under a place is enough: its whole disc on a continent picture, its
// pixel on the world map.
function spotClear(fit, drawn, x, y) {
    const {cls} = drawn;
    if (fit.layout.mode === 1) return discClear(cls, x, y, LAND) && !markerFootprint(x, y).some(([px, py]) => drawn.borderMask[py * cls.width + px]);
    return cls.inside(x, y) && cls.get(x, y) === LAND;
}

// The table points that need a disc on land, each with the rows that share it.
function discGroups(fit) {
    const groups = new Map();
    for (const p of fit.points) {
        if (!needsLand(fit, p)) continue;
        const key = `${p.x},${p.y}`;
        if (!groups.has(key)) groups.set(key, {key, x: p.x, y: p.y, members: []});
        groups.get(key).members.push(p);
    }
    return [...groups.values()];
}

// Whether the warp is sound: no fold over the picture's area (sampled coarsely there and
// finely around every anchor, where a fold would start), no place squeezed far more than
// another, and every fitted point within its tolerance.
function sound(fit, steps, least) {
    let {min, max} = foldCheck(fit, steps);
    for (const a of new Set(fit.anchors.values())) {
        for (let i = -12; i <= 12; i++) {
            for (let j = -12; j <= 12; j++) {
                const d = jacobian(fit.warp, a.lon + i * 0.1, a.lat + j * 0.1).det;
                min = Math.min(min, d);
                max = Math.max(max, d);
            }
        }
    }
    // Nor squeezed anywhere to less than half the least scale of the map without anchors
    // (a squeeze makes neighbouring pixels lie far apart).
    if (!(max < 0 && max / min > 0.02 && max <= least)) return false;
    return fit.points.every((p) => p.elsewhere || p.error <= p.tolerance);
}

// Table points close together (within `near` pixels, directly or through each other):
// their discs are moved onto land together, by one shift, so that the land between them
// is carried along rather than stretched.
function clusters(groups, near) {
    const seen = new Set();
    const out = [];
    for (const g of groups) {
        if (seen.has(g)) continue;
        const cluster = [g];
        seen.add(g);
        for (let i = 0; i < cluster.length; i++) {
            for (const h of groups) {
                if (seen.has(h) || Math.max(Math.abs(h.x - cluster[i].x), Math.abs(h.y - cluster[i].y)) > near) continue;
                seen.add(h);
                cluster.push(h);
            }
        }
        out.push(cluster);
    }
    return out;
}

// The spots to hold under a cluster's table points: the smallest shift (dx, dy) of the
// drawn picture such that the disc of every point moved by it is clear (with margin, also
// the discs of its four neighbours), and every fitted row, its real place carried along
// with the land from (x + dx, y + dy) to its point, stays within most of its tolerance
// and, if it shows the state of its real place, still shows it.
// Each point gets the spot of the globe under its shifted pixel.
function shiftFor(fit, drawn, cluster, reach, margin, aim, stateAt) {
    const {cls, pos} = drawn;
    const width = fit.layout.width;
    // On the world map a spot is taken only from a pixel wholly on land, so that the pixel
    // stays land when the anchor holds it to about a pixel.
    const inland = (x, y) => fit.layout.mode === 1 || drawn.landShare[y * width + x] >= (fit.layout.fit.anchor_land_share ?? 1);
    const clear = (x, y) => spotClear(fit, drawn, x, y) && inland(x, y) && (!margin || [[1, 0], [-1, 0], [0, 1], [0, -1]].every(([dx, dy]) => spotClear(fit, drawn, x + dx, y + dy)));
    const candidates = [];
    for (let dy = -reach; dy <= reach; dy++) for (let dx = -reach; dx <= reach; dx++) if (Math.hypot(dx, dy) <= reach) candidates.push([dx, dy]);
    // Cheapest first: the shift itself plus the largest error it leaves a real place with.
    const fitted = cluster.flatMap((g) => g.members.filter((p) => !p.elsewhere));
    const cost = ([dx, dy]) => Math.hypot(dx, dy) + Math.max(0, ...fitted.map((p) => Math.hypot(p.mappedX - dx - p.x, p.mappedY - dy - p.y)));
    candidates.sort((a, b) => cost(a) - cost(b) || a[1] - b[1] || a[0] - b[0]);
    for (const [dx, dy] of candidates) {
        const ok = cluster.every((g) => {
            const x = g.x + dx;
            const y = g.y + dy;
            if (!cls.inside(x, y) || !pos.valid[y * width + x] || !clear(x, y)) return false;
            if (!g.members.every((p) => p.elsewhere || Math.hypot(p.mappedX - dx - p.x, p.mappedY - dy - p.y) <= aim * p.tolerance)) return false;
            // A point that shows the state of its real place keeps showing it.
            if (!stateAt) return true;
            const k0 = g.y * width + g.x;
            const k = y * width + x;
            // On a continent picture a point not listed as in another state is brought
            // into the state of its real place.
            const listed = fit.layout.other_state ?? {};
            return g.members.every((p) => {
                if (p.elsewhere) return true;
                const own = stateAt(p.lon, p.lat);
                if (fit.layout.mode === 1 && fit.layout.borders && !listed[p.id]) return stateAt(pos.lon[k], pos.lat[k]) === own;
                return !pos.valid[k0] || stateAt(pos.lon[k0], pos.lat[k0]) !== own || stateAt(pos.lon[k], pos.lat[k]) === own;
            });
        });
        if (!ok) continue;
        return cluster.map((g) => {
            const k = (g.y + dy) * width + g.x + dx;
            return {g, a: {lon: pos.lon[k], lat: pos.lat[k], shift: Math.hypot(dx, dy)}};
        });
    }
    return null;
}

export function buildPicture(inputs, geo, file) {
    const layout = inputs.recipe.pictures[file];
    const options = layout.fit;
    let anchors = new Map();
    let fit = fitPicture(inputs, file, anchors);
    let drawn = renderPicture(fit, geo, inputs.recipe);
    const rounds = options.anchor_rounds ?? 0;
    // Groups whose anchor folded the warp or pushed a place out, with the number of times:
    // a refused group is tried again in the next round (the map has moved meanwhile), up
    // to three times.
    const refused = new Map();
    const refuse = (key) => refused.set(key, (refused.get(key) ?? 0) + 1);
    const least = foldCheck(fit, 120).max / 2;
    const groups = discGroups(fit);
    const near = clusters(groups, options.anchor_cluster ?? 6);
    for (let round = 0; round < rounds; round++) {
        const wanted = [];
        for (const cluster0 of near) {
            const unclear = cluster0.filter((g) => !spotClear(fit, drawn, g.x, g.y));
            if (!unclear.length) continue;
            const current = (g) => ({...g, members: g.members.map((m) => fit.points.find((p) => p.id === m.id))});
            // Later rounds ask for a clear margin round the discs, as the anchors are held
            // only to about a pixel.
            const key = cluster0.map((g) => g.key).join(' ');
            const reach = options.anchor_reach ?? 4;
            // A cluster refused for a place pushed beyond its tolerance asks for more room next time.
            const aim = (key) => 0.9 - 0.15 * (refused.get(key) ?? 0);
            const together = (refused.get(key) ?? 0) < 3 ? shiftFor(fit, drawn, cluster0.map(current), reach, round >= 2, aim(key), geo.stateAt) : null;
            if (together) {
                wanted.push({key, items: together, shift: together[0].a.shift});
                continue;
            }
            // No shift suits the whole cluster: each point on its own.
            for (const g of unclear) {
                if ((refused.get(g.key) ?? 0) >= 3) continue;
                const alone = shiftFor(fit, drawn, [current(g)], reach, round >= 2, aim(g.key), geo.stateAt);
                if (alone) wanted.push({key: g.key, items: alone, shift: alone[0].a.shift});
            }
        }
        if (!wanted.length) break;
        wanted.sort((p, q) => p.shift - q.shift);
        const withItems = (base, w) => {
            const next = new Map(base);
            for (const {g, a} of w.items) for (const p of g.members) next.set(p.id, a);
            return next;
        };
        // All at once if the warp stays sound; otherwise one at a time, keeping each that
        // does not fold it.
        let trial = wanted.reduce(withItems, anchors);
        let trialFit = fitPicture(inputs, file, trial);
        if (!sound(trialFit, 120, least)) {
            trial = anchors;
            trialFit = fit;
            for (const w of wanted) {
                const next = withItems(trial, w);
                const nextFit = fitPicture(inputs, file, next);
                if (sound(nextFit, 120, least)) {
                    trial = next;
                    trialFit = nextFit;
                } else refuse(w.key);
            }
        }
        if (trial === anchors) break;
        anchors = trial;
        fit = trialFit;
        drawn = renderPicture(fit, geo, inputs.recipe);
    }
    // A place whose disc still shows water gets its disc painted as land, so that the
    // blink leaves no ring; the recipe must list it (painted_discs) with its reason, and
    // the report counts the land it adds.
    const painted = fit.points.filter((p) => needsLandDisc(fit, p) && !discClear(drawn.cls, p.x, p.y, LAND)).map((p) => p.id);
    if (painted.length) {
        fit.painted = new Set(painted);
        drawn = renderPicture(fit, geo, inputs.recipe);
    }
    return {fit, drawn};
}
