// Writes each of the page's files compressed beside itself, NAME.br (Brotli) and NAME.gz
// (gzip), at the strongest settings, for a server to send as they stand (scripts/
// serve_web.mjs; nginx's gzip_static and brotli_static read the same names). A form that
// would not be smaller than the file is not written, and an old one is removed.
//   node web/tools/precompress.mjs DIR FILE...   FILE... are under DIR
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const FORMS = [
  { suffix: '.br', compress: (bytes) => brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }) },
  { suffix: '.gz', compress: (bytes) => gzipSync(bytes, { level: constants.Z_BEST_COMPRESSION }) },
];

const [dir, ...files] = process.argv.slice(2);
if (!dir || files.length === 0) {
  console.error('usage: node precompress.mjs DIR FILE...');
  process.exit(2);
}
for (const file of files) {
  const path = join(dir, file);
  const bytes = readFileSync(path);
  for (const { suffix, compress } of FORMS) {
    const packed = compress(bytes);
    if (packed.length < bytes.length) writeFileSync(path + suffix, packed);
    else rmSync(path + suffix, { force: true });
  }
}
