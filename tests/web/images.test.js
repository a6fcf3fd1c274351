// Disk images in headless Chromium: a floppy made by mkfs.fat with the worked example copied
// in by mcopy becomes drive A: when uploaded (B: for a second one, known by its boot sector),
// its files listed; the editor loads from A: and saves into it under a new name; the image's
// download holds the files byte for byte and fsck.fat finds it clean; a reload keeps it. An
// image file "opened" in place (a file handle of the browser's own private file system
// standing in for the picker's) is written at the save.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startBrowser, openPage, assertNoProblems, fixture, waitFor, waitForText, click, moveTo,
  downloaded, clearDownloads, startSave, reloadSeeingDialogs, storeElsewhere, DATA_DIR,
} from './harness.js';

let session, folder;
before(async () => {
  session = await startBrowser();
  folder = mkdtempSync(join(tmpdir(), 'mme-web-images-'));
});
after(async () => {
  await session.close();
  rmSync(folder, { recursive: true, force: true });
});

const sbin = (tool) => `/usr/sbin/${tool}`;
const mtools = { env: { ...process.env, MTOOLS_SKIP_CHECK: '1' } };

// A 1.44 MB floppy holding the worked example, at `path`.
function floppyWithExample(path) {
  execFileSync(sbin('mkfs.fat'), ['-C', path, '1440'], { stdio: 'ignore' });
  for (const ext of ['TMT', 'TMU'])
    execFileSync('mcopy', ['-i', path, join(DATA_DIR, `example.${ext}`), `::EXAMPLE.${ext}`], mtools);
  return path;
}

// A file of the image, read by mtools.
function mcopyOut(image, name) {
  const out = join(mkdtempSync(join(folder, 'out-')), name);
  execFileSync('mcopy', ['-n', '-i', image, `::${name}`, out], mtools);
  return readFileSync(out);
}

function fsckClean(image) {
  try {
    execFileSync(sbin('fsck.fat'), ['-n', image], { encoding: 'utf8' });
  } catch (e) {
    assert.fail(`fsck.fat -n ${image} failed:\n${e.stdout}${e.stderr}`);
  }
}

// The files the panel lists on a drive's image.
const imageFiles = (page, letter) => page.$$eval(`#image-${letter} .files .name`, (all) => all.map((e) => e.textContent));

async function waitForImageFiles(page, letter, names) {
  await waitFor(page, ({ letter, n }) =>
    JSON.stringify([...document.querySelectorAll(`#image-${letter} .files .name`)].map((e) => e.textContent)) === n,
  `drive ${letter}: listing ${names.join(', ')}`, { letter, n: JSON.stringify(names) });
}

async function uploadFiles(page, paths) {
  const input = await page.$('#upload');
  await input.uploadFile(...paths);
}

// The File box, Load, the drive box and drive `letter`, and `name` chosen from its list.
async function loadFromDrive(page, letter, name) {
  await click(page, 58, 1);
  await waitForText(page, 3, '║ Load  ║', 59);
  await click(page, 62, 3);
  // The list stands once the current drive's files are read (after the pause of a drive
  // without any).
  await waitForText(page, 4, '╓─↑───', 62);
  await click(page, 69, 4);
  await waitForText(page, 5, '║ A: ║', 71);
  const row = 5 + letter.charCodeAt(0) - 'A'.charCodeAt(0);
  await moveTo(page, 73, row);
  await click(page, 73, row);
  await waitFor(page, (n) => document.getElementById('screen-text').textContent.split('\n')
    .some((r) => r.slice(62, 78).includes(n)), `${name} in the list of ${letter}:`, name);
  const rows = (await page.$eval('#screen-text', (e) => e.textContent)).split('\n');
  const at = rows.findIndex((r) => r.slice(62, 78).includes(name));
  const col = rows[at].indexOf(name, 62) + 1;
  await click(page, col, at);
  await waitForText(page, 24, 'L_Btn/Loading, R_Btn/Abort');
  await click(page, col, at);
  await waitFor(page, (n) => document.getElementById('screen-text').textContent.split('\n')[1].includes(n),
    `${name} in the title bar`, name);
}

// Saves under `name` (with its drive), waited for until the browser keeps it.
async function saveAs(page, name) {
  await startSave(page, name);
  const keeps = await page.evaluate(() => window.mmeTest.keeps);
  await click(page, 62, 4);
  await waitFor(page, (k) => window.mmeTest.keeps > k, 'the save kept', keeps);
  await click(page, 62, 4, 'right');
}

async function downloadImage(page, letter, name) {
  clearDownloads(session);
  await page.click(`a.image-download[data-file="${letter}"]`);
  const path = join(session.downloads, name);
  await downloaded(session, name);
  const copy = join(mkdtempSync(join(folder, 'dl-')), name);
  copyFileSync(path, copy);
  return copy;
}

test('an uploaded floppy is drive A:, loaded from, saved into, downloaded whole and kept over a reload', async () => {
  const context = await session.browser.createBrowserContext();
  const tab = await openPage(session, '', context);
  const { page } = tab;
  const image = floppyWithExample(join(mkdtempSync(join(folder, 'img-')), 'MENU.IMG'));
  const before = readFileSync(image);
  await uploadFiles(page, [image]);
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  assert.deepEqual(await page.$$eval('#files .name', (all) => all.length), 0, 'nothing of the image lands on C:');

  await loadFromDrive(page, 'A', 'EXAMPLE');
  await saveAs(page, 'A:NEWMENU');
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU', 'NEWMENU.TMT', 'NEWMENU.TMU']);

  const saved = await downloadImage(page, 'A', 'MENU.IMG');
  assert.equal(readFileSync(saved).length, before.length, 'the whole image');
  const CASES = [
    { file: 'EXAMPLE.TMT', is: 'example.TMT' }, { file: 'EXAMPLE.TMU', is: 'example.TMU' },
    { file: 'NEWMENU.TMT', is: 'example.TMT' }, { file: 'NEWMENU.TMU', is: 'example.TMU' },
  ];
  for (const { file, is } of CASES) assert.deepEqual(mcopyOut(saved, file), fixture(is), `${file} in the image`);
  fsckClean(saved);

  // A second image, known by its boot sector alone, is B:.
  const plain = join(mkdtempSync(join(folder, 'img-')), 'floppy');
  writeFileSync(plain, before);
  await uploadFiles(page, [plain]);
  await waitForImageFiles(page, 'B', ['EXAMPLE.TMT', 'EXAMPLE.TMU']);

  assert.deepEqual(await reloadSeeingDialogs(page), []);
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU', 'NEWMENU.TMT', 'NEWMENU.TMU']);
  await waitForImageFiles(page, 'B', ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  const again = await downloadImage(page, 'A', 'MENU.IMG');
  assert.deepEqual(readFileSync(again), readFileSync(saved), 'the reload kept the image as saved');
  await loadFromDrive(page, 'A', 'NEWMENU');

  // Taken away, the drive is gone from the panel and from the page's storage.
  page.once('dialog', (d) => d.accept());
  await page.click('a.image-remove[data-file="B"]');
  await waitFor(page, () => !document.getElementById('image-B'), 'B: taken away');
  assert.deepEqual(await reloadSeeingDialogs(page), []);
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU', 'NEWMENU.TMT', 'NEWMENU.TMU']);
  assert.equal(await page.$('#image-B'), null, 'B: stays without an image');
  assertNoProblems(tab);
  await context.close();
});

test('an image file opened in place is written at the save', async () => {
  const context = await session.browser.createBrowserContext();
  const bytes = readFileSync(floppyWithExample(join(mkdtempSync(join(folder, 'img-')), 'DOS.IMG')));
  // The picker answers with a file of the browser's private file system holding the image.
  const tab = await openPage(session, '', context);
  const { page } = tab;
  await page.evaluate(async (base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle('DOS.IMG', { create: true });
    const writable = await handle.createWritable();
    await writable.write(data);
    await writable.close();
    window.showOpenFilePicker = async () => [handle];
  }, bytes.toString('base64'));
  await page.evaluate(() => {
    document.getElementById('open-image').hidden = false;
  });
  await page.click('#open-image-file');
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  await loadFromDrive(page, 'A', 'EXAMPLE');
  await saveAs(page, 'A:INPLACE');
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU', 'INPLACE.TMT', 'INPLACE.TMU']);
  const written = await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const file = await (await root.getFileHandle('DOS.IMG')).getFile();
    return [...new Uint8Array(await file.arrayBuffer())];
  });
  const path = join(mkdtempSync(join(folder, 'fs-')), 'DOS.IMG');
  writeFileSync(path, Buffer.from(written));
  assert.deepEqual(mcopyOut(path, 'INPLACE.TMT'), fixture('example.TMT'));
  assert.deepEqual(mcopyOut(path, 'INPLACE.TMU'), fixture('example.TMU'));
  fsckClean(path);
  assertNoProblems(tab);
  await context.close();
});

test('a save into an image the browser has no room for leaves the image as it was', async () => {
  let origin;
  const context = await session.browser.createBrowserContext();
  const tab = await openPage(session, '', context, async (cdp, o) => {
    origin = o;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 3 << 20 });
  });
  const { page, cdp } = tab;
  const image = floppyWithExample(join(mkdtempSync(join(folder, 'img-')), 'FULL.IMG'));
  await uploadFiles(page, [image]);
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  await loadFromDrive(page, 'A', 'EXAMPLE');
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  assert.equal(await storeElsewhere(page, 2 << 20), 'QuotaExceededError', 'the storage is full');
  await startSave(page, 'A:REFUSED');
  await click(page, 62, 4);
  await waitForText(page, 24, 'Disk I/O Error, Abort Save', 9);
  await click(page, 62, 4, 'right');
  assert.deepEqual(readFileSync(await downloadImage(page, 'A', 'FULL.IMG')), readFileSync(image),
    'the image as uploaded');
  assert.deepEqual(await imageFiles(page, 'A'), ['EXAMPLE.TMT', 'EXAMPLE.TMU']);

  // With room again, the next save stands on the image as it was put back.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 64 << 20 });
  await saveAs(page, 'A:KEPT');
  await waitForImageFiles(page, 'A', ['EXAMPLE.TMT', 'EXAMPLE.TMU', 'KEPT.TMT', 'KEPT.TMU']);
  const saved = await downloadImage(page, 'A', 'FULL.IMG');
  assert.deepEqual(mcopyOut(saved, 'KEPT.TMT'), fixture('example.TMT'));
  fsckClean(saved);
  assertNoProblems(tab);
  await context.close();
});
