// Every pixel of every picture shows the part of the globe it claims to: a position within
// 180 degrees of the picture's central meridian or none (then it is sea), and no seam
// where neighbouring pixels come from far-apart places.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built, inputs} from './pictures.mjs';
import {largestJump, distanceKm} from '../lib/warp.mjs';
import {LAND, SEA} from '../lib/render.mjs';

for (const [file, {fit, drawn}] of Object.entries(built)) {
    const {pos, cls} = drawn;
    const width = fit.layout.width;
    const lon0 = fit.layout.projection.lon0 ?? 0;

    test(`${file}: every pixel lies within the picture's half-globe or is sea`, () => {
        let bad = 0;
        let example = null;
        for (let k = 0; k < width * 200; k++) {
            if (!pos.valid[k]) {
                if (cls.px[k] !== SEA) {
                    bad++;
                    example ??= `pixel (${k % width}, ${Math.floor(k / width)}) has no position but is not sea`;
                }
                continue;
            }
            if (Math.abs(pos.lon[k] - lon0) > 180 || Math.abs(pos.lat[k]) > 90) {
                bad++;
                example ??= `pixel (${k % width}, ${Math.floor(k / width)}) at longitude ${pos.lon[k].toFixed(1)}`;
            }
        }
        assert.equal(bad, 0, example ?? '');
    });

    test(`${file}: neighbouring pixels are close on the globe`, () => {
        const limit = fit.layout.mode === 2 ? 500 : 300;
        const jump = largestJump(pos, width, 200);
        assert.ok(jump.km <= limit, `(${jump.x}, ${jump.y}) and (${jump.toX}, ${jump.toY}) are ${jump.km.toFixed(0)} km apart`);
    });
}

test('the jump measure sees a seam', () => {
    // Two columns of pixels from opposite sides of the globe.
    const width = 2;
    const lon = Float64Array.from([0, 179, 0, 179]);
    const lat = new Float64Array(4);
    const jump = largestJump({lon, lat, valid: Uint8Array.from([1, 1, 1, 1])}, width, 2);
    assert.ok(Math.abs(jump.km - distanceKm(0, 0, 179, 0)) < 1e-6);
    // A pixel without a position is no neighbour.
    assert.equal(largestJump({lon, lat, valid: Uint8Array.from([1, 0, 1, 0])}, width, 2).km, 0);
});

// The seas joined by a strait stay joined on every picture that draws it: from one end of
// the strait's course to the other through pixels of the sea's colour, without leaving the
// strait's neighbourhood (so not round a continent).
test('the straits are open', async (t) => {
    for (const [file, {fit, drawn}] of Object.entries(built)) {
        for (const name of fit.layout.straits ?? []) {
            const course = inputs.recipe.straits[name];
            const ends = [course[0], course[course.length - 1]].map(([lat, lon]) => fit.warp(fit.wrap(lon), lat).map(Math.round));
            const {canvas} = drawn;
            if (!ends.every(([x, y]) => canvas.inside(x, y))) continue;
            await t.test(`${file}: ${name}`, () => {
                const sea = fit.layout.colours.sea;
                const x0 = Math.min(ends[0][0], ends[1][0]) - 12;
                const x1 = Math.max(ends[0][0], ends[1][0]) + 12;
                const y0 = Math.min(ends[0][1], ends[1][1]) - 12;
                const y1 = Math.max(ends[0][1], ends[1][1]) + 12;
                const within = (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1 && canvas.inside(x, y);
                // Each end: the nearest pixel of the sea's colour.
                const nearest = ([ex, ey]) => {
                    for (let r = 0; r <= 3; r++) {
                        for (let dy = -r; dy <= r; dy++) for (let dx = -r; dx <= r; dx++) if (within(ex + dx, ey + dy) && canvas.get(ex + dx, ey + dy) === sea) return [ex + dx, ey + dy];
                    }
                    return null;
                };
                const [from, to] = ends.map(nearest);
                assert.ok(from && to, `no sea near the ends of the strait (${ends.join(' / ')})`);
                const seen = new Set([from.join()]);
                const stack = [from];
                let reached = false;
                while (stack.length && !reached) {
                    const [x, y] = stack.pop();
                    reached = x === to[0] && y === to[1];
                    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
                        const nx = x + dx;
                        const ny = y + dy;
                        if (!within(nx, ny) || seen.has(`${nx},${ny}`) || canvas.get(nx, ny) !== sea) continue;
                        seen.add(`${nx},${ny}`);
                        stack.push([nx, ny]);
                    }
                }
                assert.ok(reached, `the sea at (${from}) does not reach the sea at (${to})`);
            });
        }
    }
});

// Thin land in the world map's thin_land areas is drawn whole: from the pixel under one
// end of Honshu and of New Zealand's South Island, land reaches the pixel under the other;
// Italy's toe reaches from Basilicata down to Vibo Valentia, opposite Sicily.
test('MUNDO.PIC: Honshu, the South Island and Calabria drawn as one piece each', async (t) => {
    const {cls} = built['MUNDO.PIC'].drawn;
    const {fit} = built['MUNDO.PIC'];
    const pixel = (lon, lat) => fit.warp(fit.wrap(lon), lat).map(Math.round);
    const connected = ([x0, y0], [x1, y1]) => {
        const seen = new Set([y0 * cls.width + x0]);
        const queue = [[x0, y0]];
        while (queue.length) {
            const [x, y] = queue.pop();
            if (x === x1 && y === y1) return true;
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]]) {
                const k = (y + dy) * cls.width + x + dx;
                if (!cls.inside(x + dx, y + dy) || seen.has(k) || cls.px[k] !== LAND) continue;
                seen.add(k);
                queue.push([x + dx, y + dy]);
            }
        }
        return false;
    };
    for (const [name, a, b] of [['Honshu', [133.9, 34.9], [140.9, 40.3]], ['South Island', [167.5, -46.0], [173.5, -41.2]], ['Calabria', [15.8, 40.64], [16.1, 38.67]]]) {
        await t.test(name, () => {
            const pa = pixel(...a);
            const pb = pixel(...b);
            assert.equal(cls.get(...pa), LAND, `${a} not on land at ${pa}`);
            assert.ok(connected(pa, pb), `no land from ${pa} to ${pb}`);
        });
    }
});

// On North America the Great Lakes are drawn each as water of its own: the water drawn
// under one lake's middle does not reach, through water of the picture, another's. Erie
// and Ontario, a pixel apart at Niagara, still touch there and are left out.
test('AMERNOR.PIC: Superior, Michigan, Huron and Erie drawn apart', () => {
    const {fit, drawn} = built['AMERNOR.PIC'];
    const {canvas} = drawn;
    const water = fit.layout.colours.lake;
    const lakes = ['Lake Superior', 'Lake Michigan', 'Lake Huron', 'Lake Erie'];
    const middle = Object.fromEntries(inputs.recipe.lakes.filter(([name]) => lakes.includes(name)).map(([name, lat, lon]) => [name, fit.warp(fit.wrap(lon), lat).map(Math.round)]));
    const piece = ([x0, y0]) => {
        const seen = new Set([y0 * canvas.width + x0]);
        const queue = [[x0, y0]];
        while (queue.length) {
            const [x, y] = queue.pop();
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
                const k = (y + dy) * canvas.width + x + dx;
                if (!canvas.inside(x + dx, y + dy) || seen.has(k) || canvas.px[k] !== water) continue;
                seen.add(k);
                queue.push([x + dx, y + dy]);
            }
        }
        return seen;
    };
    for (const name of lakes) {
        const [x, y] = middle[name];
        assert.equal(canvas.get(x, y), water, `${name}: no water under its middle (${x}, ${y})`);
        const p = piece([x, y]);
        for (const other of lakes) if (other !== name) assert.ok(!p.has(middle[other][1] * canvas.width + middle[other][0]), `${name} runs into ${other}`);
    }
});
