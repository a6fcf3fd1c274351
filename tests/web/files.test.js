// The file panel in headless Chromium: files renamed and deleted, uploads that would replace
// a file asked first, names in code page 437, a pair downloaded at once, and the list after
// a save the browser refused.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  startBrowser, openPage, assertNoProblems, fixture, waitFor, waitForText, click, downloaded,
  clearDownloads, downloadFile, upload, loadFile, saveAs, startSave, storeElsewhere, DATA_DIR,
} from './harness.js';

let session, folder;
before(async () => {
  session = await startBrowser();
  folder = mkdtempSync(join(tmpdir(), 'mme-web-files-'));
});
after(async () => {
  await session.close();
  rmSync(folder, { recursive: true, force: true });
});

async function freshTab(beforeLoad = undefined) {
  const context = await session.browser.createBrowserContext();
  return openPage(session, '', context, beforeLoad);
}

// A file for the upload input under `name`, holding a fixture's bytes (or `bytes`).
function named(name, from, bytes = undefined) {
  const dir = mkdtempSync(join(folder, 'f-'));
  const path = join(dir, name);
  if (bytes) writeFileSync(path, bytes);
  else copyFileSync(join(DATA_DIR, from), path);
  return path;
}

// Answers the page's prompts and questions in turn (a text or null for a prompt, true or
// false for a question); the messages asked, once `run` is done.
async function answering(page, answers, run) {
  const asked = [];
  const answer = async (dialog) => {
    asked.push(dialog.message());
    const a = answers.shift();
    if (a === undefined) throw new Error(`not expected: ${dialog.message()}`);
    if (a === null || a === false) await dialog.dismiss();
    else await dialog.accept(a === true ? undefined : a);
  };
  page.on('dialog', answer);
  try {
    await run();
    const deadline = Date.now() + 15000;
    while (answers.length && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  } finally {
    page.off('dialog', answer);
  }
  assert.deepEqual(answers, [], `every answer used within 15 s: asked ${JSON.stringify(asked)}`);
  return asked;
}

const message = (page) => page.$eval('#message', (e) => e.textContent);
const clickLink = (page, kind, name) => page.click(`a.${kind}[data-file="${name}"]`);

async function waitForList(page, names, what) {
  await waitFor(page, (n) => JSON.stringify([...document.querySelectorAll('#files .name')].map((e) => e.textContent)) === n,
    what, JSON.stringify(names));
}

test('a file is renamed and deleted, asked first, and the browser keeps what became of it', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT'), join(DATA_DIR, 'example.TMU')], ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  const CASES = [
    { what: 'a rename cancelled', link: 'rename', file: 'EXAMPLE.TMT', answers: [null], after: ['EXAMPLE.TMT', 'EXAMPLE.TMU'] },
    { what: 'a rename, upper-cased', link: 'rename', file: 'EXAMPLE.TMT', answers: ['menu.tmt'], after: ['EXAMPLE.TMU', 'MENU.TMT'] },
    { what: 'a rename onto a file, declined', link: 'rename', file: 'MENU.TMT', answers: ['EXAMPLE.TMU', false], after: ['EXAMPLE.TMU', 'MENU.TMT'] },
    { what: 'a device name refused', link: 'rename', file: 'MENU.TMT', answers: ['con.tmt'], after: ['EXAMPLE.TMU', 'MENU.TMT'], says: /con\.tmt: a name DOS keeps for a device/ },
    { what: 'a delete declined', link: 'delete', file: 'EXAMPLE.TMU', answers: [false], after: ['EXAMPLE.TMU', 'MENU.TMT'] },
    { what: 'a delete', link: 'delete', file: 'EXAMPLE.TMU', answers: [true], after: ['MENU.TMT'] },
  ];
  for (const c of CASES) {
    await answering(page, [...c.answers], async () => {
      await clickLink(page, c.link, c.file);
      await waitForList(page, c.after, `the list after ${c.what}`);
    });
    if (c.says) assert.match(await message(page), c.says, c.what);
  }
  assert.deepEqual(await downloadFile(session, page, 'MENU.TMT'), fixture('example.TMT'), 'the renamed file\'s bytes');
  await page.reload();
  await waitFor(page, () => window.mmeTest?.firstFrame, 'the first frame after the reload');
  await waitForList(page, ['MENU.TMT'], 'the kept drive after the reload');
  assertNoProblems(tab);
  await tab.context.close();
});

test('an upload over a file asks first; no keeps the old one, as it does for two names in one case', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  const other = named('example.tmt', 'example.TMU');
  const input = await page.$('#upload');
  const asked = await answering(page, [false], () => input.uploadFile(other));
  assert.match(asked[0], /Drive C: has EXAMPLE\.TMT already/);
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMT'), 'declined: the old file stays');
  const keeps = await page.evaluate(() => window.mmeTest.keeps);
  await answering(page, [true], async () => {
    await input.uploadFile(other);
    await waitFor(page, (k) => window.mmeTest.keeps > k, 'the upload kept', keeps);
  });
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMU'), 'agreed: the upload replaces it');

  // Two files of one DOS name in one upload: the later only when the user says so.
  const twins = [named('twin.tmt', 'example.TMT'), named('TWIN.TMT', 'example.TMU')];
  const twinAsked = await answering(page, [false], async () => {
    await input.uploadFile(...twins);
    await waitFor(page, () => document.querySelector('a.download[data-file="TWIN.TMT"]'), 'TWIN.TMT listed');
  });
  assert.match(twinAsked[0], /twin\.tmt and TWIN\.TMT are one name on the PC, TWIN\.TMT/);
  assert.deepEqual(await downloadFile(session, page, 'TWIN.TMT'), fixture('example.TMT'), 'declined: the first of the two');

  // Larger than Load reads: refused before it is read, and nothing asked.
  await answering(page, [], async () => {
    await input.uploadFile(named('BIG.TMT', '', new Uint8Array((1 << 20) + 1)));
    await waitFor(page, () => /BIG\.TMT: larger than the 1048576 bytes Load reads/.test(document.getElementById('message').textContent), 'the large upload refused');
  });
  assert.equal(await page.$('a.download[data-file="BIG.TMT"]'), null, 'the large file is not on the drive');
  assertNoProblems(tab);
  await tab.context.close();
});

test('a name in code page 437 is the PC\'s, one byte a character; one it lacks is refused', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [named('\u00c4\u00d6.TMT', 'example.TMT')], ['\u00c4\u00d6.TMT']);
  await loadFile(page, '\u00c4\u00d6');
  // On the PC's screen the name is two cells, 0x8E and 0x99.
  const cells = await page.evaluate(() => {
    const text = document.getElementById('screen-text').textContent.split('\n')[1];
    const col = text.indexOf('\u00c4\u00d6');
    const c = window.mmeTest.screen.cells;
    return [c[(80 + col) * 2], c[(80 + col + 1) * 2], c[(80 + col + 2) * 2]];
  });
  assert.deepEqual(cells, [0x8e, 0x99, '.'.charCodeAt(0)], 'the title bar holds the bytes of code page 437');
  await saveAs(page);
  await waitFor(page, () => document.querySelector('a.download[data-file="\u00c4\u00d6.TMU"]'), 'the saved image listed under its name');
  assert.deepEqual(await downloadFile(session, page, '\u00c4\u00d6.TMU'), fixture('example.TMU'));

  await (await page.$('#upload')).uploadFile(named('A\u20ac.TMT', 'example.TMT'));
  await waitFor(page, () => /A\u20ac\.TMT: the PC has no character \u20ac/.test(document.getElementById('message').textContent), 'the euro refused');
  assertNoProblems(tab);
  await tab.context.close();
});

test('a text file and its image download together in one click', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT'), join(DATA_DIR, 'example.TMU')], ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  clearDownloads(session);
  await clickLink(page, 'download-pair', 'EXAMPLE.TMT');
  assert.deepEqual(await downloaded(session, 'EXAMPLE.TMT'), fixture('example.TMT'));
  assert.deepEqual(await downloaded(session, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.equal(await page.$('a.download-pair[data-file="EXAMPLE.TMU"]'), null, 'one pair link, on the text file');
  assertNoProblems(tab);
  await tab.context.close();
});

test('a save the browser has no room for leaves no file in the list that it did not keep', async () => {
  let origin;
  const tab = await freshTab(async (cdp, o) => {
    origin = o;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 << 20 });
  });
  const { page, cdp } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  assert.equal(await storeElsewhere(page, 2 << 20), 'QuotaExceededError', 'the storage is full');
  await startSave(page, 'NEW');
  await click(page, 62, 4);
  await waitForText(page, 24, 'Disk I/O Error, Abort Save', 9);
  await waitForList(page, ['EXAMPLE.TMT'], 'the list as the browser keeps it');
  assertNoProblems(tab);
  await tab.context.close();
});
