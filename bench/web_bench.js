// The browser edition's figures, measured in headless Chromium: the page's sizes, the bytes
// it takes from the server, the time to the first frame (in the tests' window, a phone's and
// a 4K one), input to frame, idle CPU. Reported, never asserted.
//   node bench/web_bench.js     (after scripts/web.sh build; scripts/web.sh bench does both)
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startBrowser, openPage, cellPoint, WEB_DIR } from '../tests/web/harness.js';

function kb(bytes) {
  return `${(bytes / 1024).toFixed(1)} KB`;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Each file as the build wrote it and in the precompressed forms the server sends.
console.log('page files (raw, Brotli, gzip as the build compressed them):');
const total = { raw: 0, br: 0, gz: 0 };
const sizeOf = (path) => (existsSync(path) ? statSync(path).size : null);
for (const name of readdirSync(WEB_DIR).filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
  const raw = sizeOf(join(WEB_DIR, name));
  const br = sizeOf(join(WEB_DIR, `${name}.br`)) ?? raw, gz = sizeOf(join(WEB_DIR, `${name}.gz`)) ?? raw;
  total.raw += raw;
  total.br += br;
  total.gz += gz;
  console.log(`  ${name.padEnd(22)} ${kb(raw).padStart(10)} ${kb(br).padStart(10)} ${kb(gz).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(22)} ${kb(total.raw).padStart(10)} ${kb(total.br).padStart(10)} ${kb(total.gz).padStart(10)}`);

const session = await startBrowser();
try {
  // The tests' window, a phone's and a 4K one: the screen's backing store grows with them.
  const VIEWPORTS = [
    { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false },
    { width: 390, height: 844, deviceScaleFactor: 3, mobile: true },
    { width: 3840, height: 2160, deviceScaleFactor: 2, mobile: false },
  ];
  for (const viewport of VIEWPORTS) {
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const context = await session.browser.createBrowserContext();
      const tab = await openPage(session, '', context,
        (cdp) => cdp.send('Emulation.setDeviceMetricsOverride', viewport));
      firsts.push(await tab.page.evaluate(() => window.mmeTest.firstFrame));
      await context.close();
    }
    const at = `${viewport.width} x ${viewport.height} at pixel ratio ${viewport.deviceScaleFactor}`;
    console.log(`first frame after navigation, ${at}: median ${median(firsts).toFixed(0)} ms of ${firsts.length} loads (${firsts.map((f) => f.toFixed(0)).join(', ')})`);
  }

  // What the server sends a browser that has never seen the page (the page, the program,
  // the manifest's icons and what the service worker keeps), and once it is kept.
  const before = session.server.bytesSent();
  const context = await session.browser.createBrowserContext();
  const { page, cdp } = await openPage(session, '', context);
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 15000 });
  const first = session.server.bytesSent() - before;
  await page.reload();
  await page.waitForFunction(() => window.mmeTest?.firstFrame, { timeout: 15000 });
  console.log(`transferred: ${kb(first)} at the first visit, ${kb(session.server.bytesSent() - before - first)} at a reload once kept`);
  await page.evaluate(() => addEventListener('pointermove', (e) => { window.benchEventAt = e.timeStamp; }, true));
  const latencies = [];
  for (let i = 0; i < 40; ++i) {
    const p = await cellPoint(page, 10 + (i % 2), 12);
    const frames = await page.evaluate(() => window.mmeTest.frames);
    await page.mouse.move(p.x, p.y);
    await page.waitForFunction((f) => window.mmeTest.frames > f, { timeout: 5000, polling: 'raf' }, frames);
    latencies.push(await page.evaluate(() => window.mmeTest.lastFrame - window.benchEventAt));
  }
  console.log(`pointer move to frame: median ${median(latencies).toFixed(2)} ms, worst ${Math.max(...latencies).toFixed(2)} ms of ${latencies.length}`);

  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const get = (n) => metrics.find((m) => m.name === n).value;
    return { task: get('TaskDuration'), time: get('Timestamp') };
  };
  await new Promise((r) => setTimeout(r, 500));
  const a = await metric();
  await new Promise((r) => setTimeout(r, 3000));
  const b = await metric();
  console.log(`idle on the main screen: ${(((b.task - a.task) / (b.time - a.time)) * 100).toFixed(2)} % of one core's main thread over ${(b.time - a.time).toFixed(1)} s`);
  await context.close();
} finally {
  await session.close();
}
