// The six pictures as make_maps builds them (fit, anchors, drawing), for the tests.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {loadInputs} from '../lib/sources.mjs';
import {loadGeography} from '../make_maps.mjs';
import {buildPicture} from '../lib/build.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const inputs = loadInputs(repo, path.join(repo, 'content/maps/places.tsv'), path.join(repo, 'content/maps/recipe.json'));
const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'make_maps-test-'));
export const geo = loadGeography(inputs.recipe, workDir);
fs.rmSync(workDir, {recursive: true, force: true});
export const built = Object.fromEntries(Object.keys(inputs.recipe.pictures).map((f) => [f, buildPicture(inputs, geo, f)]));
