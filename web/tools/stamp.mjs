// Finishes the built page: draws its icons and writes the service worker's list of files and its version (a
// hash of everything it lists, so a new build replaces the cached copy).
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { writeIcon } from './icons.mjs';

const dir = process.argv[2];
writeIcon(join(dir, 'icon-192.png'), 192);
writeIcon(join(dir, 'icon-512.png'), 512);

const files = readdirSync(dir).filter((f) => f !== 'sw.js' && statSync(join(dir, f)).isFile()).sort();
const hash = createHash('sha256');
for (const f of files) hash.update(f).update(readFileSync(join(dir, f)));
const sw = readFileSync(join(dir, 'sw.js'), 'utf8')
  .replace('__ROLVAND_VERSION__', hash.digest('hex').slice(0, 16))
  .replace('__ROLVAND_FILES__', JSON.stringify(['./', ...files]));
writeFileSync(join(dir, 'sw.js'), sw);
