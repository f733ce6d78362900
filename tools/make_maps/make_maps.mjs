#!/usr/bin/env node
// Makes the world map and the five continent maps of the program.
//
//   node make_maps.mjs --out DIR [--preview DIR] [--docs DIR] [--only FILE.PIC] [--report]
//
// Reads the place catalogue and the relief markers from the program's sources, the real
// places from content/maps/places.tsv and the recipe from content/maps/recipe.json; writes
// the pictures into --out and, with --preview, PNG previews (plain, and with the points
// drawn over them) and a fit report into the preview folder. It prints the map report's
// summary (per picture: rows near or in the state of their real place, relief markers on
// their feature, land added, largest jump between neighbouring pixels); with --report
// also the report's line of every row and marker.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {loadInputs} from './lib/sources.mjs';
import {foldCheck} from './lib/fit.mjs';
import {landGrid, lakeGrid, keepLakes, lakeShores, borderLines, readBorders, riverLines, selectRiver} from './lib/geo.mjs';
import {buildPicture} from './lib/build.mjs';
import {Canvas, encodePicture, encodePng, previewPixels} from './lib/image.mjs';
import {states1987, pictureReport, summaryLine} from './lib/report.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const placesFile = path.join(repoRoot, 'content/maps/places.tsv');
export const recipeFile = path.join(repoRoot, 'content/maps/recipe.json');
export const bordersFile = path.join(repoRoot, 'content/maps/borders_1987.json');

export function loadGeography(recipe, workDir) {
    const res = recipe.grid_degrees;
    const land = landGrid(res);
    const detail = recipe.shorelines ?? 'l';
    const allLakes = lakeGrid(res, workDir, detail);
    const lakes = keepLakes(allLakes, recipe.lakes.map(([name, lat, lon]) => [lon, lat, name]));
    const then = readBorders(bordersFile);
    const borders = borderLines(then);
    const lines = riverLines(recipe.river_levels, detail, workDir);
    const rivers = new Map();
    for (const [name, r] of Object.entries(recipe.rivers)) rivers.set(name, selectRiver(lines, r.course, r.buffer));
    return {land, lakes, shores: lakeShores(lakes, land, detail, workDir), borders, rivers, stateAt: states1987(then)};
}

function debugPreview(fit, canvas) {
    const sx = fit.layout.mode === 1 ? 4 : 2;
    const sy = 5;
    const img = previewPixels(canvas, fit.layout.mode, sx, sy);
    const put = (x, y, c) => {
        x = Math.round(x);
        y = Math.round(y);
        if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.rgb.set(c, (y * img.width + x) * 3);
    };
    const box = (x0, y0, x1, y1, c) => {
        for (let x = x0; x <= x1; x++) {
            put(x, y0, c);
            put(x, y1, c);
        }
        for (let y = y0; y <= y1; y++) {
            put(x0, y, c);
            put(x1, y, c);
        }
    };
    const line = (x0, y0, x1, y1, c) => {
        const n = Math.max(1, Math.ceil(Math.hypot(x1 - x0, y1 - y0)));
        for (let i = 0; i <= n; i++) put(x0 + ((x1 - x0) * i) / n, y0 + ((y1 - y0) * i) / n, c);
    };
    const red = [255, 0, 0];
    const orange = [255, 150, 0];
    const green = [0, 200, 0];
    const blue = [40, 40, 255];
    for (const p of fit.points) {
        const cx = (p.x + 0.5) * sx;
        const cy = (p.y + 0.5) * sy;
        const mx = (p.mappedX + 0.5) * sx;
        const my = (p.mappedY + 0.5) * sy;
        line(cx, cy, mx, my, p.elsewhere ? orange : blue);
        if (p.kind === 'marker') {
            box(Math.round(cx - 4 * sx), Math.round(cy - 4 * sy), Math.round(cx + 4 * sx - 1), Math.round(cy + 4 * sy - 1), p.elsewhere ? orange : red);
        } else {
            box(Math.round(cx - sx), Math.round(cy - sy), Math.round(cx + sx), Math.round(cy + sy), p.elsewhere ? orange : red);
        }
        box(Math.round(mx - 2), Math.round(my - 2), Math.round(mx + 2), Math.round(my + 2), green);
    }
    return encodePng(img.width, img.height, img.rgb);
}

// Rough 5x7 digits, only for looking at the relief markers over the world map.
const digits = ['01110100011001110101110011000101110', '00100011000010000100001000010001110', '01110100010000100010001000100011111',
    '11111000100010000010000011000101110', '00010001100101010010111110001000010', '11111100001111000001000011000101110',
    '00110010001000011110100011000101110', '11111000010001000100010000100001000', '01110100011000101110100011000101110',
    '01110100011000101111000010001001100'];

// The world map as the relief screen shows it with one chart's markers: each number in
// its text cell (white on black), a background outline and a foreground outline around
// it; and the title sequence's black window with its frame.
function screenPreviews(fit, canvas, markers, previewDir) {
    const base = path.join(previewDir, 'MUNDO');
    const write = (name, c) => {
        const img = previewPixels(c, 2, 2, 5);
        fs.writeFileSync(`${base}_${name}.png`, encodePng(img.width, img.height, img.rgb));
    };
    const copy = () => {
        const c = new Canvas(640, 200);
        c.px.set(canvas.px);
        return c;
    };
    const box = (c, x0, y0, x1, y1, v) => {
        for (let x = x0; x <= x1; x++) {
            c.set(x, y0, v);
            c.set(x, y1, v);
        }
        for (let y = y0; y <= y1; y++) {
            c.set(x0, y, v);
            c.set(x1, y, v);
        }
    };
    const text = (c, row, column, str) => {
        [...str].forEach((ch, i) => {
            const x0 = 8 * (column - 1 + i);
            const y0 = 8 * (row - 1);
            for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) c.set(x0 + x, y0 + y, 0);
            const g = digits[+ch];
            for (let y = 0; y < 7; y++) for (let x = 0; x < 5; x++) if (g[y * 5 + x] === '1') c.set(x0 + 1 + x, y0 + y, 1);
        });
    };
    for (let chart = 1; chart <= 6; chart++) {
        const c = copy();
        for (const m of markers.filter((q) => q.chart === chart)) {
            const w = m.slot === 10 ? 18 : 8;
            text(c, m.row, m.column, String(m.slot));
            box(c, 8 * m.column - 9, 8 * m.row - 9, 8 * m.column + w - 9, 8 * m.row - 1, 0);
            box(c, 8 * m.column - 10, 8 * m.row - 10, 8 * m.column + w - 9, 8 * m.row, 1);
        }
        write(`chart${chart}`, c);
    }
    const t = copy();
    for (let y = 48; y <= 152; y++) for (let x = 104; x <= 543; x++) t.set(x, y, 0);
    box(t, 104, 48, 543, 152, 1);
    box(t, 280, 72, 300, 82, 1);
    write('title', t);
}

function report(fit, fold) {
    const fitted = fit.points.filter((p) => !p.elsewhere);
    const errs = fitted.map((p) => p.error);
    const lines = [`${fit.file}: ${fitted.length} points fitted, max error ${Math.max(...errs).toFixed(2)} px, mean ${(errs.reduce((a, b) => a + b, 0) / errs.length).toFixed(2)} px; Jacobian ${fold.min.toFixed(3)} .. ${fold.max.toFixed(3)}`];
    for (const p of [...fit.points].sort((a, b) => b.error - a.error)) {
        lines.push(`  ${p.id.padEnd(6)} ${p.name.padEnd(24)} at ${String(p.x).padStart(5)},${String(p.y).padStart(4)}  real place at ${p.mappedX.toFixed(1).padStart(6)},${p.mappedY.toFixed(1).padStart(6)}  error ${p.error.toFixed(1).padStart(5)} / ${p.tolerance}${p.elsewhere ? '  ELSEWHERE: ' + p.elsewhere : ''}`);
    }
    return lines.join('\n');
}

export function makeAll({outDir, previewDir, docsDir, only, full}) {
    const inputs = loadInputs(repoRoot, placesFile, recipeFile);
    const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'make_maps-'));
    try {
        const geo = loadGeography(inputs.recipe, workDir);
        const reports = [];
        const stateAt = geo.stateAt;
        const mapReport = [];
        const summaries = [];
        for (const file of Object.keys(inputs.recipe.pictures)) {
            if (only && file !== only) continue;
            const {fit, drawn} = buildPicture(inputs, geo, file);
            const fold = foldCheck(fit);
            const {canvas} = drawn;
            const r = pictureReport(inputs, fit, drawn, stateAt);
            mapReport.push(...r.lines, '');
            summaries.push(summaryLine(r.summary));
            fs.mkdirSync(outDir, {recursive: true});
            fs.writeFileSync(path.join(outDir, file), encodePicture(canvas, fit.layout.mode));
            if (docsDir) {
                // Each picture pixel as 3 x 3 pixels, for the documentation.
                const img = previewPixels(canvas, fit.layout.mode, 3, 3);
                fs.writeFileSync(path.join(docsDir, `map-${path.basename(file, '.PIC').toLowerCase()}.png`), encodePng(img.width, img.height, img.rgb));
            }
            if (previewDir) {
                fs.mkdirSync(previewDir, {recursive: true});
                const base = path.join(previewDir, path.basename(file, '.PIC'));
                const sx = fit.layout.mode === 1 ? 4 : 2;
                const img = previewPixels(canvas, fit.layout.mode, sx, 5);
                fs.writeFileSync(`${base}.png`, encodePng(img.width, img.height, img.rgb));
                fs.writeFileSync(`${base}_points.png`, debugPreview(fit, canvas));
                reports.push(report(fit, fold));
                if (fit.layout.mode === 2) screenPreviews(fit, canvas, inputs.markers, previewDir);
            }
        }
        if (previewDir) {
            fs.writeFileSync(path.join(previewDir, 'fit_report.txt'), reports.join('\n\n') + '\n');
            fs.writeFileSync(path.join(previewDir, 'map_report.txt'), mapReport.join('\n'));
        }
        if (full) console.log(mapReport.join('\n'));
        console.log(summaries.join('\n'));
    } finally {
        fs.rmSync(workDir, {recursive: true, force: true});
    }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const args = process.argv.slice(2);
    const opt = (name) => {
        const i = args.indexOf(name);
        return i >= 0 ? args[i + 1] : undefined;
    };
    const outDir = opt('--out');
    if (!outDir) {
        console.error('usage: node make_maps.mjs --out DIR [--preview DIR] [--docs DIR] [--only FILE.PIC] [--report]');
        process.exit(2);
    }
    makeAll({outDir, previewDir: opt('--preview'), docsDir: opt('--docs'), only: opt('--only'), full: args.includes('--report')});
}
