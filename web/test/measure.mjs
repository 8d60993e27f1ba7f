// The page's figures, as `name: value` lines: what a phone downloads (gzip), how soon the first frame is
// drawn after navigation, and the frame rate on software rendering (SwiftShader) at 540 x 960 while a
// finger plays. Run by `scripts/web --measure` after a build.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { openBrowser, load, state, pushForward, sleep, PAGE_DIR, WIDTH, HEIGHT } from './page_driver.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

let total = 0;
for (const file of ['rolvand.wasm', 'rolvand.js', 'rolvand.data']) {
  const size = gzipSync(readFileSync(join(PAGE_DIR, file)), { level: 9 }).length;
  total += size;
  console.log(`download_gzip_${file.replace('.', '_')}_bytes: ${size}`);
}
console.log(`download_gzip_total_mb: ${(total / 1e6).toFixed(2)}`);

const session = await openBrowser();
try {
  const firstFrames = [];
  for (let i = 0; i < 3; i++) {
    // A fresh visit each time: the service worker's copy would skip the download.
    await session.page.goto('about:blank');
    await session.page.evaluate(() => 0);
    await load(session, 'goto');
    firstFrames.push(await session.page.evaluate(() => Module.rolvandFirstFrame));
    await session.page.evaluate(async () => {
      for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
      for (const k of await caches.keys()) await caches.delete(k);
    });
  }
  console.log(`first_frame_after_navigation_ms: ${Math.round(median(firstFrames))} (runs: ${firstFrames.map(Math.round).join(', ')})`);

  // Start the level, then keep walking and launching while the frames are counted.
  await session.touch('touchStart', WIDTH / 2, HEIGHT / 2);
  await sleep(80);
  await session.touch('touchEnd');
  await sleep(500);
  const rates = [];
  for (let i = 0; i < 4; i++) {
    const before = await state(session.page);
    const t0 = Date.now();
    await pushForward(session, 1500);
    const after = await state(session.page);
    rates.push((after.frames - before.frames) * 1000 / (Date.now() - t0));
  }
  console.log(`fps_swiftshader_${WIDTH}x${HEIGHT}_during_play: ${median(rates).toFixed(1)} (runs: ${rates.map((r) => r.toFixed(1)).join(', ')})`);
} finally {
  await session.close();
}
