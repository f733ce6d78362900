// A river the recipe names as joined is drawn as one line: its pixels (and the lakes it
// runs through) link the pixel nearest its mouth to the pixel nearest its source.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built, inputs} from './pictures.mjs';
import {LAND, LAKE} from '../lib/render.mjs';

for (const [file, {fit, drawn}] of Object.entries(built)) {
    for (const name of fit.layout.joined_rivers ?? []) {
        test(`${file}: the ${name} is one line from its mouth to its source`, () => {
            const {canvas, cls} = drawn;
            const river = fit.layout.colours.river;
            // A border the river crosses is part of its line there.
            const onRiver = (x, y) => cls.inside(x, y) && ((cls.get(x, y) === LAND && (canvas.get(x, y) === river || drawn.borderMask[y * cls.width + x])) || cls.get(x, y) === LAKE);
            const course = inputs.recipe.rivers[name].course;
            const nearest = ([lat, lon]) => {
                const [px, py] = fit.warp(fit.wrap(lon), lat);
                let best = null;
                for (let y = 0; y < 200; y++) {
                    for (let x = 0; x < fit.layout.width; x++) {
                        const d = Math.hypot(x - px, y - py);
                        if (onRiver(x, y) && (!best || d < best.d)) best = {d, x, y};
                    }
                }
                return best;
            };
            const mouth = nearest(course[0]);
            const source = nearest(course[course.length - 1]);
            assert.ok(mouth.d < 3 && source.d < 3, `${name}: drawn near its mouth and its source`);
            const seen = new Set([`${mouth.x},${mouth.y}`]);
            const todo = [[mouth.x, mouth.y]];
            while (todo.length) {
                const [x, y] = todo.pop();
                for (let dy = -1; dy <= 1; dy++) {
                    for (let dx = -1; dx <= 1; dx++) {
                        const key = `${x + dx},${y + dy}`;
                        if (!seen.has(key) && onRiver(x + dx, y + dy)) {
                            seen.add(key);
                            todo.push([x + dx, y + dy]);
                        }
                    }
                }
            }
            assert.ok(seen.has(`${source.x},${source.y}`), `${name}: broken between (${mouth.x}, ${mouth.y}) and (${source.x}, ${source.y})`);
        });
    }
}
