// One picture from its recipe: the fit; then every place on land whose locator disc would
// show water gets an anchor, the nearest spot to its real place (within the recipe's
// anchor_reach, in pixels) around which the whole disc lies on real land; the anchors are
// held tightly under the points, and the picture is drawn.
import {fitPicture} from './fit.mjs';
import {renderPicture, discClear, markerFootprint, LAND} from './render.mjs';
import {jacobian} from './warp.mjs';

// Places whose disc must lie on land: catalogue rows standing on land, a coast or a river,
// on the continent pictures (the world map has no locator), unless the recipe lists them
// as islands smaller than the disc.
export function needsLandDisc(fit, p) {
    return fit.layout.mode === 1 && p.kind === 'row' && ['land', 'coast', 'river'].includes(p.surface) && !(fit.layout.island_discs ?? {})[p.id];
}

// The anchor of a place: longitude/latitude c near the real place such that, with the
// warp's local scale there, every pixel of a disc centred on c (each pixel's centre and
// corners) falls on land and not in a lake. Offsets are tried nearest first.
function anchorFor(fit, geo, p, reach, margin) {
    const lon = p.lon;
    const lat = p.lat;
    const J = jacobian(fit.warp, lon, lat, 0.02);
    const det = J.a * J.d - J.b * J.c;
    // Pixel offset (dx, dy) to longitude/latitude offset.
    const toGeo = (dx, dy) => [(J.d * dx - J.b * dy) / det, (-J.c * dx + J.a * dy) / det];
    const onLand = (L, P) => geo.land.at(L, P) && !geo.lakes.at(L, P);
    const probe = [];
    for (const [fx, fy] of markerFootprint(0, 0)) {
        for (const [sx, sy] of [[0, 0], [-margin, -margin], [margin, -margin], [-margin, margin], [margin, margin]]) probe.push(toGeo(fx + sx, fy + sy));
    }
    const offsets = [];
    const step = 0.25;
    for (let oy = -reach; oy <= reach; oy += step) for (let ox = -reach; ox <= reach; ox += step) if (Math.hypot(ox, oy) <= reach) offsets.push([ox, oy]);
    offsets.sort((a, b) => Math.hypot(...a) - Math.hypot(...b) || a[1] - b[1] || a[0] - b[0]);
    for (const [ox, oy] of offsets) {
        const [gl, gp] = toGeo(ox, oy);
        const cl = lon + gl;
        const cp = lat + gp;
        if (probe.every(([dl, dp]) => onLand(cl + dl, cp + dp))) return {lon: cl, lat: cp, offset: Math.hypot(ox, oy)};
    }
    return null;
}

export function buildPicture(inputs, geo, file) {
    const layout = inputs.recipe.pictures[file];
    const anchors = new Map();
    let fit = fitPicture(inputs, file, anchors);
    let drawn = renderPicture(fit, geo, inputs.recipe);
    const rounds = layout.fit.anchor_rounds ?? 0;
    const refused = new Set();  // anchors that pushed a real place beyond its tolerance
    for (let round = 0; round < rounds; round++) {
        let moved = false;
        for (const p of fit.points) {
            if (!anchors.has(p.id) || p.error <= p.tolerance) continue;
            anchors.delete(p.id);
            refused.add(p.id);
            moved = true;
        }
        for (const p of fit.points) {
            if (p.elsewhere || refused.has(p.id) || !needsLandDisc(fit, p) || discClear(drawn.cls, p.x, p.y, LAND)) continue;
            // Each round asks for a wider clear margin around the disc.
            const a = anchorFor(fit, geo, p, layout.fit.anchor_reach ?? 4, 0.5 + 0.25 * round);
            if (!a) continue;
            anchors.set(p.id, a);
            moved = true;
        }
        if (!moved) break;
        fit = fitPicture(inputs, file, anchors);
        drawn = renderPicture(fit, geo, inputs.recipe);
    }
    // A place whose disc still shows water gets its disc painted as land, so that the
    // blink leaves no ring; the report lists it with the land it adds.
    const painted = fit.points.filter((p) => needsLandDisc(fit, p) && !discClear(drawn.cls, p.x, p.y, LAND)).map((p) => p.id);
    if (painted.length) {
        fit.painted = new Set(painted);
        drawn = renderPicture(fit, geo, inputs.recipe);
    }
    return {fit, drawn};
}
