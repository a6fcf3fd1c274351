// The page on every window and by touch, in headless Chromium: the screen inside the page at
// every size, taps and two-finger taps as the PC's buttons, and the keys the browser keeps.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openPage, assertNoProblems, cellPoint, click, moveTo, waitFor, waitForText,
  upload, downloadFile, DATA_DIR,
} from './harness.js';
import { join } from 'node:path';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

async function tabAt(viewport) {
  const context = await session.browser.createBrowserContext();
  return openPage(session, '', context, async (cdp) => {
    const { width, height, deviceScaleFactor = 1, hasTouch = false } = viewport;
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: hasTouch });
    if (hasTouch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  });
}

// The attribute a cell shows now.
function shownAttr(page, col, row) {
  return page.evaluate(([c, r]) => window.mmeTest.screen.cells[(r * 80 + c) * 2 + 1], [col, row]);
}

// Waits until the pointer is drawn at (col, row): the cell's attribute differs from the one
// it has while the pointer is elsewhere.
async function waitForPointerAt(page, col, row, bare) {
  await waitFor(page, ([c, r, a]) => window.mmeTest.screen.cells[(r * 80 + c) * 2 + 1] !== a,
    `the pointer at (${col}, ${row})`, [col, row, bare]);
}

const VIEWPORTS = [
  { width: 320, height: 568, deviceScaleFactor: 2, panel: 'below' },
  { width: 390, height: 844, deviceScaleFactor: 3, panel: 'below' },
  { width: 768, height: 1024, deviceScaleFactor: 2, panel: 'below' },
  { width: 1366, height: 768, panel: 'beside' },
  { width: 1920, height: 1080, panel: 'beside' },
  { width: 3840, height: 2160, deviceScaleFactor: 2, panel: 'beside' },
];

for (const viewport of VIEWPORTS) {
  const { width, height, deviceScaleFactor: dpr = 1 } = viewport;
  test(`at ${width} x ${height} (pixel ratio ${dpr}) the screen fits the page, crisp, and a click reaches its corners`, async () => {
    const tab = await tabAt(viewport);
    const { page } = tab;
    const box = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect(), p = document.getElementById('panel').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: c.width, height: c.height,
        panelLeft: p.left, panelTop: p.top, panelRight: p.right, layout: document.querySelector('main').className,
        scrollWidth: document.documentElement.scrollWidth };
    });
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height,
      `the screen ${JSON.stringify(box)} inside the window`);
    assert.ok(box.scrollWidth <= width, 'nothing wider than the window');
    assert.ok(box.panelLeft >= 0 && box.panelRight <= width, 'the panel inside the window\'s width');
    assert.equal(box.layout, viewport.panel);
    if (viewport.panel === 'beside') assert.ok(box.panelLeft >= box.right, 'the panel right of the screen');
    else assert.ok(box.panelTop >= box.bottom, 'the panel under the screen');
    // A backing store of device pixels, a whole number of them to each cell's edge.
    assert.ok(Math.abs(box.width - (box.right - box.left) * dpr) < 1, `${box.width} device pixels across`);
    assert.ok(Math.abs(box.height - (box.bottom - box.top) * dpr) < 1, `${box.height} device pixels down`);
    assert.ok(box.width >= 640 * Math.min(1, dpr * 0.9) || width < 640, 'as large as the window lets it be');

    for (const [col, row] of [[79, 24], [0, 0], [79, 0], [0, 24]]) {
      const bare = await shownAttr(page, col, row);
      await click(page, col, row);
      await waitForPointerAt(page, col, row, bare);
      await moveTo(page, 40, 12);
    }
    await click(page, 58, 1);
    await waitForText(page, 3, '║ Load  ║', 59);
    assertNoProblems(tab);
    await tab.context.close();
  });
}

// Whether the whole screen is in the window now (run in the page).
function screenInView() {
  const r = document.getElementById('screen').getBoundingClientRect();
  return r.top >= 0 && r.bottom <= innerHeight;
}

// With the panel below, the page scrolls to reach it: a small screen stays at the top, a
// large one comes back into view after a download or an upload.
for (const viewport of [{ width: 390, height: 844, deviceScaleFactor: 3 }, { width: 1024, height: 768 }]) {
  test(`at ${viewport.width} x ${viewport.height} an upload and a download leave the screen in view`, async () => {
    const tab = await tabAt(viewport);
    const { page } = tab;
    await page.$eval('#upload', (e) => e.scrollIntoView({ block: 'end' }));
    await upload(page, [join(DATA_DIR, 'example.TMT')], ['EXAMPLE.TMT']);
    await waitFor(page, screenInView, 'the screen in view after the upload');
    await page.$eval('a.download[data-file="EXAMPLE.TMT"]', (e) => e.scrollIntoView({ block: 'end' }));
    await downloadFile(session, page, 'EXAMPLE.TMT');
    assert.ok(await page.evaluate(screenInView), 'the screen in view after the download');
    assertNoProblems(tab);
    await tab.context.close();
  });
}

// Real touch events through the DevTools protocol, as a phone's screen sends them.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

test('a tap is a left click with the pointer moved there first, two fingers the right button', async () => {
  const tab = await tabAt({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true });
  const { page, cdp } = tab;
  await waitFor(page, () => !document.getElementById('mouse-bar').hidden, 'the mouse bar on a touch screen');
  // A finger down moves the pointer before anything is clicked.
  const file = await cellPoint(page, 58, 1);
  const bare = await shownAttr(page, 58, 1);
  await touch(cdp, 'touchStart', [[file.x, file.y]]);
  await waitForPointerAt(page, 58, 1, bare);
  assert.doesNotMatch((await page.$eval('#screen-text', (e) => e.textContent)), /║ Load {2}║/, 'no click before the finger lifts');
  await touch(cdp, 'touchEnd', []);
  await waitForText(page, 3, '║ Load  ║', 59);
  // Two fingers at once: the right button, which closes the box.
  const at = await cellPoint(page, 62, 3);
  await touch(cdp, 'touchStart', [[at.x, at.y], [at.x + 40, at.y + 40]]);
  await touch(cdp, 'touchEnd', []);
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('║ Load  ║'), 'the File box closed by two fingers');
  assertNoProblems(tab);
  await tab.context.close();
});

test('the mouse bar gives a touch screen both buttons at once, to leave the key recorder', async () => {
  const tab = await tabAt({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true });
  const { page } = tab;
  const tap = async (col, row) => {
    const p = await cellPoint(page, col, row);
    await page.touchscreen.tap(p.x, p.y);
  };
  await tap(2, 16);
  await waitForText(page, 18, '║ Modify ║');
  await tap(9, 18);
  await waitForText(page, 4, 'Define Macro');
  await page.tap('#mouse-bar button[data-buttons="both"]');
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('Define Macro'), 'the recorder left');
  await page.tap('#mouse-bar button[data-buttons="right"]');
  await waitFor(page, () => !document.getElementById('screen-text').textContent.includes('║ Modify ║'), 'the macro box closed');
  assertNoProblems(tab);
  await tab.context.close();
});

test('two fingers moving apart on the screen zoom the page, and click nothing', async () => {
  const tab = await tabAt({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true });
  const { page, cdp } = tab;
  // The first finger on File, where a left click would open the File box.
  const { x, y } = await cellPoint(page, 58, 1);
  await touch(cdp, 'touchStart', [[x, y], [x + 60, y + 60]]);
  for (let step = 1; step <= 10; ++step)
    await touch(cdp, 'touchMove', [[x - step * 10, y], [x + 60 + step * 10, y + 60 + step * 10]]);
  await touch(cdp, 'touchEnd', []);
  await waitFor(page, () => window.visualViewport.scale > 1.5, 'the page zoomed in');
  // The mouse moved after the pinch: once the pointer is there, whatever the pinch gave
  // the program has come before it.
  const bare = await shownAttr(page, 30, 20);
  await moveTo(page, 30, 20);
  await waitForPointerAt(page, 30, 20, bare);
  assert.doesNotMatch(await page.$eval('#screen-text', (e) => e.textContent), /║ Load {2}║/, 'no click');
  assertNoProblems(tab);
  await tab.context.close();
});

// Where the focus is after Tab.
async function tabbed(page) {
  await page.keyboard.press('Tab');
  return page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
}

// Whether the page kept Ctrl and = from the browser (its zoom).
async function zoomKeyTaken(page) {
  await page.evaluate(() => {
    window.zoomKey = null;
    addEventListener('keydown', (e) => { if (e.code === 'Equal') window.zoomKey = e.defaultPrevented; });
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('Equal');
  await page.keyboard.up('Control');
  return page.evaluate(() => window.zoomKey);
}

test('Tab leaves the screen on the main screen and stays the editor\'s in an entry box', async () => {
  const tab = await tabAt({ width: 1366, height: 768 });
  const { page } = tab;
  await click(page, 40, 12);
  await waitFor(page, () => document.getElementById('keys-state').dataset.reading === 'false', 'the page saying the browser keeps its keys');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.notEqual(await tabbed(page), 'screen', 'Tab moved the focus on');
  await page.keyboard.down('Shift');
  assert.equal(await tabbed(page), 'screen', 'Shift+Tab brought it back');
  await page.keyboard.up('Shift');

  await click(page, 58, 1);
  await waitForText(page, 4, '║ Save  ║', 59);
  await click(page, 62, 4);
  await waitForText(page, 5, '╔═══File═══╗', 62);
  await waitFor(page, () => document.getElementById('keys-state').dataset.reading === 'true', 'the page saying the keys are the editor\'s');
  assert.equal(await tabbed(page), 'screen', 'Tab stays in the entry box');
  assert.equal(await zoomKeyTaken(page), true, 'Ctrl and = typed into the entry box');
  await page.keyboard.type('tabbed');
  await waitFor(page, () => document.getElementById('screen-text').textContent.includes('tabbed'), 'the name typed after Tab');
  assertNoProblems(tab);
  await tab.context.close();
});

test('on the main screen Ctrl and = stay the browser\'s', async () => {
  const tab = await tabAt({ width: 1366, height: 768 });
  const { page } = tab;
  await click(page, 40, 12);
  await waitFor(page, () => document.getElementById('keys-state').dataset.reading === 'false', 'the page saying the browser keeps its keys');
  assert.equal(await zoomKeyTaken(page), false);
  assertNoProblems(tab);
  await tab.context.close();
});
