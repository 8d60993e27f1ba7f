// Drives the built page in Debian's chromium, as a phone would: a portrait screen, touch only, the page served
// on 127.0.0.1. Shared by the browser test and the page's measurements.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from '../tools/serve.mjs';

export const PAGE_DIR = process.env.ROLVAND_PAGE_DIR ||
  join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'web', 'page');
export const WIDTH = 540, HEIGHT = 960;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function openBrowser() {
  const server = await startServer(PAGE_DIR, 0);
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  const profile = mkdtempSync(join(tmpdir(), 'rolvand-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--window-size=${WIDTH},${HEIGHT}`];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.ROLVAND_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profile, args,
  });
  const log = [];
  const url = `http://127.0.0.1:${server.address().port}/`;
  const session = {
    page: null, cdp: null, log, url,
    // A new tab, as after the player closed the last one.
    async newPage() {
      if (this.page) await this.page.close();
      this.page = await browser.newPage();
      this.page.on('console', (m) => log.push(m.text()));
      this.page.on('pageerror', (e) => log.push('page error: ' + e.message));
      await this.page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      this.cdp = await this.page.createCDPSession();
      return this.page;
    },
    // Stops serving, so that only the browser's own copy can answer.
    stopServer() {
      for (const s of sockets) s.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
    async close() {
      await browser.close();
      if (server.listening) await this.stopServer();
      rmSync(profile, { recursive: true, force: true });
    },
    // One finger, in CSS pixels from the top-left of the viewport.
    touch(type, x, y) {
      return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    },
  };
  await session.newPage();
  return session;
}

export function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._rolvand_page_state())));
}

// Navigates (or reloads) and waits until the game has drawn some frames.
export async function load(session, how = 'goto') {
  if (how === 'reload') await session.page.reload();
  else await session.page.goto(session.url);
  await session.page.waitForFunction(
    () => window.Module && Module.rolvandRunning && JSON.parse(Module.UTF8ToString(Module._rolvand_page_state())).frames > 10,
    { timeout: 60000, polling: 100 });
}

export async function waitFor(page, predicate, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await sleep(stepMs);
  }
  throw new Error('timed out; the page was at ' + JSON.stringify(last));
}

// A button's middle in CSS pixels (the state gives drawing-buffer pixels from the bottom-left).
export async function buttonAt(page, s, pathEnd) {
  const button = s.buttons.find((b) => b.path.endsWith(pathEnd));
  if (!button) return null;
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / c.width, height: c.height };
  });
  return { x: box.left + button.x * box.scale, y: box.top + (box.height - button.y) * box.scale };
}

// How varied a PNG is (the browser's screenshot of the page, or base64 PNG bytes): the number of distinct
// colours (in steps of 16) and the spread of brightness.
export async function pictureVariety(page, png = null) {
  if (!png) png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    let sum = 0, sumSq = 0, n = 0;
    for (let i = 0; i < pixels.length; i += 4 * 7) {
      colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | (pixels[i + 2] >> 4));
      const y = 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
      sum += y; sumSq += y * y; n++;
    }
    const mean = sum / n;
    return { colours: colours.size, spread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
  }, png);
}

// Holds a finger on the joystick and pushes it up (forward) for `ms`; lifts it at the end when `lift`.
export async function pushForward(session, ms, lift = true) {
  const x = WIDTH / 2, y = HEIGHT * 0.75;
  await session.touch('touchStart', x, y);
  for (let i = 1; i <= 6; i++) {
    await session.touch('touchMove', x, y - i * 12);
    await sleep(30);
  }
  await sleep(ms);
  if (lift) await session.touch('touchEnd');
}
