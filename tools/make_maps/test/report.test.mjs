// The report's lookup of the states of 1987 and of the relief markers' boxes.
import test from 'node:test';
import assert from 'node:assert/strict';
import {pictureReport} from '../lib/report.mjs';
import {markerBox} from '../lib/sources.mjs';
import {built, inputs, geo} from './pictures.mjs';

const stateAt = geo.stateAt;

test('the states of 1987 are found under their towns', () => {
    const cases = [
        ['Leipzig', 12.37, 51.34, 'East Germany'],
        ['Hamburg', 9.99, 53.55, 'West Germany'],
        ['Munich', 11.58, 48.14, 'West Germany'],
        ['Rostock', 12.1, 54.09, 'East Germany'],
        ['Spandau, West Berlin', 13.2, 52.54, 'West Berlin'],
        ['Köpenick, East Berlin', 13.58, 52.44, 'East Germany'],
        ['Kyiv', 30.52, 50.45, 'Soviet Union'],
        ['Tallinn', 24.75, 59.44, 'Soviet Union'],
        ['Ljubljana', 14.51, 46.06, 'Yugoslavia'],
        ['Bratislava', 17.11, 48.15, 'Czechoslovakia'],
        ['Asmara', 38.93, 15.33, 'Ethiopia'],
        ['Juba', 31.58, 4.85, 'Sudan'],
        ["Sana'a", 44.21, 15.35, 'North Yemen'],
        ['Aden', 45.03, 12.8, 'South Yemen'],
        ['Lisbon, on the river bank', -9.14, 38.707, 'Portugal'],
        ['Brandenburg Gate, on the eastern side', 13.3777, 52.5163, 'East Germany'],
        ['Reichstag, on the western side', 13.3761, 52.5186, 'West Berlin'],
        ['the middle of the Atlantic', -30, 30, null],
    ];
    for (const [name, lon, lat, state] of cases) assert.equal(stateAt(lon, lat), state, name);
});

test('a marker box covers its cell and the outlines round it', () => {
    assert.deepEqual(markerBox({slot: 1, row: 1, column: 1}), {x0: -2, x1: 7, y0: -2, y1: 8});
    // A two-digit number is ten pixels wider.
    const wide = markerBox({slot: 10, row: 19, column: 78});
    assert.equal(wide.x1 - wide.x0, 19);
});

test('every relief marker that its cell allows has its feature inside or touching its box', async () => {
    const {fit, drawn} = built['MUNDO.PIC'];
    const {summary} = pictureReport(inputs, fit, drawn, geo.stateAt);
    const listed = inputs.recipe.pictures['MUNDO.PIC'].elsewhere;
    const unlisted = summary.offFeature.filter((id) => !listed[id]);
    assert.deepEqual(unlisted, [], 'off their feature without a reason in the recipe');
    assert.equal(summary.markers, 58);
});

test('every row outside the state of its real place is listed with its reason, and only those', async () => {
    for (const [file, {fit, drawn}] of Object.entries(built)) {
        // The world map holds its rows to the place search's reach, not to a state.
        if (fit.layout.fit.reach_boxes) continue;
        const {summary} = pictureReport(inputs, fit, drawn, geo.stateAt);
        assert.deepEqual(summary.wrong, [], `${file}: rows in another state without a reason in the recipe`);
        const listed = Object.keys(inputs.recipe.pictures[file].other_state ?? {}).sort();
        assert.deepEqual([...summary.listedState].sort(), listed, `${file}: rows listed in another state that are in their own`);
    }
});
