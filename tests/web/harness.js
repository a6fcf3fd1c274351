// The built page in a real headless Chromium, driven through the DevTools protocol: real
// pointer and key events, downloads into a folder, every console error and failed request
// collected.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, readFileSync, existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../scripts/serve_web.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const WEB_DIR = process.env.MME_WEB_DIR || join(here, '..', '..', 'build-web', 'web');
export const DATA_DIR = join(here, '..', 'data');
const CHROMIUM = process.env.MME_CHROMIUM || '/usr/bin/chromium';
const DEADLINE_MS = 15000;

export function fixture(name) {
  return readFileSync(join(DATA_DIR, name));
}

// The main screen fixture's 25 rows of text.
export function fixtureScreen(name) {
  return fixture(name).toString('utf8').split('\n').slice(1, 26);
}

// One browser with a fresh profile, the page (or the folder `root`) served on 127.0.0.1.
export async function startBrowser(root = WEB_DIR) {
  const profile = mkdtempSync(join(tmpdir(), 'mme-web-profile-'));
  const downloads = mkdtempSync(join(tmpdir(), 'mme-web-downloads-'));
  const server = await serve(root);
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args,
    defaultViewport: { width: 1000, height: 700 } });
  return {
    browser, server, downloads,
    async close() {
      await browser.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
      rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// A tab on the page; `problems` gathers console errors, page errors and failed requests.
// `beforeLoad(cdp, origin)` runs before the page is loaded.
export async function openPage(session, query = '', context = session.browser.defaultBrowserContext(),
  beforeLoad = async () => {}) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => {
    // A download's blob is taken by the download, not the page.
    if (!r.url().startsWith('blob:')) problems.push(`failed: ${r.url()} ${r.failure()?.errorText}`);
  });
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: session.downloads,
    ...(context.id ? { browserContextId: context.id } : {}) });
  await beforeLoad(cdp, new URL(session.server.url).origin);
  await page.goto(session.server.url + query);
  await waitFor(page, () => window.mmeTest?.firstFrame, 'the first frame');
  return { page, problems, cdp, context };
}

export function assertNoProblems(tab) {
  assert.deepEqual(tab.problems, [], 'no console error or failed request');
}

// Waits until `predicate` (run in the page, with `arg`) is true; fails naming `what`.
export async function waitFor(page, predicate, what, arg) {
  try {
    await page.waitForFunction(predicate, { timeout: DEADLINE_MS, polling: 20 }, arg);
  } catch (e) {
    const rows = await screenRows(page).catch(() => []);
    const title = await page.title().catch(() => '');
    throw new Error(`waited ${DEADLINE_MS} ms for ${what}; the title "${title}", the screen:\n${rows.join('\n')}`);
  }
}

export async function screenRows(page) {
  return (await page.$eval('#screen-text', (e) => e.textContent)).split('\n');
}

// Waits until `text` stands on `row` at `col` (any column when col is undefined).
export async function waitForText(page, row, text, col) {
  await waitFor(page, ({ row, text, col }) => {
    const line = document.getElementById('screen-text').textContent.split('\n')[row] || '';
    return col === undefined ? line.includes(text) : line.startsWith(text, col);
  }, `"${text}" on row ${row}${col === undefined ? '' : ` at column ${col}`}`, { row, text, col });
}

// The middle of a cell in page coordinates.
export async function cellPoint(page, col, row) {
  const r = await page.$eval('#screen', (c) => {
    const b = c.getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + ((col + 0.5) * r.w) / 80, y: r.y + ((row + 0.5) * r.h) / 25 };
}

export async function moveTo(page, col, row) {
  const p = await cellPoint(page, col, row);
  await page.mouse.move(p.x, p.y);
}

export async function click(page, col, row, button = 'left') {
  await moveTo(page, col, row);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
}

// A file the page's download link gave, once it is complete.
export async function downloaded(session, name, since = 0) {
  const path = join(session.downloads, name);
  const until = Date.now() + DEADLINE_MS;
  while (Date.now() < until) {
    if (existsSync(path) && !readdirSync(session.downloads).some((f) => f.endsWith('.crdownload'))) {
      const bytes = readFileSync(path);
      if (bytes.length > 0 || since < 0) return bytes;
    }
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error(`waited ${DEADLINE_MS} ms for the download of ${name}`);
}

export function clearDownloads(session) {
  for (const f of readdirSync(session.downloads)) rmSync(join(session.downloads, f));
}

// Downloads a file of drive C: through its link in the page.
export async function downloadFile(session, page, name) {
  clearDownloads(session);
  await waitFor(page, (n) => document.querySelector(`a.download[data-file="${n}"]`), `a download link for ${name}`, name);
  await page.click(`a.download[data-file="${name}"]`);
  return downloaded(session, name);
}

// Uploads fixtures onto drive C: through the upload input.
export async function upload(page, paths, names) {
  const input = await page.$('#upload');
  await input.uploadFile(...paths);
  for (const name of names)
    await waitFor(page, (n) => document.querySelector(`a.download[data-file="${n}"]`), `${name} listed on drive C:`, name);
}

// The File box, then Load, and `name` chosen from the list (as it shows there, without its
// extension); waits until the name stands in the title bar.
export async function loadFile(page, name) {
  await click(page, 58, 1);
  await waitForText(page, 3, '║ Load  ║', 59);
  await click(page, 62, 3);
  await waitFor(page, (n) => document.getElementById('screen-text').textContent.includes(n), `${name} in the load dialog`, name);
  const rows = await screenRows(page);
  const row = rows.findIndex((r, i) => i > 2 && r.includes(name));  // below the title bar
  await click(page, rows[row].indexOf(name) + 1, row);
  await waitForText(page, 24, 'L_Btn/Loading, R_Btn/Abort');
  await click(page, rows[row].indexOf(name) + 1, row);
  await waitFor(page, (n) => document.getElementById('screen-text').textContent.split('\n')[1].includes(n), `${name} in the title bar`, name);
}

// Reloads the page, leaving when it asks first; the kinds of the dialogs it showed.
export async function reloadSeeingDialogs(page) {
  const dialogs = [];
  const seen = async (dialog) => {
    dialogs.push(dialog.type());
    await dialog.accept();
  };
  page.on('dialog', seen);
  await page.reload();
  page.off('dialog', seen);
  await waitFor(page, () => window.mmeTest?.firstFrame, 'the first frame after the reload');
  // Unsaved work brought back is said for a while, and a click meanwhile only ends the word.
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('Unsaved Work Brought Back'),
    'the word on work brought back gone');
  return dialogs;
}

// The File box, then Save: under `name` typed into the empty field, or the name it offers;
// confirmed, and waited for until the browser keeps both files.
export async function saveAs(page, name) {
  await startSave(page, name);
  const keeps = await page.evaluate(() => window.mmeTest.keeps);
  await click(page, 62, 4);
  await waitFor(page, (k) => window.mmeTest.keeps > k, 'the save kept in IndexedDB', keeps);
  // The File box stays open after a save: the right button closes it.
  await click(page, 62, 4, 'right');
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('║ Load  ║'), 'the File box closed');
}

// The save up to its confirmation.
export async function startSave(page, name) {
  await click(page, 58, 1);
  await waitForText(page, 4, '║ Save  ║', 59);
  await click(page, 62, 4);
  await waitForText(page, 5, '╔═══File═══╗', 62);
  if (name) await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await waitForText(page, 24, 'Are You Sure ? ( L_Btn/YES )', 9);
}

async function pressChord(page, keys) {
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

// Appends the chords to the macro Up in the key recorder, and comes back to the main screen.
export async function recordIntoUp(page, chords) {
  await click(page, 2, 16);
  await waitForText(page, 18, '║ Modify ║');
  await click(page, 9, 18);
  await waitForText(page, 4, 'Define Macro');
  for (const keys of chords) await pressChord(page, keys);
  // Both buttons held leave the recorder.
  await moveTo(page, 40, 10);
  await page.mouse.down({ button: 'left' });
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await page.mouse.up({ button: 'left' });
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('Define Macro'), 'the recorder closed');
  await click(page, 9, 18, 'right');
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('║ Modify ║'), 'the macro box closed');
}

// Stores `size` bytes in a database of the test's own; the error's name, or '' when stored.
export function storeElsewhere(page, size) {
  return page.evaluate(async (size) => {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('test-filler', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('filler');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const t = db.transaction('filler', 'readwrite');
    t.objectStore('filler').put(new Uint8Array(size), 'filler');
    const error = await new Promise((resolve) => {
      t.oncomplete = () => resolve('');
      t.onabort = () => resolve(t.error ? t.error.name : 'aborted');
    });
    db.close();
    return error;
  }, size);
}
