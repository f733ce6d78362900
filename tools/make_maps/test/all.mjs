// Every map test file in one process, so that the six pictures are built once for all of
// them (node --test runs each file it is given in a process of its own).
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
for (const name of fs.readdirSync(here).filter((n) => n.endsWith('.test.mjs')).sort()) await import(path.join(here, name));
