// Every pixel of every picture shows the part of the globe it claims to: a position within
// 180 degrees of the picture's central meridian or none (then it is sea), and no seam
// where neighbouring pixels come from far-apart places.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built} from './pictures.mjs';
import {largestJump, distanceKm} from '../lib/warp.mjs';
import {SEA} from '../lib/render.mjs';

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
