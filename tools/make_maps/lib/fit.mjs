// Control points of each picture and its fitted warp, with the error of every row and
// marker under that warp.
import {continentPictures, markerBox, markerCentre, reachBox} from './sources.mjs';
import {fitWarp, jacobian} from './warp.mjs';

// Longitude as the picture wants it: within 180 degrees of the base projection's central
// meridian, from its seam (the world map names its seam; elsewhere it is the meridian
// opposite the central one) eastwards for 360 degrees.
export function pictureLongitude(layout, lon) {
    const seam = layout.seam ?? (layout.projection.lon0 ?? 0) - 180;
    return seam + ((((lon - seam) % 360) + 360) % 360);
}

// A box that holds some position, or none.
function reachable(box) {
    return box[0] < box[1] && box[2] < box[3] ? box : null;
}

// The points that a picture must honour, each with the tolerance it is held to, and the
// rows the recipe lists as shown elsewhere (kept for the report, not fitted).
export function controlPoints(inputs, file) {
    const {catalogue, markers, places, recipe} = inputs;
    const layout = recipe.pictures[file];
    const tol = recipe.tolerances;
    const points = [];
    const world = file === 'MUNDO.PIC';
    const listed = layout.elsewhere ?? {};
    const own = layout.tolerance ?? {};
    for (const r of catalogue) {
        if (!world && continentPictures[r.continent] !== file) continue;
        const p = places.get(String(r.row));
        const id = String(r.row);
        points.push({
            id, name: r.name, kind: 'row', surface: p.surface,
            lon: pictureLongitude(layout, p.lon), lat: p.lat,
            x: world ? 2 * r.worldX : r.mapX, y: world ? r.worldY : r.mapY,
            tolerance: own[id] ?? (world ? tol.world : tol.continent),
            elsewhere: listed[id] ?? null,
            // On the world map with reach_boxes the real place may be drawn anywhere from
            // which the place search's target, put on it, lists the row.
            box: world && layout.fit.reach_boxes ? reachable(reachBox(2 * r.worldX, r.worldY)) : null,
        });
    }
    if (world) {
        for (const m of markers) {
            const p = places.get(m.id);
            const [x, y] = markerCentre(m);
            const b = markerBox(m);
            points.push({
                id: m.id, name: m.name, kind: 'marker', surface: p.surface,
                lon: pictureLongitude(layout, p.lon), lat: p.lat, x, y,
                tolerance: own[m.id] ?? tol.marker, elsewhere: listed[m.id] ?? null,
                // The real place is to be drawn inside the numbered box, wherever in it.
                box: layout.fit.marker_boxes ? [b.x0, b.x1, b.y0, b.y1] : null,
            });
        }
    }
    return points;
}

// Fits one picture: its warp (longitude/latitude in degrees to pixels) and the errors.
// anchors: id -> {lon, lat} of a spot near a row's real place that the warp is to put
// under the row's point instead, held tighter (a coastal place moved inland so that the
// locator's disc lies on land).
export function fitPicture(inputs, file, anchors = new Map()) {
    const layout = inputs.recipe.pictures[file];
    const points = controlPoints(inputs, file);
    // A row shown elsewhere is not fitted to its real place; with an anchor it is held to
    // the anchor (its disc brought onto land where its table point stands).
    const fitted = points.filter((p) => !p.elsewhere || anchors.has(p.id)).map((p) => {
        const a = anchors.get(p.id);
        return a ? {...p, lon: a.lon, lat: a.lat, tolerance: layout.fit.anchor_tolerance ?? 0.6} : p;
    });
    const warp = fitWarp(layout.projection, fitted, {...layout.fit, wrap: (lon) => pictureLongitude(layout, lon)});
    for (const p of points) {
        const [x, y] = warp(p.lon, p.lat);
        p.mappedX = x;
        p.mappedY = y;
        p.error = Math.hypot(x - p.x, y - p.y);
    }
    const wrap = (lon) => pictureLongitude(layout, lon);
    return {file, layout, warp, points, wrap, anchors};
}

// Smallest and largest Jacobian determinants over the picture's area, sampled on a grid
// of longitude/latitude (the area given in the recipe): a fold shows as a change of sign.
export function foldCheck(fit, steps = 300) {
    const [w, e, s, n] = fit.layout.area;
    let min = Infinity;
    let max = -Infinity;
    for (let i = 0; i <= steps; i++) {
        for (let j = 0; j <= steps; j++) {
            const lon = w + ((e - w) * i) / steps;
            const lat = s + ((n - s) * j) / steps;
            const [x, y] = fit.warp(lon, lat);
            if (x < -20 || x > fit.layout.width + 20 || y < -20 || y > 220) continue;
            const d = jacobian(fit.warp, lon, lat).det;
            min = Math.min(min, d);
            max = Math.max(max, d);
        }
    }
    return {min, max};
}
