// Writes the page's service worker for one build: the worker's source with its BUILD line
// naming the files to keep and their version, a hash of the worker and of every one of
// those files, so that any change to them makes a new worker and a new cache.
//   node web/tools/stamp_worker.mjs WORKER_SOURCE OUT DIR FILE...   FILE... are under DIR
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, out, dir, ...files] = process.argv.slice(2);
if (!source || !out || !dir || files.length === 0) {
  console.error('usage: node stamp_worker.mjs WORKER_SOURCE OUT DIR FILE...');
  process.exit(2);
}
const worker = readFileSync(source, 'utf8');
const hash = createHash('sha256').update(worker);
const sorted = [...new Set(files)].sort();
for (const file of sorted) {
  const bytes = readFileSync(join(dir, file));
  hash.update(`${file}\0${bytes.length}\0`).update(bytes);
}
const build = { version: hash.digest('hex').slice(0, 16), files: sorted };
const line = /^const BUILD = .*;(.*)$/m;
if (!line.test(worker)) {
  console.error(`stamp_worker: ${source} has no line "const BUILD = ...;" to write the build into`);
  process.exit(1);
}
writeFileSync(out, worker.replace(line, (_, comment) => `const BUILD = ${JSON.stringify(build)};${comment}`));
