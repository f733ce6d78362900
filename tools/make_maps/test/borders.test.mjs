// The borders of 1987 on the continent pictures are whole: a flood fill of the land from a
// city of each state shown (of 20 pixels or more) stays inside that state and covers it, so
// that no circle of a place, nor anything else, leaves a gap in a border. The circles take
// no border pixel.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built, geo} from './pictures.mjs';
import {cities} from './cities.mjs';
import {pixelStates} from '../lib/report.mjs';
import {roundSquares, LAND} from '../lib/render.mjs';

const table = new Map(cities);
const near4 = [[1, 0], [-1, 0], [0, 1], [0, -1]];

for (const [file, {fit, drawn}] of Object.entries(built)) {
    if (fit.layout.mode !== 1) continue;
    const {canvas} = drawn;
    const width = fit.layout.width;
    const {land, river, border} = fit.layout.colours;
    // Land as a fill goes through it: a river drawn over the land is no border.
    const open = (k) => canvas.px[k] === land || (drawn.cls.px[k] === LAND && canvas.px[k] === river && river !== border);
    const states = pixelStates(drawn, geo.stateAt);
    const sizes = new Map();
    for (let k = 0; k < states.length; k++) if (states[k] && canvas.px[k] === land) sizes.set(states[k], (sizes.get(states[k]) ?? 0) + 1);
    const shown = [...sizes].filter(([s, n]) => n >= 20 && s !== 'Antarctica').map(([s]) => s).sort();

    // A pixel of another state reached by a fill counts only when it lies more than a
    // pixel from every line drawn (a border's pixel may fall a little to either side).
    const byLine = (k) => {
        const x = k % width;
        const y = Math.floor(k / width);
        for (let dy = -1; dy <= 1; dy++) {
            for (let dx = -1; dx <= 1; dx++) if (canvas.inside(x + dx, y + dy) && canvas.get(x + dx, y + dy) !== land) return true;
        }
        return false;
    };
    // The squares that the recipe has the borders go round belong to their places.
    const rounds = roundSquares(fit, fit.layout, geo, drawn.pos);
    const inRound = (k) => rounds.some(({x0, x1, y0, y1}) => k % width >= x0 && k % width <= x1 && Math.floor(k / width) >= y0 && Math.floor(k / width) <= y1);
    const fill = (start, want) => {
        const seen = new Set([start]);
        const stack = [start];
        while (stack.length) {
            const k = stack.pop();
            const x = k % width;
            const y = Math.floor(k / width);
            for (const [dx, dy] of near4) {
                const n = k + dy * width + dx;
                if (!canvas.inside(x + dx, y + dy) || seen.has(n) || !want(n)) continue;
                seen.add(n);
                stack.push(n);
            }
        }
        return seen;
    };

    test(`${file}: every state's land, filled from one of its cities, stays within the state and covers it`, async (t) => {
        for (const state of shown) {
            await t.test(state, () => {
                const candidates = table.get(state);
                assert.ok(candidates, `no city of ${state} in the table`);
                // The first city drawn on the state's land (or a pixel beside it).
                let start = -1;
                let city = null;
                for (const [name, lat, lon] of candidates) {
                    const [px, py] = fit.warp(fit.wrap(lon), lat).map(Math.round);
                    for (const [dx, dy] of [[0, 0], ...near4]) {
                        const k = (py + dy) * width + px + dx;
                        if (start < 0 && canvas.inside(px + dx, py + dy) && canvas.px[k] === land && states[k] === state) start = k;
                    }
                    if (start >= 0) {
                        city = name;
                        break;
                    }
                }
                // A state whose cities all lie beyond the frame shows only an edge here.
                const framed = candidates.some(([, lat, lon]) => {
                    const [px, py] = fit.warp(fit.wrap(lon), lat);
                    return px >= 0 && px < width && py >= 0 && py < 200;
                });
                if (start < 0 && !framed) return;
                assert.ok(start >= 0, `no city of ${state} drawn on its land (${candidates.map((c) => c[0]).join(', ')})`);
                const filled = fill(start, open);
                const foreign = [...filled].filter((k) => states[k] && states[k] !== state && !byLine(k) && !inRound(k));
                const where = foreign.slice(0, 3).map((k) => `(${k % width}, ${Math.floor(k / width)}) ${states[k]}`).join(', ');
                assert.equal(foreign.length, 0, `the land filled from ${city} reaches ${foreign.length} pixels of other states: ${where}`);
                // Whole: the fill holds the state's land that joins the city's on the globe (but for
                // the pixels beside a line, which may fall on either side of it).
                const own = fill(start, (n) => states[n] === state && open(n));
                const joined = fill(start, (n) => states[n] === state);
                const piece = [...joined].filter((k) => canvas.px[k] === land && !byLine(k)).length;
                assert.ok(own.size >= 0.9 * piece, `the land filled from ${city} holds ${own.size} of the ${piece} pixels of ${state} joined to it`);
            });
        }
    });

    test(`${file}: no circle takes a pixel of a border`, () => {
        const cut = [...drawn.borderCut].map((k) => `(${k % width}, ${Math.floor(k / width)})`);
        assert.deepEqual(cut, []);
    });
}
