// The geometry of a picture: a base map projection followed by a smoothing thin-plate
// spline that bends it onto the hand-placed points of the program's tables.
const rad = Math.PI / 180;

// Base projections, longitude/latitude in degrees to plane coordinates (y up), each with
// its inverse. Longitudes are taken as given (the world map passes them already unwrapped
// at its seam). The inverse gives null for a plane point that no longitude/latitude within
// 180 degrees of the central meridian reaches: such a point lies off the picture's globe.
export function makeProjection(layout) {
    const base = baseProjection(layout);
    return layout.west_zoom ? westZoom(base, layout.west_zoom) : base;
}

// A base projection whose plane is enlarged west of a pivot: a plane point p west of the
// pivot c goes to c + (p - c) m(u), where m rises smoothly from 1 at the pivot's u to
// `factor` over `ramp` degrees westward and stays there. East of the pivot the plane is
// untouched, so a picture whose points all lie east of it keeps its fit; the land west of
// the last point, which the fit alone would draw at the scale of the whole picture, is
// drawn at about the scale of the places nearest it. The map folds nowhere: along u the
// change is monotonic, so the inverse is found by bisection on u.
function westZoom(base, zoom) {
    const [cu, cv] = base.forward(zoom.lon, zoom.lat);
    const ramp = zoom.ramp * rad;
    const m = (u) => {
        const t = Math.min(1, Math.max(0, (cu - u) / ramp));
        return 1 + (zoom.factor - 1) * t * t * (3 - 2 * t);
    };
    const forward = (lon, lat) => {
        const [u, v] = base.forward(lon, lat);
        if (u >= cu) return [u, v];
        const k = m(u);
        return [cu + (u - cu) * k, cv + (v - cv) * k];
    };
    const inverse = (x, y) => {
        if (x >= cu) return base.inverse(x, y);
        // (u - cu) m(u) grows with u: bracket x - cu between u = cu + (x - cu) and cu.
        let lo = cu + (x - cu);
        let hi = cu;
        for (let it = 0; it < 60; it++) {
            const mid = 0.5 * (lo + hi);
            if ((mid - cu) * m(mid) < x - cu) lo = mid;
            else hi = mid;
        }
        const u = 0.5 * (lo + hi);
        return base.inverse(u, cv + (y - cv) / m(u));
    };
    return {forward, inverse, lon0: base.lon0};
}

function baseProjection(layout) {
    const lon0 = layout.lon0 ?? 0;
    const within = (lon, lat) => (Math.abs(lon - lon0) <= 180 && Math.abs(lat) <= 90 ? [lon, lat] : null);
    switch (layout.type) {
        case 'equirectangular': {
            const k = Math.cos((layout.lat_ts ?? 0) * rad);
            const forward = (lon, lat) => [(lon - lon0) * rad * k, lat * rad];
            const inverse = (x, y) => within(lon0 + x / (rad * k), y / rad);
            return {forward, inverse, lon0};
        }
        case 'miller': {
            const forward = (lon, lat) => [(lon - lon0) * rad, 1.25 * Math.log(Math.tan(Math.PI / 4 + 0.4 * lat * rad))];
            const inverse = (x, y) => within(lon0 + x / rad, (2.5 * Math.atan(Math.exp(0.8 * y)) - 0.625 * Math.PI) / rad);
            return {forward, inverse, lon0};
        }
        case 'conic': {
            // Lambert conformal conic on two standard parallels.
            const p1 = layout.lat1 * rad;
            const p2 = layout.lat2 * rad;
            const t = (p) => Math.tan(Math.PI / 4 + p / 2);
            const n = p1 === p2 ? Math.sin(p1) : Math.log(Math.cos(p1) / Math.cos(p2)) / Math.log(t(p2) / t(p1));
            const F = (Math.cos(p1) * Math.pow(t(p1), n)) / n;
            const forward = (lon, lat) => {
                const rho = F / Math.pow(t(lat * rad), n);
                const theta = n * (lon - lon0) * rad;
                return [rho * Math.sin(theta), -rho * Math.cos(theta)];
            };
            const inverse = (x, y) => {
                const rho = Math.hypot(x, y);
                if (rho === 0) return [lon0, 90];
                const theta = Math.atan2(x, -y);
                if (Math.abs(theta) > n * Math.PI) return null;  // the cone's gap
                const lat = (2 * Math.atan(Math.pow(F / rho, 1 / n)) - Math.PI / 2) / rad;
                return within(lon0 + theta / (n * rad), lat);
            };
            return {forward, inverse, lon0};
        }
        case 'azimuthal': {
            // Lambert azimuthal equal-area about (lon0, lat0).
            const phi0 = (layout.lat0 ?? 0) * rad;
            const forward = (lon, lat) => {
                const l = (lon - lon0) * rad;
                const p = lat * rad;
                const k = Math.sqrt(2 / (1 + Math.sin(phi0) * Math.sin(p) + Math.cos(phi0) * Math.cos(p) * Math.cos(l)));
                return [k * Math.cos(p) * Math.sin(l), k * (Math.cos(phi0) * Math.sin(p) - Math.sin(phi0) * Math.cos(p) * Math.cos(l))];
            };
            const inverse = (x, y) => {
                const rho = Math.hypot(x, y);
                if (rho > 2) return null;
                if (rho === 0) return [lon0, phi0 / rad];
                const c = 2 * Math.asin(rho / 2);
                const lat = Math.asin(Math.cos(c) * Math.sin(phi0) + (y * Math.sin(c) * Math.cos(phi0)) / rho) / rad;
                const l = Math.atan2(x * Math.sin(c), rho * Math.cos(phi0) * Math.cos(c) - y * Math.sin(phi0) * Math.sin(c));
                return within(lon0 + l / rad, lat);
            };
            return {forward, inverse, lon0};
        }
        default:
            throw new Error(`unknown projection ${layout.type}`);
    }
}

// Solves A x = b for a dense square A (rows of plain arrays), Gaussian elimination with
// partial pivoting; A and b are consumed.
function solve(A, b) {
    const n = A.length;
    for (let c = 0; c < n; c++) {
        let best = c;
        for (let r = c + 1; r < n; r++) if (Math.abs(A[r][c]) > Math.abs(A[best][c])) best = r;
        [A[c], A[best]] = [A[best], A[c]];
        [b[c], b[best]] = [b[best], b[c]];
        const piv = A[c][c];
        if (Math.abs(piv) < 1e-300) throw new Error('singular system in the warp fit');
        for (let r = c + 1; r < n; r++) {
            const f = A[r][c] / piv;
            if (f === 0) continue;
            const Ar = A[r];
            const Ac = A[c];
            for (let k = c; k < n; k++) Ar[k] -= f * Ac[k];
            b[r] = b[r].map((v, i) => v - f * b[c][i]);
        }
    }
    const x = new Array(n);
    for (let r = n - 1; r >= 0; r--) {
        const s = b[r].slice();
        for (let k = r + 1; k < n; k++) for (let i = 0; i < s.length; i++) s[i] -= A[r][k] * x[k][i];
        x[r] = s.map((v) => v / A[r][r]);
    }
    return x;
}

function kernel(r2) {
    return r2 > 0 ? 0.5 * r2 * Math.log(r2) : 0;  // r^2 log r
}

// Weighted least-squares affine map from plane points to pixels.
function fitAffine(src, dst, weight) {
    const M = [[0, 0, 0], [0, 0, 0], [0, 0, 0]];
    const b = [[0, 0], [0, 0], [0, 0]];
    src.forEach(([u, v], i) => {
        const row = [1, u, v];
        for (let a = 0; a < 3; a++) {
            for (let c = 0; c < 3; c++) M[a][c] += weight[i] * row[a] * row[c];
            b[a][0] += weight[i] * row[a] * dst[i][0];
            b[a][1] += weight[i] * row[a] * dst[i][1];
        }
    });
    const x = solve(M, b);
    const map = ([u, v]) => [x[0][0] + x[1][0] * u + x[2][0] * v, x[0][1] + x[1][1] * u + x[2][1] * v];
    map.linear = [x[1][0], x[2][0], x[1][1], x[2][1]];
    return map;
}

// A smoothing thin-plate spline through control points (plane, already in pixel units)
// to their pixel targets. smoothing is in square pixels; each point's weight divides it.
function fitSpline(src, dst, weight, smoothing) {
    const n = src.length;
    const N = n + 3;
    const A = Array.from({length: N}, () => new Array(N).fill(0));
    const b = Array.from({length: N}, () => [0, 0]);
    for (let i = 0; i < n; i++) {
        for (let j = 0; j < n; j++) {
            const dx = src[i][0] - src[j][0];
            const dy = src[i][1] - src[j][1];
            A[i][j] = kernel(dx * dx + dy * dy);
        }
        A[i][i] += smoothing / weight[i];
        A[i][n] = A[n][i] = 1;
        A[i][n + 1] = A[n + 1][i] = src[i][0];
        A[i][n + 2] = A[n + 2][i] = src[i][1];
        b[i] = [dst[i][0], dst[i][1]];
    }
    const x = solve(A, b);
    const w = x.slice(0, n);
    const [a0, a1, a2] = x.slice(n);
    const cx = Float64Array.from(src.map((p) => p[0]));
    const cy = Float64Array.from(src.map((p) => p[1]));
    const wx = Float64Array.from(w.map((p) => p[0]));
    const wy = Float64Array.from(w.map((p) => p[1]));
    const value = ([u, v]) => {
        let X = a0[0] + a1[0] * u + a2[0] * v;
        let Y = a0[1] + a1[1] * u + a2[1] * v;
        for (let i = 0; i < n; i++) {
            const dx = u - cx[i];
            const dy = v - cy[i];
            const k = kernel(dx * dx + dy * dy);
            X += wx[i] * k;
            Y += wy[i] * k;
        }
        return [X, Y];
    };
    // Value and partial derivatives [X, Y, dX/du, dX/dv, dY/du, dY/dv].
    value.withGradient = (u, v) => {
        let X = a0[0] + a1[0] * u + a2[0] * v;
        let Y = a0[1] + a1[1] * u + a2[1] * v;
        let Xu = a1[0];
        let Xv = a2[0];
        let Yu = a1[1];
        let Yv = a2[1];
        for (let i = 0; i < n; i++) {
            const dx = u - cx[i];
            const dy = v - cy[i];
            const r2 = dx * dx + dy * dy;
            if (r2 === 0) continue;
            const l = Math.log(r2);
            const k = 0.5 * r2 * l;
            const g = l + 1;  // d kernel / d dx = g * dx
            X += wx[i] * k;
            Y += wy[i] * k;
            Xu += wx[i] * g * dx;
            Xv += wx[i] * g * dy;
            Yu += wy[i] * g * dx;
            Yv += wy[i] * g * dy;
        }
        return [X, Y, Xu, Xv, Yu, Yv];
    };
    return value;
}

// Fits a picture's warp. points: [{lon, lat, x, y, tolerance}] (tolerance in pixels).
// Points whose error exceeds most of their tolerance get more weight, round after round,
// so that a stiff map still honours the tolerances where it can.
export function fitWarp(projectionSpec, points, options) {
    const projection = makeProjection(projectionSpec);
    const project = projection.forward;
    const plane = points.map((p) => project(p.lon, p.lat));
    const dst = points.map((p) => [p.x, p.y]);
    const base = points.map((p) => 1 / (p.tolerance * p.tolerance));
    const affine = fitAffine(plane, dst, base);
    // Places where the picture keeps its base projection (with the fit's scale and turn):
    // land beyond the table's points, which the spline alone would bend towards them.
    // Each holds the plain position, moved by its own [dx, dy] pixels if it has one (an
    // island arc moved whole towards the table's points), within options.plain_tolerance.
    for (const [lat, lon, dx = 0, dy = 0] of options.plain ?? []) {
        const q = project(options.wrap ? options.wrap(lon) : lon, lat);
        const [px, py] = affine(q);
        plane.push(q);
        dst.push([px + dx, py + dy]);
        base.push(1 / (options.plain_tolerance ?? 1) ** 2);
        points = [...points, {plain: true, tolerance: options.plain_tolerance ?? 1, x: dst[dst.length - 1][0], y: dst[dst.length - 1][1]}];
    }
    const src = plane.map(affine);
    const weight = base.map((w) => w * 16);
    const rounds = options.rounds ?? 40;
    let spline = null;
    // A point with a box is drawn anywhere inside it: each round it is pulled only to the
    // nearest spot of the box, and held harder while it stays outside.
    const boxWeight = options.box_weight ?? options.max_weight ?? 400;
    for (let round = 0; round < rounds; round++) {
        spline = fitSpline(src, dst, weight, options.smoothing);
        let changed = false;
        points.forEach((p, i) => {
            const [x, y] = spline(src[i]);
            if (p.box) {
                const [x0, x1, y0, y1] = p.box;
                const cx = Math.min(x1, Math.max(x0, x));
                const cy = Math.min(y1, Math.max(y0, y));
                if (Math.hypot(x - cx, y - cy) > 0.25) {
                    dst[i] = [cx, cy];
                    if (weight[i] < base[i] * boxWeight) weight[i] *= 1.6;
                    changed = true;
                }
                return;
            }
            const err = Math.hypot(x - p.x, y - p.y);
            if (err > (options.aim ?? 0.85) * p.tolerance && weight[i] < base[i] * (options.max_weight ?? 400)) {
                weight[i] *= 1.6;
                changed = true;
            }
        });
        if (!changed) break;
    }
    const warp = (lon, lat) => spline(affine(project(lon, lat)));
    const [la, lb, lc, ld] = affine.linear;
    // Plane point (u, v) of the base projection to pixels, with the partial derivatives.
    warp.fromPlane = (u, v) => {
        const [s, t] = affine([u, v]);
        const [X, Y, Xs, Xt, Ys, Yt] = spline.withGradient(s, t);
        return [X, Y, Xs * la + Xt * lc, Xs * lb + Xt * ld, Ys * la + Yt * lc, Ys * lb + Yt * ld];
    };
    warp.projection = projection;
    warp.planeCentre = plane.reduce((s, p) => [s[0] + p[0] / plane.length, s[1] + p[1] / plane.length], [0, 0]);
    return warp;
}

// Local orientation of the warp (determinant of its Jacobian, pixels per degree squared).
export function jacobian(warp, lon, lat, h = 0.01) {
    const [x0, y0] = warp(lon - h, lat);
    const [x1, y1] = warp(lon + h, lat);
    const [x2, y2] = warp(lon, lat - h);
    const [x3, y3] = warp(lon, lat + h);
    const a = (x1 - x0) / (2 * h);
    const c = (y1 - y0) / (2 * h);
    const b = (x3 - x2) / (2 * h);
    const d = (y3 - y2) / (2 * h);
    return {a, b, c, d, det: a * d - b * c};
}

// Solves warp.fromPlane(u, v) = (px, py) by Newton steps from the plane point g.
// Returns [u, v, residual in pixels, inverse Jacobian (4 numbers: plane units per pixel)].
function solvePlane(warp, px, py, g) {
    let [u, v] = g;
    let res = Infinity;
    let inv = [0, 0, 0, 0];
    for (let it = 0; it < 50; it++) {
        const [X, Y, a, b, c, d] = warp.fromPlane(u, v);
        const ex = X - px;
        const ey = Y - py;
        const det = a * d - b * c;
        if (!(Math.abs(det) > 1e-300)) break;
        inv = [d / det, -b / det, -c / det, a / det];
        res = Math.hypot(ex, ey);
        if (res < 1e-6) break;
        let du = inv[0] * ex + inv[1] * ey;
        let dv = inv[2] * ex + inv[3] * ey;
        // Steps of at most a few pixels' worth keep Newton on the sheet it started on.
        const scale = Math.hypot(inv[0], inv[1], inv[2], inv[3]);
        const limit = 8 * scale;
        const len = Math.hypot(du, dv);
        if (len > limit) {
            du *= limit / len;
            dv *= limit / len;
        }
        u -= du;
        v -= dv;
    }
    return [u, v, res, inv];
}

// The plane point of the base projection under every pixel centre, found by Newton steps
// started from the neighbouring pixel, with the local inverse Jacobian (for samples within
// the pixel). Returns Float64Arrays u, v, the inverse Jacobians (4 a pixel) and the
// residual of every pixel in pixels.
export function invertToPlane(warp, width, height) {
    const u = new Float64Array(width * height);
    const v = new Float64Array(width * height);
    const jinv = new Float64Array(width * height * 4);
    const residual = new Float64Array(width * height);
    // The first pixel: from the middle of the control points, walking there in short hops.
    let g = warp.planeCentre;
    {
        const [X, Y] = warp.fromPlane(...g);
        const hops = Math.ceil(Math.hypot(X, Y) / 4) + 1;
        for (let h = 1; h <= hops; h++) {
            const [su, sv] = solvePlane(warp, X * (1 - h / hops), Y * (1 - h / hops), g);
            g = [su, sv];
        }
    }
    let rowStart = g;
    for (let y = 0; y < height; y++) {
        let s = solvePlane(warp, 0, y, rowStart);
        rowStart = [s[0], s[1]];
        for (let x = 0; x < width; x++) {
            if (x > 0) s = solvePlane(warp, x, y, [s[0], s[1]]);
            const k = y * width + x;
            u[k] = s[0];
            v[k] = s[1];
            residual[k] = s[2];
            jinv.set(s[3], 4 * k);
        }
    }
    return {u, v, jinv, residual};
}

// Longitude/latitude of every pixel centre, or none where the pixel lies off the globe
// of the picture's projection (or the warp cannot be inverted there). Returns Float64Arrays
// lon, lat and a Uint8Array valid, with the plane inversion.
export function pixelPositions(warp, width, height) {
    const plane = invertToPlane(warp, width, height);
    const lon = new Float64Array(width * height);
    const lat = new Float64Array(width * height);
    const valid = new Uint8Array(width * height);
    for (let k = 0; k < width * height; k++) {
        const ll = plane.residual[k] < 0.01 ? warp.projection.inverse(plane.u[k], plane.v[k]) : null;
        if (!ll) continue;
        lon[k] = ll[0];
        lat[k] = ll[1];
        valid[k] = 1;
    }
    return {lon, lat, valid, plane};
}

// Great-circle distance in kilometres.
export function distanceKm(lon1, lat1, lon2, lat2) {
    const p1 = lat1 * rad;
    const p2 = lat2 * rad;
    const h = Math.sin((p2 - p1) / 2) ** 2 + Math.cos(p1) * Math.cos(p2) * Math.sin(((lon2 - lon1) * rad) / 2) ** 2;
    return 2 * 6371 * Math.asin(Math.min(1, Math.sqrt(h)));
}

// The largest distance between two neighbouring pixels (left-right and up-down) that both
// have a position, and where it occurs.
export function largestJump(pos, width, height) {
    let best = {km: 0, x: 0, y: 0};
    const {lon, lat, valid} = pos;
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const k = y * width + x;
            if (!valid[k]) continue;
            for (const n of [x + 1 < width ? k + 1 : -1, y + 1 < height ? k + width : -1]) {
                if (n < 0 || !valid[n]) continue;
                const km = distanceKm(lon[k], lat[k], lon[n], lat[n]);
                if (km > best.km) best = {km, x, y, toX: n % width, toY: Math.floor(n / width)};
            }
        }
    }
    return best;
}
