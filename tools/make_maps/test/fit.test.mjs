// Checks every catalogue row and relief marker against the warp that its picture is
// drawn with: fitted points within their tolerance, listed ones with a reason, no folds.
import test from 'node:test';
import assert from 'node:assert/strict';
import {foldCheck} from '../lib/fit.mjs';
import {makeProjection} from '../lib/warp.mjs';
import {inputs, built} from './pictures.mjs';
import {targetAt, targetHolds} from '../lib/sources.mjs';

const {recipe, places} = inputs;
const fits = Object.fromEntries(Object.entries(built).map(([f, b]) => [f, b.fit]));

test('the program tables are read in full', () => {
    assert.equal(inputs.catalogue.length, 96);
    assert.equal(inputs.markers.length, 58);
    assert.equal(inputs.catalogue[95].name, 'O LOCH NESS');
    assert.deepEqual(inputs.markers.find((m) => m.id === 'm6.2'), {id: 'm6.2', chart: 6, slot: 2, name: 'TONGA', row: 17, column: 80});
});

test('every catalogue row and marker is fitted on its pictures', () => {
    const count = Object.fromEntries(Object.entries(fits).map(([f, fit]) => [f, fit.points.length]));
    assert.equal(count['MUNDO.PIC'], 96 + 58);
    const continentRows = ['EUROPA.PIC', 'AFRICA.PIC', 'AMERNOR.PIC', 'AMERSUL.PIC', 'ASIA.PIC'].reduce((s, f) => s + count[f], 0);
    assert.equal(continentRows, 96);
});

for (const [file, fit] of Object.entries(fits)) {
    test(`${file}: points within their tolerance`, async (t) => {
        const world = file === 'MUNDO.PIC';
        for (const p of fit.points) {
            await t.test(`${p.id} ${p.name}`, () => {
                if (p.elsewhere) return;
                const standard = world ? (p.kind === 'marker' ? recipe.tolerances.marker : recipe.tolerances.world) : recipe.tolerances.continent;
                if (p.tolerance > standard) {
                    assert.ok(!world, 'the world map allows no wider tolerance');
                    assert.ok(p.tolerance <= 10, `tolerance ${p.tolerance} above 10 pixels`);
                    assert.notEqual(places.get(p.id).note, '', 'a wider tolerance is explained in the table');
                }
                if (p.kind === 'row' && p.box) {
                    // Held to the place search's reach instead of a distance.
                    const corner = targetAt(p.mappedX, p.mappedY);
                    assert.ok(targetHolds(corner, p.x, p.y), `real place maps to (${p.mappedX.toFixed(1)}, ${p.mappedY.toFixed(1)}); the target there does not hold (${p.x}, ${p.y})`);
                    return;
                }
                assert.ok(p.error <= p.tolerance, `real place maps to (${p.mappedX.toFixed(1)}, ${p.mappedY.toFixed(1)}), ${p.error.toFixed(2)} px from (${p.x}, ${p.y}); tolerance ${p.tolerance}`);
            });
        }
    });

    test(`${file}: the warp does not fold`, () => {
        const {min, max} = foldCheck(fit);
        // Longitude grows to the right and latitude upwards, so the determinant is negative.
        assert.ok(max < 0, `Jacobian determinant reaches ${max}`);
        assert.ok(max / min > 0.02, `the map is squeezed ${(min / max).toFixed(0)} times more in one place than another`);
    });
}

test('rows and markers shown elsewhere are few and explained', () => {
    let worldRows = 0;
    let continentRows = 0;
    for (const [file, fit] of Object.entries(fits)) {
        for (const p of fit.points) {
            if (!p.elsewhere) continue;
            assert.ok(p.elsewhere.length > 20, `${file} ${p.id}: reason too short`);
            assert.notEqual(places.get(p.id).note, '', `${p.id}: the table gives no note`);
            if (p.kind === 'marker') continue;
            if (file === 'MUNDO.PIC') worldRows++;
            else continentRows++;
        }
    }
    assert.ok(worldRows <= 8, `${worldRows} rows of the world map listed as elsewhere`);
    assert.ok(continentRows <= 16, `${continentRows} rows of the continent maps listed as elsewhere`);
    for (const file of Object.keys(recipe.pictures)) {
        for (const id of Object.keys(recipe.pictures[file].elsewhere ?? {})) {
            assert.ok(fits[file].points.some((p) => p.id === id), `${file} lists ${id}, which is not on it`);
        }
    }
});

test('every locator disc lies on land of the map, or is listed with its reason', () => {
    for (const [file, {fit, drawn}] of Object.entries(built)) {
        const listed = recipe.pictures[file].painted_discs ?? {};
        for (const [id, reason] of Object.entries(listed)) {
            assert.ok(fit.points.some((p) => p.id === id && p.kind === 'row'), `${file} lists ${id}, which is not on it`);
            assert.ok(reason.length > 20, `${file} ${id}: reason too short`);
        }
        const unlisted = [...(fit.painted ?? [])].filter((id) => !listed[id]);
        assert.deepEqual(unlisted, [], `${file}: discs painted as land without a reason in the recipe`);
        // Only the listed discs add land that the geography does not give.
        for (const [k, id] of drawn.addedLand) assert.ok(listed[id], `${file}: land added at (${k % fit.layout.width}, ${Math.floor(k / fit.layout.width)}) for ${id}`);
    }
});

// Each picture's base projection (the Asia map's with its western enlargement) is undone
// exactly by its inverse over the picture's area, and the enlargement leaves the plane east
// of its pivot as the plain projection has it, so that the fitted points keep their places.
test('the base projections are inverted exactly', async (t) => {
    for (const [file, layout] of Object.entries(recipe.pictures)) {
        await t.test(file, () => {
            const projection = makeProjection(layout.projection);
            const [w, e, s, n] = layout.area;
            for (let i = 0; i <= 40; i++) {
                for (let j = 0; j <= 40; j++) {
                    const lon = w + ((e - w) * i) / 40;
                    const lat = Math.max(-85, Math.min(85, s + ((n - s) * j) / 40));
                    if (Math.abs(lon - projection.lon0) >= 179.5) continue;
                    const back = projection.inverse(...projection.forward(lon, lat));
                    assert.ok(back, `(${lon}, ${lat}) has no inverse`);
                    assert.ok(Math.abs(back[0] - lon) < 1e-6 && Math.abs(back[1] - lat) < 1e-6, `(${lon}, ${lat}) comes back as (${back[0]}, ${back[1]})`);
                }
            }
        });
    }
    await t.test('the western enlargement', () => {
        const {west_zoom: zoom, ...plain} = recipe.pictures['ASIA.PIC'].projection;
        assert.ok(zoom, 'the Asia map names its western enlargement');
        const zoomed = makeProjection({...plain, west_zoom: zoom});
        const base = makeProjection(plain);
        for (const p of fits['ASIA.PIC'].points) assert.deepEqual(zoomed.forward(p.lon, p.lat), base.forward(p.lon, p.lat), `${p.id} ${p.name} lies west of the pivot`);
        // West of the pivot a degree takes more of the plane than in the plain projection.
        const span = (p, lon, lat) => Math.hypot(...p.forward(lon + 1, lat).map((c, k) => c - p.forward(lon, lat)[k]));
        for (const [lon, lat] of [[40, 42], [50, 40], [30, 30]]) assert.ok(span(zoomed, lon, lat) > 1.3 * span(base, lon, lat), `(${lon}, ${lat}) not enlarged`);
    });
});
