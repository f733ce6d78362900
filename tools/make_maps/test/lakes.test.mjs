// The lakes of a school atlas: every lake of the recipe's list is drawn as water on each
// picture whose frame holds it, wherever its area reaches half a pixel there, and on the
// continent pictures with its outline in the coast's colour.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built, inputs, geo} from './pictures.mjs';
import {jacobian, distanceKm} from '../lib/warp.mjs';
import {LAKE, LAND} from '../lib/render.mjs';

const rad = Math.PI / 180;
const named = ['Lake Ladoga', 'Lake Onega', 'Lake Peipus', 'Lake Vänern', 'Lake Chad', 'Lake Turkana', 'Lake Volta', 'Great Slave Lake', 'Lake Winnipeg', 'Lake Athabasca', 'Lake Nicaragua', 'Lake Titicaca', 'Lake Balkhash'];

test('the lakes the maps are checked for include those a teacher looks for first', () => {
    const listed = new Set(inputs.recipe.lakes.map(([name]) => name));
    for (const name of named) assert.ok(listed.has(name), name);
});

for (const [file, {fit, drawn}] of Object.entries(built)) {
    test(`${file}: every listed lake of half a pixel or more is drawn as water`, async (t) => {
        const {cls, canvas, pos} = drawn;
        const width = fit.layout.width;
        const lakeColour = fit.layout.colours.lake;
        const coast = fit.layout.colours.coast;
        // The pixels whose centre lies in each lake, by its number in the lake grid.
        const pixels = new Map();
        for (let k = 0; k < width * 200; k++) {
            if (!pos.valid[k]) continue;
            const id = geo.lakes.at(pos.lon[k], pos.lat[k]);
            if (!id) continue;
            if (!pixels.has(id)) pixels.set(id, []);
            pixels.get(id).push(k);
        }
        for (const [name, lat, lon] of inputs.recipe.lakes) {
            const [x, y] = fit.warp(fit.wrap(lon), lat);
            if (x < 0 || x >= width || y < 0 || y >= 200) continue;
            const id = geo.lakes.at(lon, lat);
            // The lake's area (cells of the grid) against a pixel's area there.
            let cells = 0;
            for (const g of geo.lakes.cells) if (g === id) cells++;
            const res = geo.lakes.res;
            const area = cells * (res * 111.32) ** 2 * Math.cos(lat * rad);
            const j = jacobian(fit.warp, fit.wrap(lon), lat);
            const pixelArea = (distanceKm(0, lat, 1, lat) * 111.2) / Math.abs(j.det);
            if (area < 0.5 * pixelArea) continue;
            await t.test(name, () => {
                // Water under the lake, or, for a lake smaller than its pixels, at most a pixel
                // from the one its middle falls in.
                const under = (pixels.get(id) ?? []).filter((k) => cls.px[k] === LAKE || cls.px[k] !== LAND);
                const px = Math.round(x);
                const py = Math.round(y);
                const beside = [];
                for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) if (cls.inside(px + dx, py + dy) && cls.get(px + dx, py + dy) === LAKE) beside.push((py + dy) * width + px + dx);
                const water = [...under, ...beside].filter((k) => canvas.px[k] === lakeColour);
                assert.ok(water.length > 0, `no water drawn for ${name} (${(area / pixelArea).toFixed(1)} pixels) at (${px}, ${py})`);
                if (coast === undefined || !fit.layout.lake_outlines) return;
                // Its outline: land beside its water is drawn in the coast's colour.
                const k = water.find((q) => cls.px[q] === LAKE);
                if (k === undefined) return;
                const shore = [[1, 0], [-1, 0], [0, 1], [0, -1]].map(([dx, dy]) => k + dy * width + dx).filter((q) => cls.px[q] === LAND);
                assert.ok(shore.every((q) => canvas.px[q] === coast || drawn.clearPatch?.has(q)), `${name}: land beside its water not in the coast's colour`);
            });
        }
    });
}
