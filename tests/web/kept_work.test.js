// The journal of unsaved work in headless Chromium: a reload or a crashed tab brings the work
// back, marked unsaved; Quit gives it up; a second tab keeps its own; otherwise the page
// reopens the last file loaded or saved, and ?file=NAME.TMT opens that file as `mme FILE`.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  startBrowser, openPage, assertNoProblems, waitFor, waitForText, click, upload, saveAs,
  reloadSeeingDialogs, screenRows, DATA_DIR,
} from './harness.js';

const BROUGHT_BACK = 'Unsaved Work Brought Back, Not Yet Saved';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

async function freshContext() {
  return session.browser.createBrowserContext();
}

// A macro added from the Macro List panel, and the journal's write of it waited for.
async function addMacro(page, name) {
  const writes = await page.evaluate(() => window.mmeTest.journalWrites);
  await click(page, 20, 14);
  await waitForText(page, 16, '║ Add New Macro ║');
  await click(page, 27, 16);
  await waitForText(page, 17, '╔══Macro═══╗');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await waitFor(page, (w) => window.mmeTest.journalWrites > w, `the journal holding ${name}`, writes);
}

async function listed(page, name) {
  const rows = await screenRows(page);
  return rows.slice(14, 21).some((r) => r.slice(0, 46).includes(` ${name} `));
}

async function waitBroughtBack(page, name, title) {
  await waitForText(page, 24, BROUGHT_BACK, 9);
  assert.ok(await listed(page, name), `${name} is back`);
  await waitFor(page, (t) => document.title === t, `the title ${title}`, title);
}

test('a reload brings unsaved work back, marked; Quit gives it up', async () => {
  const context = await freshContext();
  const tab = await openPage(session, '', context);
  const { page } = tab;
  await addMacro(page, 'Zed');
  const asked = [];
  page.once('dialog', async (d) => { asked.push(d.type()); await d.accept(); });
  await page.reload();
  assert.deepEqual(asked, ['beforeunload'], 'unsaved: the page still asks first');
  await waitFor(page, () => window.mmeTest?.firstFrame, 'the first frame after the reload');
  await waitBroughtBack(page, 'Zed', 'mme *');
  await waitFor(page, (w) => !document.getElementById('screen-text').textContent.includes(w),
    'the word gone after a while', BROUGHT_BACK);

  const writes = await page.evaluate(() => window.mmeTest.journalWrites);
  await click(page, 58, 1);
  await waitForText(page, 6, '║ Quit  ║', 59);
  await click(page, 62, 6);
  await waitForText(page, 24, 'Are You Sure ? ( L_Btn/Yes )', 9);
  await click(page, 62, 6);
  await waitFor(page, () => window.mmeTest.ended, 'mme ended');
  await waitFor(page, (w) => window.mmeTest.journalWrites > w, 'the journal given up', writes);
  await reloadSeeingDialogs(page);
  assert.ok(!(await listed(page, 'Zed')), 'nothing comes back after Quit');
  assert.equal(await page.title(), 'mme');
  assertNoProblems(tab);
  await context.close();
});

test('a crashed tab\'s work comes back in the next tab; a second tab beside it keeps its own', async () => {
  const context = await freshContext();
  const first = await openPage(session, '', context);
  await addMacro(first.page, 'Zed');
  // The renderer crashes: the tab is gone without unloading, as after a crash.
  const crashed = new Promise((resolve) => { first.page.once('error', resolve); });
  first.cdp.send('Page.crash').catch(() => {});
  await crashed;

  const next = await openPage(session, '', context);
  await waitBroughtBack(next.page, 'Zed', 'mme *');
  const beside = await openPage(session, '', context);
  await waitForText(beside.page, 1, 'File', 57);
  assert.ok(!(await listed(beside.page, 'Zed')), 'the work in use is the first tab\'s alone');
  await addMacro(beside.page, 'Yak');
  await beside.page.close();  // its journal stays, and no longer held
  const third = await openPage(session, '', context);
  await waitBroughtBack(third.page, 'Yak', 'mme *');
  assert.ok(!(await listed(third.page, 'Zed')));
  assertNoProblems(next);
  await context.close();
});

test('with nothing unsaved the page reopens the last file saved; ?file= opens the file named', async () => {
  const context = await freshContext();
  const tab = await openPage(session, '', context);
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  await addMacro(page, 'Zed');
  await saveAs(page, 'menu');
  await waitFor(page, () => document.title === 'mme \u2014 C:MENU.TMT', 'the file saved');
  assert.deepEqual(await reloadSeeingDialogs(page), [], 'nothing unsaved, nothing asked');
  await waitForText(page, 1, 'C:MENU.TMT', 64);
  assert.ok(await listed(page, 'Zed'), 'the file reopened');
  assert.ok(!(await screenRows(page))[24].includes(BROUGHT_BACK));

  const named = await openPage(session, '?file=example.tmt', context);
  await waitForText(named.page, 1, 'C:EXAMPLE.TMT', 64);
  await waitForText(named.page, 6, 'Main', 2);
  await waitFor(named.page, () => document.title === 'mme \u2014 C:EXAMPLE.TMT', 'the file named in the title');
  await named.page.close();

  const fresh = await openPage(session, '?file=NEW', context);
  await waitForText(fresh.page, 1, 'C:NEW.TMT', 64);
  await fresh.page.close();

  const wrong = await openPage(session, '?file=much_too_long.TMT', context);
  await waitFor(wrong.page, () => window.mmeTest.ended, 'the page refusing the name');
  const says = await wrong.page.$eval('#ended', (e) => e.textContent);
  assert.match(says, /^mme could not start: much_too_long\.TMT: not a menu text file/);
  assertNoProblems(tab);
  await context.close();
});
