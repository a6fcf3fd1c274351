// mme in headless Chromium: the page as a user meets it, with real pointer and key events.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  startBrowser, openPage, assertNoProblems, fixture, fixtureScreen, screenRows, waitFor,
  waitForText, click, moveTo, downloadFile, upload, saveAs, startSave, recordIntoUp, loadFile,
  reloadSeeingDialogs, storeElsewhere, DATA_DIR,
} from './harness.js';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

// Each test in a browser context of its own: a drive of its own in IndexedDB.
async function freshTab(query = '', beforeLoad = undefined) {
  const context = await session.browser.createBrowserContext();
  return openPage(session, query, context, beforeLoad);
}

test('the start screen is the main screen', async () => {
  const tab = await freshTab();
  assert.deepEqual(await screenRows(tab.page), fixtureScreen('main_screen.txt'));
  assertNoProblems(tab);
  await tab.context.close();
});

// The page's side of the seam takes the program's contract, and refuses one that lacks
// what the page sends; the DOS-name rule it makes of it is the program's.
test('the page takes the program\'s contract and refuses one that differs', async () => {
  const tab = await freshTab();
  const told = JSON.parse(await tab.page.evaluate(() => window.mmeTest.contract));
  const { agree } = await import('../../web/contract.js');
  const contract = agree(JSON.stringify(told));
  assert.deepEqual(contract.buttons, { left: 1, right: 2, middle: 4 }, 'PointerEvent.buttons has the PC\'s bits');
  assert.deepEqual(contract.modifiers, { shift: 1, alt: 2, ctrl: 4 });
  const NAMES = [
    { name: 'EXAMPLE.TMT', dos: true },
    { name: 'A', dos: true },
    { name: 'NAME.', dos: true },
    { name: "{}~!#$%&.'()", dos: true },
    { name: '12345678.123', dos: true },
    { name: '\u00c4\u00d6.TMT', dos: true },  // ÄÖ: code page 437's 0x8E and 0x99
    { name: '\u03a9\u2592\u00a0.\u00bd', dos: true },  // a letter, a shade, the no-break space, a half
    { name: '\x8eX.TMT', dos: false },  // a control character, not the PC's Ä
    { name: '\u20acX.TMT', dos: false },  // the PC has no euro sign
    { name: 'CON.TMT', dos: false },  // DOS's devices, whatever the extension
    { name: 'LPT3', dos: false },
    { name: 'COM5.TMT', dos: true },
    { name: '123456789.TMT', dos: false },
    { name: 'NAME.TMTX', dos: false },
    { name: 'A.B.C', dos: false },
    { name: '.TMT', dos: false },
    { name: 'A B.TMT', dos: false },
    { name: 'A+B.TMT', dos: false },
    { name: 'A[B].TMT', dos: false },
    { name: 'a.tmt', dos: false },  // the page asks with the name in upper case
    { name: '', dos: false },
  ];
  for (const { name, dos } of NAMES) assert.equal(contract.isDosName(name), dos, `is "${name}" a DOS name`);
  const DIFFERENT = [
    { change: (c) => delete c.kinds.blur, says: /the event kind blur/ },
    { change: (c) => { c.kinds.text = c.kinds.key; }, says: /distinct event kinds/ },
    { change: (c) => { c.buttons.middle = 3; }, says: /the bit of the middle button/ },
    { change: (c) => { c.modifiers.ctrl = 0; }, says: /the bit of ctrl/ },
    { change: (c) => delete c.dosName, says: /the rule of a DOS file name/ },
    { change: (c) => { c.dosName.high = 'abc'; }, says: /the rule of a DOS file name/ },
    { change: (c) => delete c.largestFile, says: /the largest file/ },
  ];
  for (const { change, says } of DIFFERENT) {
    const copy = structuredClone(told);
    change(copy);
    assert.throws(() => agree(JSON.stringify(copy)), says);
  }
  assertNoProblems(tab);
  await tab.context.close();
});

test('real pointer events open the File box, and hovering lights its items', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await click(page, 58, 1);
  await waitForText(page, 3, '║ Load  ║', 59);
  const attr = (col, row) => page.evaluate(([c, r]) => window.mmeTest.screen.cells[(r * 80 + c) * 2 + 1], [col, row]);
  await moveTo(page, 62, 4);
  await waitFor(page, () => window.mmeTest.screen.cells[(4 * 80 + 62) * 2 + 1] !== window.mmeTest.screen.cells[(3 * 80 + 62) * 2 + 1], 'Save lit');
  const lit = await attr(62, 4);
  await moveTo(page, 62, 3);
  await waitFor(page, (a) => window.mmeTest.screen.cells[(3 * 80 + 62) * 2 + 1] === a, 'Load lit as Save was', lit);
  assert.notEqual(await attr(62, 4), lit, 'Save is no longer lit');
  await click(page, 62, 3, 'right');  // the right button closes the box
  await waitFor(page, (rows) => document.getElementById('screen-text').textContent.split('\n')[3] === rows, 'the box closed', fixtureScreen('main_screen.txt')[3]);
  assertNoProblems(tab);
  await tab.context.close();
});

test('the worked example uploaded, loaded and saved downloads as the fixtures, and a reload keeps it', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  await click(page, 58, 1);
  await waitForText(page, 3, '║ Load  ║', 59);
  await click(page, 62, 3);
  await waitFor(page, () => document.getElementById('screen-text').textContent.includes('EXAMPLE'), 'EXAMPLE in the load dialog');
  const rows = await screenRows(page);
  const row = rows.findIndex((r) => r.includes('EXAMPLE'));
  await click(page, rows[row].indexOf('EXAMPLE') + 1, row);
  await waitForText(page, 24, 'L_Btn/Loading, R_Btn/Abort');
  await click(page, rows[row].indexOf('EXAMPLE') + 1, row);
  await waitFor(page, () => document.getElementById('screen-text').textContent.includes('Main'), 'the menu Main on the main screen');
  await saveAs(page);  // the name of the file loaded
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMT'));
  assertNoProblems(tab);

  await page.reload();
  await waitFor(page, () => window.mmeTest?.firstFrame, 'the first frame after the reload');
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMT'));
  assertNoProblems(tab);
  await tab.context.close();
});

// Each key as the user presses it, and the PC's code the key recorder stores for it.
const KEYS = [
  { keys: ['F1'], pc: -0x3b },
  { keys: ['Shift', 'F1'], pc: -0x54 },
  { keys: ['Control', 'F5'], pc: -0x62 },
  { keys: ['Alt', 'F10'], pc: -0x71 },
  // The PC has F11 and F12, but the recorder keeps only keys with a name.
  { keys: ['F11'], pc: null },
  { keys: ['Control', 'F12'], pc: null },
  { keys: ['ArrowUp'], pc: -0x48 },
  { keys: ['Control', 'ArrowLeft'], pc: -0x73 },
  { keys: ['Control', 'Home'], pc: -0x77 },
  { keys: ['Control', 'PageDown'], pc: -0x76 },
  { keys: ['Insert'], pc: -0x52 },
  { keys: ['Delete'], pc: -0x53 },
  { keys: ['Alt', 'KeyX'], pc: -0x2d },
  { keys: ['Alt', 'Digit1'], pc: -0x78 },
  { keys: ['Control', 'KeyA'], pc: 1 },
  { keys: ['Control', 'KeyW'], pc: 23 },
  { keys: ['Tab'], pc: 9 },
  { keys: ['Shift', 'Tab'], pc: -0x0f },
  { keys: ['Escape'], pc: 27 },
  { keys: ['Backspace'], pc: 8 },
  { keys: ['Enter'], pc: 13 },
  { keys: ['Control', 'Enter'], pc: 10 },
  // Ctrl+PrtSc, the recorder's ^PRTSC; PrtSc alone prints the screen on the PC: no key.
  { keys: ['Control', 'PrintScreen'], pc: -0x72 },
  { keys: ['PrintScreen'], pc: null },
  { keys: ['KeyA'], pc: 0x61 },
  { keys: ['Shift', 'KeyA'], pc: 0x41 },
];

function keyBlock(codes) {
  const bytes = [0x08];
  for (const c of codes) if (c >= 0) bytes.push(c); else bytes.push(0, -c);
  bytes.push(0xff);
  return Buffer.from(bytes);
}

test('real key events recorded in the key recorder come out of the saved image as the PC\'s codes', async (t) => {
  const tab = await freshTab();
  const { page } = tab;
  await recordIntoUp(page, KEYS.map((k) => k.keys));
  await saveAs(page, 'keys');
  const image = await downloadFile(session, page, 'KEYS.TMU');
  const expected = keyBlock([-0x48, ...KEYS.filter((k) => k.pc !== null).map((k) => k.pc)]);
  assert.ok(image.includes(expected), `the macro Up's keys ${expected.toString('hex')} in ${image.toString('hex')}`);
  t.diagnostic(`the stack a wait saved: at most ${await page.evaluate(() => window.mmeTest.waitStackPeak)} bytes`);
  assertNoProblems(tab);
  await tab.context.close();
});

// Where the system keeps PrintScreen's press, the browser still gives its release: that is
// the key then, and Ctrl+PrtSc reaches the recorder.
test('Ctrl+PrtSc seen only as its release is recorded as ^PRTSC', async () => {
  const tab = await freshTab();
  const { page, cdp } = tab;
  await click(page, 2, 16);
  await waitForText(page, 18, '║ Modify ║');
  await click(page, 9, 18);
  await waitForText(page, 4, 'Define Macro');
  const ctrl = { key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', modifiers: 2, ...ctrl });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'PrintScreen', code: 'PrintScreen', modifiers: 2, windowsVirtualKeyCode: 44 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers: 0, ...ctrl });
  await waitForText(page, 5, '[UP]^PRTSC', 3);
  assertNoProblems(tab);
  await tab.context.close();
});

test('a tab closed right after Save keeps both files of one generation', async () => {
  const tab = await freshTab();
  await saveAs(tab.page, 'gen');
  const first = {
    tmu: await downloadFile(session, tab.page, 'GEN.TMU'),
    tmt: await downloadFile(session, tab.page, 'GEN.TMT'),
  };
  // A second generation: a key more in a macro changes both files; the tab goes at the
  // confirming click.
  const { page } = tab;
  await recordIntoUp(page, [['KeyA']]);
  await startSave(page);
  await click(page, 62, 4);
  await page.close();
  const again = await openPage(session, '', tab.context);
  const now = {
    tmu: await downloadFile(session, again.page, 'GEN.TMU'),
    tmt: await downloadFile(session, again.page, 'GEN.TMT'),
  };
  const same = now.tmu.equals(first.tmu);
  assert.equal(now.tmt.equals(first.tmt), same, 'both files of one generation');
  assertNoProblems(again);
  await again.context.close();
});

test('the try-out of the worked example logs what it sends', async () => {
  const setup = await freshTab();
  await upload(setup.page, [join(DATA_DIR, 'example.TMU')], ['EXAMPLE.TMU']);
  await setup.page.close();
  const tab = await openPage(session, '?try=EXAMPLE.TMU', setup.context);
  const { page } = tab;
  await waitForText(page, 24, ' Trying ');
  await click(page, 40, 12);
  await waitForText(page, 13, '║ Main ║', 30);
  await click(page, 33, 15);
  await waitForText(page, 22, '^PGUP [F2]');
  await click(page, 33, 16);
  await waitForText(page, 22, "'q' [CR]");
  await click(page, 33, 16, 'middle');
  await moveTo(page, 34, 16);
  await waitForText(page, 22, '[RGT]');
  await page.keyboard.press('KeyQ');
  await waitFor(page, () => window.mmeTest?.ended, 'the try-out ended');
  await page.click('#log-download');
  const { downloaded } = await import('./harness.js');
  const log = (await downloaded(session, 'EXAMPLE.LOG')).toString('utf8');
  assert.equal(log,
    'Lt_Btn: open menu 1 "Main" at 30,12\n' +
    'option 1 "Save" of menu 1: send ^PGUP [F2]\n' +
    'option 1 "Save" of menu 1: open menu 1 "Main" at 30,12\n' +
    'option 2 "Quit" of menu 1: send \'q\' [CR]\n' +
    'option 2 "Quit" of menu 1: state Mid_Btn none, Lt_Active macro 3, Rt_Active macro 4\n' +
    'Rt_Active: send [RGT] (macro 4)\n');
  assertNoProblems(tab);
  await tab.context.close();
});

test('the title names the file and marks unsaved changes; leaving with them asks first', async () => {
  const tab = await freshTab();
  const { page } = tab;
  assert.equal(await page.title(), 'mme');
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  await loadFile(page, 'EXAMPLE');
  await waitFor(page, () => document.title === 'mme \u2014 C:EXAMPLE.TMT', 'the title after the load');
  assert.deepEqual(await reloadSeeingDialogs(page), [], 'nothing unsaved: the page goes without asking');

  await loadFile(page, 'EXAMPLE');
  await recordIntoUp(page, [['KeyA']]);
  await waitFor(page, () => document.title === 'mme \u2014 C:EXAMPLE.TMT *', 'the title marked unsaved');
  assert.deepEqual(await reloadSeeingDialogs(page), ['beforeunload'], 'unsaved: the page asks first');

  await loadFile(page, 'EXAMPLE');
  await recordIntoUp(page, [['KeyA']]);
  await waitFor(page, () => document.title.endsWith(' *'), 'the title marked unsaved again');
  await saveAs(page);
  await waitFor(page, () => document.title === 'mme \u2014 C:EXAMPLE.TMT', 'the mark gone after the save');
  assert.deepEqual(await reloadSeeingDialogs(page), [], 'saved: the page goes without asking');
  assertNoProblems(tab);
  await tab.context.close();
});

test('a save the browser has no room for fails as on a full disk, and the old files stay', async () => {
  // Chromium learns the room left at the first write and then counts it down, asking again
  // only when a write needs more than it has (or after 30 s): the storage starts at 1 MiB.
  let origin;
  const tab = await freshTab('', async (cdp, o) => {
    origin = o;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 << 20 });
  });
  const { page, cdp } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT'), join(DATA_DIR, 'example.TMU')], ['EXAMPLE.TMT', 'EXAMPLE.TMU']);
  await loadFile(page, 'EXAMPLE');
  await recordIntoUp(page, [['KeyA']]);
  // The storage full: nothing more fits, as a write of more than 1 MiB lets Chromium see.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  assert.equal(await storeElsewhere(page, 2 << 20), 'QuotaExceededError', 'the storage is full');
  await startSave(page);
  await click(page, 62, 4);
  await waitForText(page, 24, 'Disk I/O Error, Abort Save', 9);
  assert.ok((await page.title()).endsWith(' *'), 'the document is still unsaved');
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMT'));
  assert.match(await page.$eval('#message', (e) => e.textContent), /no room left/);
  // An upload does not fit either, and leaves the drive as it was.
  await page.$eval('#message', (e) => { e.textContent = ''; });
  await (await page.$('#upload')).uploadFile(join(DATA_DIR, 'example.mms'));
  await waitFor(page, () => /no room left/.test(document.getElementById('message').textContent), 'the upload refused');
  assert.equal(await page.$('a.download[data-file="EXAMPLE.MMS"]'), null, 'the upload is not on the drive');

  // What the browser keeps: the old files.
  assert.deepEqual(await reloadSeeingDialogs(page), ['beforeunload'], 'the change is still unsaved');
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.deepEqual(await downloadFile(session, page, 'EXAMPLE.TMT'), fixture('example.TMT'));

  // Room again: the save goes through.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  await loadFile(page, 'EXAMPLE');
  await recordIntoUp(page, [['KeyA']]);
  await saveAs(page);
  assert.notDeepEqual(await downloadFile(session, page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assertNoProblems(tab);
  await tab.context.close();
});

// The deepest boxes: the key recorder under an option's details, under its command box and
// the option list; the list panels picking a menu for the chooser of the option's mouse state.
test('the deepest nesting of boxes has room to wait, and comes back', async (t) => {
  const tab = await freshTab();
  const { page } = tab;
  await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
  await loadFile(page, 'EXAMPLE');
  const before = (await screenRows(page)).slice(0, 24);
  const peaks = {};
  const notePeak = async (where) => {
    peaks[where] = await page.evaluate(() => window.mmeTest.waitStackPeak);
  };
  await click(page, 2, 6);  // the menu Main: its option list
  await waitForText(page, 10, '║ Save ║', 7);
  await click(page, 8, 10);  // the option Save: its command box
  await waitForText(page, 14, '║ Modify ║', 13);
  await click(page, 15, 14);  // its details
  await waitForText(page, 15, '║ Modify  Macro:  ( No:  2) ║', 19);
  await click(page, 23, 15);  // the recorder of its keys
  await waitForText(page, 4, 'Define Macro');
  await notePeak('the key recorder');
  await page.keyboard.press('KeyA');
  await moveTo(page, 40, 10);
  await page.mouse.down({ button: 'left' });
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await page.mouse.up({ button: 'left' });
  await waitForText(page, 15, '║ Modify  Macro:  ( No:  3) ║', 19);

  await click(page, 23, 17);  // its mouse state
  await waitForText(page, 4, 'Modify Mouse State');
  await click(page, 70, 10);  // Mid_Btn: the action chooser
  await waitForText(page, 12, '║   MENU    ║');
  await click(page, 70, 12);  // a menu, from the menu list
  await waitForText(page, 24, 'Select Menu Entry ( L_Btn/Yes )', 9);
  await notePeak('the list panel picking for the chooser');
  await click(page, 3, 6);
  await waitForText(page, 10, 'Mid_Btn    :   Main');

  // The right button closes them one after the other.
  await click(page, 40, 10, 'right');
  await waitForText(page, 4, 'Pre-Defined Action');
  await click(page, 40, 10, 'right');
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('║ Modify ║'), 'the command box closed');
  await click(page, 40, 10, 'right');
  await waitFor(page, (rows) => document.getElementById('screen-text').textContent.split('\n').slice(0, 24).join('\n') === rows,
    'the main screen as before', before.join('\n'));

  const size = await page.evaluate(() => window.mmeTest.waitStackSize);
  t.diagnostic(`the stack a wait saved: ${JSON.stringify(peaks)} bytes of ${size}`);
  for (const [where, peak] of Object.entries(peaks))
    assert.ok(peak > 0 && peak * 4 <= size, `${where}: ${peak} bytes, at most a quarter of the ${size} the build gives`);
  assertNoProblems(tab);
  await tab.context.close();
});

// The folder the test gives the page in place of the user's choice: one of the origin's
// private file system, which has the same interface.
async function offerFolder(page, files) {
  await page.evaluate(async (files) => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle('chosen', { create: true });
    for (const [name, bytes] of Object.entries(files)) {
      const w = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }
    window.showDirectoryPicker = async () => folder;
  }, Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, [...bytes]])));
}

async function folderFile(page, name) {
  return Buffer.from(await page.evaluate(async (name) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('chosen');
    return [...new Uint8Array(await (await (await folder.getFileHandle(name)).getFile()).arrayBuffer())];
  }, name));
}

test('a folder chosen as drive D: is loaded from and saved into', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await offerFolder(page, { 'EXAMPLE.TMT': fixture('example.TMT'), 'EXAMPLE.TMU': Buffer.from('old') });
  await page.click('#choose-folder');
  await waitFor(page, () => document.querySelector('#folder-files [data-file="EXAMPLE.TMT"]'), 'EXAMPLE.TMT listed on drive D:');
  assert.match(await page.$eval('#folder-name', (e) => e.textContent), /chosen/);

  await click(page, 58, 1);
  await waitForText(page, 3, '║ Load  ║', 59);
  await click(page, 62, 3);
  // C: has no menu file: the dialog says so, and stays for another drive.
  await waitForText(page, 24, 'Menu Data File (~.TMT) not Exist', 9);
  await moveTo(page, 69, 4);  // the drive
  await waitForText(page, 24, 'Change Device', 9);
  await click(page, 69, 4);
  await waitForText(page, 8, '║ D: ║', 71);
  await click(page, 73, 8);
  await waitFor(page, () => document.getElementById('screen-text').textContent.includes('EXAMPLE'), 'EXAMPLE listed from drive D:');
  const rows = await screenRows(page);
  const row = rows.findIndex((r) => r.includes('EXAMPLE'));
  await click(page, rows[row].indexOf('EXAMPLE') + 1, row);
  await waitForText(page, 24, 'L_Btn/Loading, R_Btn/Abort');
  await click(page, rows[row].indexOf('EXAMPLE') + 1, row);
  await waitForText(page, 1, 'D:EXAMPLE.TMT');
  await saveAs(page);
  assert.deepEqual(await folderFile(page, 'EXAMPLE.TMU'), fixture('example.TMU'));
  assert.deepEqual(await folderFile(page, 'EXAMPLE.TMT'), fixture('example.TMT'));
  assert.equal(await page.title(), 'mme \u2014 D:EXAMPLE.TMT');
  assertNoProblems(tab);
  await tab.context.close();
});

test('a save to drive D: before a folder is chosen fails and says why', async () => {
  const tab = await freshTab();
  const { page } = tab;
  await startSave(page, 'D:NOFOLDER');
  await click(page, 62, 4);
  await waitForText(page, 24, 'Disk I/O Error, Abort Save', 9);
  assert.match(await page.$eval('#message', (e) => e.textContent), /Drive D: has no folder yet/);
  assertNoProblems(tab);
  await tab.context.close();
});
