// Asia's north-east: the Bering Strait open between Chukotka and Alaska, and the painted
// circles of Kamakura and Kyoto on Honshu's land.
import test from 'node:test';
import assert from 'node:assert/strict';
import {built} from './pictures.mjs';
import {LAND} from '../lib/render.mjs';

const {fit, drawn} = built['ASIA.PIC'];
const {cls} = drawn;
const pixel = (lat, lon) => fit.warp(fit.wrap(lon), lat).map(Math.round);

// Pixels that `want` takes, joined to `from` (8 neighbours or 4) within a box.
function joinedBy(from, want, box, eight) {
    const steps = eight ? [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]] : [[1, 0], [-1, 0], [0, 1], [0, -1]];
    const [x0, x1, y0, y1] = box;
    const ok = (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1 && cls.inside(x, y) && want(x, y);
    const seen = new Set([from.join()]);
    const stack = [from];
    while (stack.length) {
        const [x, y] = stack.pop();
        for (const [dx, dy] of steps) {
            if (!ok(x + dx, y + dy) || seen.has(`${x + dx},${y + dy}`)) continue;
            seen.add(`${x + dx},${y + dy}`);
            stack.push([x + dx, y + dy]);
        }
    }
    return seen;
}

test('ASIA.PIC: the Bering Strait is open from the Bering Sea to the Chukchi Sea', () => {
    const south = pixel(63.5, -172.0);
    const north = pixel(68.0, -168.5);
    const strait = pixel(65.8, -168.9);
    const box = [Math.min(south[0], north[0], strait[0]) - 4, Math.max(south[0], north[0], strait[0]) + 4, Math.min(north[1], south[1]) - 2, Math.max(north[1], south[1]) + 2];
    // Through pixels drawn in the sea's colour: the coasts' outlines close a strait of a
    // pixel.
    const seaColour = fit.layout.colours.sea;
    const sea = joinedBy(south, (x, y) => drawn.canvas.get(x, y) === seaColour, box, false);
    assert.ok(sea.size > 1, `no sea at (${south})`);
    assert.ok(sea.has(north.join()), `the sea at (${south}) does not reach (${north}) through the strait at (${strait})`);
});

test('ASIA.PIC: the circles of Kamakura and Kyoto lie on the land of Honshu', () => {
    for (const p of fit.points.filter((q) => ['33', '34'].includes(q.id))) {
        const sendai = pixel(38.3, 140.9);
        assert.equal(cls.get(p.x, p.y), LAND, `${p.name}: no land at its point`);
        const land = joinedBy([p.x, p.y], (x, y) => cls.get(x, y) === LAND, [p.x - 30, p.x + 30, p.y - 30, p.y + 30], true);
        assert.ok(land.has(sendai.join()), `${p.name}: the land at (${p.x}, ${p.y}) does not reach Honshu at Sendai (${sendai})`);
    }
    // Most of the painted circle is Honshu's own land, not land added beside it.
    const added = [...drawn.addedLand.values()].filter((id) => id === '33' || id === '34').length;
    assert.ok(added <= 10, `${added} pixels of land added for the circle`);
});

test('ASIA.PIC: Japan is drawn in its arc, not bent into a hook', () => {
    // Kyushu, Shikoku, Honshu's middle and north, Hokkaido: the arc turns by less than 40
    // degrees at each of them.
    const arc = [[32.8, 130.9], [34.6, 134.5], [36.5, 138.5], [39.5, 140.8], [43.3, 142.8]].map(([lat, lon]) => fit.warp(fit.wrap(lon), lat));
    for (let i = 1; i + 1 < arc.length; i++) {
        const a = Math.atan2(arc[i][1] - arc[i - 1][1], arc[i][0] - arc[i - 1][0]);
        const b = Math.atan2(arc[i + 1][1] - arc[i][1], arc[i + 1][0] - arc[i][0]);
        const turn = Math.abs(((((b - a) * 180) / Math.PI + 540) % 360) - 180);
        assert.ok(turn < 40, `the arc turns by ${turn.toFixed(0)} degrees at (${arc[i].map((v) => v.toFixed(0))})`);
    }
});
