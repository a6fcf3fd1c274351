// Serves the built page (build-web/web/) over HTTP: each file as the build precompressed it
// beside itself (NAME.br, NAME.gz), in the encoding the browser accepts, with Vary and an
// ETag so that a browser revalidates instead of fetching again. run.sh --web, the page's
// tests and the benchmark all serve through it.
//   node scripts/serve_web.mjs DIR [PORT [HOST]]   serves DIR until Ctrl+C (8080, 127.0.0.1)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.bin': 'application/octet-stream',
};

// The precompressed forms, best first, with the suffix the build gives their files.
const ENCODINGS = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];

// The codings of an Accept-Encoding header that the browser takes (q above 0).
export function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of (header || '').split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (coding && !(q && Number(q.slice(2)) === 0)) accepted.add(coding);
  }
  return accepted;
}

async function fileStat(path) {
  try {
    const st = await stat(path);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// The file a request names, or null when it names none under `root`.
function fileOf(root, url) {
  let path;
  try {
    path = normalize(decodeURIComponent(new URL(url, 'http://x').pathname));
  } catch {
    return null;
  }
  const file = join(root, path.endsWith(sep) || path.endsWith('/') ? `${path}index.html` : path);
  return file.startsWith(root + sep) ? file : null;
}

// What to send for `file`: the best precompressed form the browser accepts that is not
// older than the file itself (a file changed since the build is sent as it is).
async function representation(file, st, accepted) {
  for (const { name, suffix } of ENCODINGS) {
    if (!accepted.has(name)) continue;
    const packed = await fileStat(file + suffix);
    if (packed && packed.mtimeMs >= st.mtimeMs) return { path: file + suffix, encoding: name, size: packed.size };
  }
  return { path: file, encoding: null, size: st.size };
}

async function answer(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileOf(root, req.url);
  const st = file && (await fileStat(file));
  if (!st) {
    res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
    return;
  }
  const sent = await representation(file, st, acceptedEncodings(req.headers['accept-encoding']));
  const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${sent.encoding ? `-${sent.encoding}` : ''}"`;
  const headers = {
    'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
    // The names carry no version: a browser asks each time whether its copy is still the
    // build's (a 304 when it is); the service worker keeps the page for going offline.
    'Cache-Control': 'no-cache',
    ETag: tag,
    Vary: 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  const known = (req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (known.includes(tag)) {
    res.writeHead(304, headers).end();
    return;
  }
  if (sent.encoding) headers['Content-Encoding'] = sent.encoding;
  headers['Content-Length'] = sent.size;
  const body = req.method === 'HEAD' ? null : await readFile(sent.path);
  res.writeHead(200, headers).end(body);
}

// Serves `root` on `host`:`port` (0: a free port); resolves to { url, close, bytesSent },
// bytesSent() counting every byte the server has written, headers and all.
export function serve(root, { port = 0, host = '127.0.0.1' } = {}) {
  const top = resolve(root);
  const server = createServer((req, res) => {
    answer(top, req, res).catch((e) => {
      if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(`${e.message}\n`);
    });
  });
  const sockets = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  const bytesSent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes);
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolvePromise({
        url: `http://${host}:${address.port}/`,
        bytesSent,
        // Ends every connection too, so that a browser finds the server gone at once.
        close: () => new Promise((r) => {
          server.close(r);
          server.closeAllConnections();
        }),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, port = '8080', host = '127.0.0.1'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node scripts/serve_web.mjs DIR [PORT [HOST]]');
    process.exit(2);
  }
  serve(root, { port: Number(port), host }).then(
    ({ url }) => console.log(`mme in the browser: ${url}  (Ctrl+C ends)`),
    (e) => {
      console.error(`serve_web: cannot serve on ${host}:${port}: ${e.message}`);
      process.exit(1);
    });
}
