// The world map's shapes, where nothing blinks: every row stays within reach of the place
// search's target put on its drawn place, and the shapes a teacher looks at first are
// drawn as they are: the Adriatic and the Strait of Otranto open, Ireland of its size.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built, geo} from './pictures.mjs';
import {targetAt, targetHolds} from '../lib/sources.mjs';
import {distanceKm} from '../lib/warp.mjs';
import {LAND} from '../lib/render.mjs';

const {fit, drawn} = built['MUNDO.PIC'];
const {cls, canvas, pos} = drawn;
const width = fit.layout.width;
const pixel = (lat, lon) => fit.warp(fit.wrap(lon), lat).map(Math.round);
const near4 = [[1, 0], [-1, 0], [0, 1], [0, -1]];

// A place is listed by the search when its point is inside the target; the target put on
// the drawn place is the one at the reachable corner whose centre is nearest it (where a
// click there brings it).
test('MUNDO.PIC: the target put on each row\'s drawn place lists the row', async (t) => {
    for (const p of fit.points.filter((q) => q.kind === 'row')) {
        await t.test(`${p.id} ${p.name}`, () => {
            if (p.elsewhere) return;
            const corner = targetAt(p.mappedX, p.mappedY);
            assert.ok(targetHolds(corner, p.x, p.y), `drawn at (${p.mappedX.toFixed(1)}, ${p.mappedY.toFixed(1)}); the target at (${corner}) does not hold the point (${p.x}, ${p.y})`);
        });
    }
});

// The sea joins the places of a course (latitude, longitude) through sea pixels that lie
// within `reach` pixels of the course's box.
function seaAlong(course, reach = 2) {
    const ends = course.map(([lat, lon]) => pixel(lat, lon));
    const xs = ends.map((e) => e[0]);
    const ys = ends.map((e) => e[1]);
    const within = (x, y) => x >= Math.min(...xs) - reach && x <= Math.max(...xs) + reach && y >= Math.min(...ys) - reach && y <= Math.max(...ys) + reach && cls.inside(x, y);
    const sea = (x, y) => within(x, y) && canvas.get(x, y) === fit.layout.colours.sea && cls.get(x, y) !== LAND;
    const [from, ...rest] = ends;
    if (!sea(...from)) return `no sea at (${from})`;
    const seen = new Set([from.join()]);
    const stack = [from];
    while (stack.length) {
        const [x, y] = stack.pop();
        for (const [dx, dy] of near4) {
            if (!sea(x + dx, y + dy) || seen.has(`${x + dx},${y + dy}`)) continue;
            seen.add(`${x + dx},${y + dy}`);
            stack.push([x + dx, y + dy]);
        }
    }
    const missed = rest.filter((e) => !seen.has(e.join()));
    return missed.length ? `the sea at (${from}) does not reach (${missed.join(') (')})` : '';
}

test('MUNDO.PIC: the Adriatic is open from Venice to the Strait of Otranto and the Ionian Sea', () => {
    // The Gulf of Venice, the middle of the Adriatic, the Strait of Otranto, the Ionian Sea.
    const course = [[45.0, 13.0], [43.0, 15.5], [42.0, 17.0], [40.4, 18.9], [38.5, 18.5]];
    assert.equal(seaAlong(course), '');
    // And more than a pixel wide: a row of sea pixels across the middle of the Adriatic.
    for (const [lat, lon] of course.slice(1, 3)) {
        const [x, y] = pixel(lat, lon);
        const sea = (px) => cls.inside(px, y) && cls.get(px, y) !== LAND;
        const across = [x - 2, x - 1, x, x + 1, x + 2].filter(sea).length;
        assert.ok(across >= 3, `${across} sea pixels across the Adriatic at (${x}, ${y})`);
    }
});

test('MUNDO.PIC: Italy is a boot: the Gulf of Taranto is sea between the heel and the toe', () => {
    const cases = [['the heel, Apulia', [40.6, 17.3], LAND], ['the toe, Calabria', [39.1, 16.5], LAND], ['the Gulf of Taranto', [39.9, 17.2], null]];
    for (const [name, [lat, lon], want] of cases) {
        const [x, y] = pixel(lat, lon);
        if (want === LAND) assert.equal(cls.get(x, y), LAND, `${name}: no land at (${x}, ${y})`);
        else assert.notEqual(cls.get(x, y), LAND, `${name}: land at (${x}, ${y})`);
    }
    // The boot runs from north-west to south-east: its toe lies well below Rome (3.8
    // degrees, 4 to 5 rows at this latitude), not level with it.
    const rome = pixel(41.9, 12.5);
    const toe = pixel(38.1, 15.65);
    assert.ok(toe[1] - rome[1] >= 3 && toe[0] > rome[0], `the toe (${toe}) is not south-east of Rome (${rome})`);
});

test('MUNDO.PIC: Ireland is an island of its real size, within a third', () => {
    const start = pixel(53.4, -8.0);
    assert.equal(cls.get(...start), LAND, `no land at Ireland's middle (${start})`);
    const seen = new Set([start[1] * width + start[0]]);
    const stack = [start];
    let area = 0;
    while (stack.length) {
        const [x, y] = stack.pop();
        const k = y * width + x;
        // A pixel's area on the globe, from the distances to its neighbours.
        const kx = x + 1 < width ? k + 1 : k - 1;
        const ky = y + 1 < 200 ? k + width : k - width;
        area += distanceKm(pos.lon[k], pos.lat[k], pos.lon[kx], pos.lat[kx]) * distanceKm(pos.lon[k], pos.lat[k], pos.lon[ky], pos.lat[ky]);
        assert.ok(seen.size < 400, 'Ireland joins other land');
        for (const [dx, dy] of near4) {
            const n = (y + dy) * width + x + dx;
            if (!cls.inside(x + dx, y + dy) || seen.has(n) || cls.px[n] !== LAND) continue;
            seen.add(n);
            stack.push([x + dx, y + dy]);
        }
    }
    const real = 84421;
    assert.ok(area >= (2 / 3) * real && area <= (4 / 3) * real, `Ireland drawn as ${area.toFixed(0)} km2, really ${real} km2`);
});

test('MUNDO.PIC: rivers are drawn as dotted lines, not as channels of sea', () => {
    // The land pixels drawn in the river's colour: few of them have another beside them.
    const river = (x, y) => cls.inside(x, y) && cls.get(x, y) === LAND && canvas.get(x, y) === fit.layout.colours.river && !(x <= 20 && y <= 10);
    let drawnPixels = 0;
    let joined = 0;
    for (let y = 0; y < 200; y++) {
        for (let x = 0; x < width; x++) {
            if (!river(x, y)) continue;
            drawnPixels++;
            if (near4.some(([dx, dy]) => river(x + dx, y + dy))) joined++;
        }
    }
    assert.ok(drawnPixels > 50, `only ${drawnPixels} river pixels drawn`);
    assert.ok(joined <= 0.25 * drawnPixels, `${joined} of ${drawnPixels} river pixels touch another`);
});
