// The page as an app in headless Chromium: what it costs on the wire, its manifest and icons,
// its start with no network and a new build taking over, its help, and the try-out's page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startBrowser, openPage, assertNoProblems, fixtureScreen, screenRows, waitFor, waitForText,
  moveTo, upload, saveAs, recordIntoUp, WEB_DIR, DATA_DIR,
} from './harness.js';

// Each test that needs the worker kept or the server stopped has a browser of its own; the
// rest share one, each in a context of its own.
let shared;
before(async () => { shared = await startBrowser(); });
after(async () => { await shared.close(); });

async function freshTab(query = '') {
  return openPage(shared, query, await shared.browser.createBrowserContext());
}

// Once the service worker has kept the page's files and answers the page.
async function kept(page) {
  await waitFor(page, () => navigator.serviceWorker && navigator.serviceWorker.controller, 'the page kept by its service worker');
}

async function keptCaches(page) {
  return page.evaluate(async () => (await caches.keys()).sort());
}

test('the whole page arrives compressed in at most 200 KB', async (t) => {
  const session = await startBrowser();
  try {
    const tab = await openPage(session);
    await kept(tab.page);
    // Everything the server wrote: the page, its modules, the program, the font, the
    // manifest and its icons, and the service worker with what it kept (revalidated).
    const bytes = session.server.bytesSent();
    t.diagnostic(`the first visit took ${bytes} bytes from the server`);
    assert.ok(bytes <= 200 * 1024, `${bytes} bytes on the wire, more than 200 KB`);
    assertNoProblems(tab);
  } finally {
    await session.close();
  }
});

test('each file comes precompressed as the browser accepts it, with Vary and an ETag', async () => {
  const { server } = shared;
  const get = (path, headers) => fetch(server.url + path, { headers });
  const raw = readFileSync(join(WEB_DIR, 'mme.wasm'));
  const CASES = [
    { accept: 'gzip, deflate, br', encoding: 'br' },
    { accept: 'gzip', encoding: 'gzip' },
    { accept: 'br;q=0, gzip', encoding: 'gzip' },
    { accept: 'identity', encoding: null },
    { accept: '', encoding: null },
  ];
  for (const c of CASES) {
    const r = await get('mme.wasm', { 'Accept-Encoding': c.accept });
    assert.equal(r.status, 200, c.accept);
    assert.equal(r.headers.get('content-encoding'), c.encoding, `Accept-Encoding: ${c.accept}`);
    assert.equal(r.headers.get('content-type'), 'application/wasm');
    assert.equal(r.headers.get('vary'), 'Accept-Encoding');
    assert.equal(r.headers.get('cache-control'), 'no-cache');
    // fetch() undoes the encoding: the bytes are the file's.
    assert.deepEqual(Buffer.from(await r.arrayBuffer()), raw, `the bytes of mme.wasm for ${c.accept}`);
    const again = await get('mme.wasm', { 'Accept-Encoding': c.accept, 'If-None-Match': r.headers.get('etag') });
    assert.equal(again.status, 304, `revalidated for ${c.accept}`);
  }
  assert.equal((await get('index.html', { 'Accept-Encoding': 'gzip' })).headers.get('etag') !==
    (await get('index.html', { 'Accept-Encoding': 'br' })).headers.get('etag'), true, 'each encoding its own ETag');
  assert.equal((await get('', {})).headers.get('content-type'), 'text/html; charset=utf-8');
  assert.equal((await get('manifest.webmanifest', {})).headers.get('content-type'), 'application/manifest+json');
  assert.equal((await get('NOPE.TXT', {})).status, 404);
  assert.equal((await get('..%2F..%2Fetc%2Fpasswd', {})).status, 404);
  assert.equal((await fetch(server.url, { method: 'POST' })).status, 405);
});

test('the manifest is valid, its icons load, and the page can be installed', async () => {
  const session = await startBrowser();
  try {
    const tab = await openPage(session);  // the default context: an incognito one installs nothing
    const { page, cdp } = tab;
    await kept(page);
    const { errors, data, url } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, [], 'the manifest parses without errors');
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.short_name, 'mme');
    for (const icon of manifest.icons) {
      const [width, height] = icon.sizes.split('x').map(Number);
      const size = await page.evaluate(async (src) => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return [bitmap.width, bitmap.height];
      }, new URL(icon.src, url).href);
      assert.deepEqual(size, [width, height], `${icon.src} decodes at ${icon.sizes}`);
    }
    // The icon draws the PC's glyphs: more than one colour, black around them.
    const colours = await page.evaluate(async () => {
      const bitmap = await createImageBitmap(await (await fetch('icon-192.png')).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const seen = new Set();
      for (let i = 0; i < pixels.length; i += 4) seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      return { count: seen.size, corner: [pixels[0], pixels[1], pixels[2]] };
    });
    assert.ok(colours.count >= 3, `the icon has ${colours.count} colours`);
    assert.deepEqual(colours.corner, [0, 0, 0]);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    assertNoProblems(tab);
  } finally {
    await session.close();
  }
});

test('the page starts again with no network, the editor and the try-out', async () => {
  const session = await startBrowser();
  try {
    const setup = await openPage(session);
    await kept(setup.page);
    await upload(setup.page, [join(DATA_DIR, 'example.TMU')], ['EXAMPLE.TMU']);
    await session.server.close();
    // The server is gone: a new tab, a reload and the try-out all start from what is kept.
    const tab = await openPage(session);
    assert.deepEqual(await screenRows(tab.page), fixtureScreen('main_screen.txt'));
    await tab.page.reload();
    await waitFor(tab.page, () => window.mmeTest.firstFrame, 'the first frame after a reload with no network');
    await waitForText(tab.page, 1, 'File');
    const tryOut = await openPage(session, '?try=EXAMPLE.TMU');
    await waitForText(tryOut.page, 24, ' Trying C:EXAMPLE.TMU');
    for (const t of [setup, tab, tryOut]) assertNoProblems(t);
  } finally {
    await session.close();
  }
});

// A build of the page in a folder of the test's own, to be changed as a new build would.
function copyOfTheBuild() {
  const dir = mkdtempSync(join(tmpdir(), 'mme-web-build-'));
  cpSync(WEB_DIR, dir, { recursive: true });
  return dir;
}

test('a new build replaces the kept files at the next start, and the page says so', async () => {
  const dir = copyOfTheBuild();
  const session = await startBrowser(dir);
  try {
    const tab = await openPage(session);
    const { page } = tab;
    await kept(page);
    const [before] = await keptCaches(page);
    // The new build: another page (its compressed forms now older than it, so not sent) and
    // the worker that its hash names.
    const html = join(dir, 'index.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace('<title>mme</title>', '<title>mme</title><meta name="build" content="new">'));
    const worker = join(dir, 'service_worker.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/"version":"[0-9a-f]+"/, '"version":"0123456789abcdef"'));
    rmSync(`${worker}.br`);
    rmSync(`${worker}.gz`);

    await page.reload();
    await waitFor(page, () => window.mmeTest.firstFrame, 'the first frame of the kept build');
    assert.equal(await page.$('meta[name="build"]'), null, 'this start is still the kept build');
    await waitFor(page, () => /A new version of mme is kept/.test(document.getElementById('message').textContent), 'the page saying a new version is kept');
    await waitFor(page, async (kept) => (await caches.keys()).join() === kept, `the new build kept in place of ${before}`, 'mme-page-0123456789abcdef');

    await page.reload();
    await waitFor(page, () => window.mmeTest.firstFrame, 'the first frame of the new build');
    assert.notEqual(await page.$('meta[name="build"]'), null, 'the next start is the new build');
    assert.equal(await page.$eval('#message', (e) => e.textContent), '', 'nothing more to say');
    assertNoProblems(tab);
  } finally {
    await session.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the help is found under the title of the page and says how mme is worked', async () => {
  const tab = await freshTab();
  const { page } = tab;
  const top = (selector) => page.$eval(selector, (e) => e.getBoundingClientRect().top);
  const summary = await page.$('#help summary');
  assert.ok(await summary.isVisible(), 'the help is shown');
  assert.ok(await top('#about') < await top('#help') && await top('#help') < await top('#drive'),
    'the help stands between the title and the drive');
  await summary.click();
  assert.equal(await page.$eval('#help', (e) => e.open), true);
  assert.deepEqual(await page.$$eval('#help h3', (hs) => hs.map((h) => h.textContent)),
    ['The mouse', 'The File box', 'Undo and redo', 'Keys the browser keeps', 'Where the files live']);
  assertNoProblems(tab);
  await tab.context.close();
});

// The try-out's page: what does not apply to it is not shown, and it names files as the PC does.
test('the try-out names its file as the PC does, and shows only what applies to it', async () => {
  const context = await shared.browser.createBrowserContext();
  const setup = await openPage(shared, '', context);
  // A menu text file under an image's name.
  const dir = mkdtempSync(join(tmpdir(), 'mme-web-files-'));
  writeFileSync(join(dir, 'TEXT.TMU'), readFileSync(join(DATA_DIR, 'example.TMT')));
  await upload(setup.page, [join(DATA_DIR, 'example.TMU'), join(dir, 'TEXT.TMU')], ['EXAMPLE.TMU', 'TEXT.TMU']);
  rmSync(dir, { recursive: true, force: true });
  const CASES = [
    { query: '?try=NOPE.TMU', ended: 'mme could not start: C:NOPE.TMU: cannot read (No such file or directory)' },
    { query: '?try=TEXT.TMU', ended: 'mme could not start: C:TEXT.TMU: looks like a menu text file (load it as a .TMT file in the editor and save it: Save writes its image)' },
    { query: '?try=EXAMPLE.TMU', status: ' Trying C:EXAMPLE.TMU ' },
  ];
  for (const c of CASES) {
    const tab = await openPage(shared, c.query, context);
    if (c.ended) {
      await waitFor(tab.page, () => window.mmeTest.ended, `the try-out of ${c.query} ended`);
      assert.equal(await tab.page.$eval('#ended', (e) => e.textContent), c.ended);
    } else {
      await waitForText(tab.page, 24, c.status);
    }
    assert.equal(await tab.page.title(), `mme \u2014 try C:${c.query.slice('?try='.length)}`);
    const shown = await tab.page.$$eval('#panel > section, #panel > details', (all) => all.filter((e) => !e.hidden).map((e) => e.id));
    assert.deepEqual(shown, ['about', 'log', 'keys'], `${c.query}: no drive, upload or editor help`);
    assertNoProblems(tab);
    await tab.page.close();
  }
  await context.close();
});

test('the try-out wraps a long send over the rows of its Sent area', async () => {
  const setup = await freshTab();
  // The macro Up, which moving up sends, made longer than a row.
  const f1s = Array.from({ length: 24 }, () => ['F1']);
  await recordIntoUp(setup.page, f1s);
  await saveAs(setup.page, 'long');
  const tab = await openPage(shared, '?try=LONG.TMU', setup.context);
  const { page } = tab;
  await waitForText(page, 24, ' Trying C:LONG.TMU ');
  await moveTo(page, 40, 12);
  await moveTo(page, 40, 10);
  await waitFor(page, () => document.getElementById('screen-text').textContent.split('\n')[23].includes('[F1]'), 'the send on the second row');
  const rows = await screenRows(page);
  const sent = `${rows[22].trimEnd()} ${rows[23].trimEnd()}`;
  assert.match(sent, /^\[UP\]( \[F1\]){24}( x \d+)?$/, `the whole send over two rows: ${rows[22]} / ${rows[23]}`);
  assertNoProblems(tab);
  await setup.context.close();
});
