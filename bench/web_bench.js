// The browser edition's figures, measured in headless Chromium: the page's sizes, the time
// to the first frame, input to frame, idle CPU. Reported, never asserted.
//   node bench/web_bench.js     (after scripts/web.sh build; scripts/web.sh bench does both)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { startBrowser, openPage, cellPoint, WEB_DIR } from '../tests/web/harness.js';

function kb(bytes) {
  return `${(bytes / 1024).toFixed(1)} KB`;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

console.log('page files (raw, gzip -9):');
let raw = 0, zipped = 0;
for (const name of readdirSync(WEB_DIR).sort()) {
  const bytes = readFileSync(join(WEB_DIR, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  zipped += gz;
  console.log(`  ${name.padEnd(16)} ${kb(bytes.length).padStart(10)} ${kb(gz).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(16)} ${kb(raw).padStart(10)} ${kb(zipped).padStart(10)}`);

const session = await startBrowser();
try {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await session.browser.createBrowserContext();
    const tab = await openPage(session, '', context);
    firsts.push(await tab.page.evaluate(() => window.mmeTest?.firstFrame));
    await context.close();
  }
  console.log(`first frame after navigation: median ${median(firsts).toFixed(0)} ms of ${firsts.length} loads (${firsts.map((f) => f.toFixed(0)).join(', ')})`);

  const context = await session.browser.createBrowserContext();
  const { page, cdp } = await openPage(session, '', context);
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
