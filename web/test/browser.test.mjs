// The page in a real browser, played with a finger: the menu, a level from the first tap to its end, the
// progress across a reload, and a visit with the server gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, load, state, waitFor, pictureVariety, pushForward, buttonAt, sleep, WIDTH, HEIGHT } from './page_driver.mjs';

test('the page plays with a finger and keeps its progress', { timeout: 600000 }, async (t) => {
  const session = await openBrowser();
  let page = session.page;
  t.after(() => session.close());
  const failWithLog = (e) => { e.message += '\npage log:\n' + session.log.slice(-30).join('\n'); throw e; };

  await t.test('the menu renders', async () => {
    await load(session);
    const s = await state(page);
    assert.equal(s.levelStarted, false, 'the level waits for the first tap');
    const variety = await pictureVariety(page);
    assert.ok(variety.colours > 20 && variety.spread > 10, 'the menu is not one flat colour: ' + JSON.stringify(variety));
    // The game's own screenshot reads the page's framebuffer: the same picture, not an empty one.
    const own = await page.evaluate(async () => {
      const bytes = await Module.rolvandScreenshot();
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    });
    const ownVariety = await pictureVariety(page, own);
    assert.ok(ownVariety.colours > 20 && ownVariety.spread > 10, 'the game\'s screenshot: ' + JSON.stringify(ownVariety));
  }).catch(failWithLog);

  await t.test('the page fits portrait screens, letterboxes the rest and caps the pixel ratio', async () => {
    const cases = [
      { name: '16:9', width: 360, height: 640, ratio: 1, canvas: [360, 640] },
      { name: '19.5:9 at ratio 3', width: 390, height: 844, ratio: 3, canvas: [390, 844] },
      { name: 'taller than 21:9', width: 360, height: 900, ratio: 1, canvas: [360, 840] },
      { name: 'turned to landscape', width: 844, height: 390, ratio: 2, canvas: [219, 390] },
    ];
    for (const c of cases) {
      await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio, isMobile: true, hasTouch: true });
      const before = await state(page);
      await sleep(300);
      const fit = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        const canvas = document.getElementById('canvas');
        return { css: [Math.round(r.width), Math.round(r.height)], buffer: [canvas.width, canvas.height], left: r.left, top: r.top };
      });
      assert.deepEqual(fit.css, c.canvas, c.name);
      const capped = Math.min(c.ratio, 2);
      assert.deepEqual(fit.buffer, c.canvas.map((v) => Math.round(v * capped)), c.name + ': drawing buffer');
      assert.ok(Math.abs(fit.left * 2 + fit.css[0] - c.width) <= 1 && Math.abs(fit.top * 2 + fit.css[1] - c.height) <= 1,
        c.name + ': centred');
      await waitFor(page, (s) => s.frames > before.frames + 3, 5000);
    }
    await page.setViewport({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await sleep(300);
  }).catch(failWithLog);

  await t.test('a tap starts the level and the sound', async () => {
    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    // Headless chromium lets a page's sound start without a gesture, so only the state after the touch is
    // looked at: the mixer's audio context runs.
    await session.touch('touchStart', WIDTH / 2, HEIGHT / 2);
    await sleep(80);
    await session.touch('touchEnd');
    await waitFor(page, (s) => s.levelStarted, 10000);
    assert.equal(await audio(), 'running');
  }).catch(failWithLog);

  await t.test('a drag makes a ball and pushes it, and lifting launches it', async () => {
    const before = await state(page);
    await pushForward(session, 1200, false);
    const pushing = await waitFor(page, (s) => s.holdsBall && s.balls.length > 0, 5000);
    assert.ok(pushing.character[2] > before.character[2] + 0.5, 'the character walks forward');
    await sleep(400);
    const held = await state(page);
    await session.touch('touchEnd');
    const launched = await waitFor(page, (s) => !s.holdsBall, 3000);
    await sleep(500);
    const rolled = await state(page);
    const ahead = (s) => Math.max(...s.balls.map((b) => b[2]));
    assert.ok(launched.balls.length > 0 && ahead(rolled) > ahead(held) + 1,
      `the ball rolls on ahead of the character: ${ahead(held)} -> ${ahead(rolled)}`);
  }).catch(failWithLog);

  await t.test('going to the background pauses the game and saves; coming back shows the pause panel', async () => {
    const setVisibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const saves = await page.evaluate(() => Module.rolvandSaves || 0);
    await setVisibility(true);
    assert.equal((await state(page)).paused, true);
    await page.waitForFunction((n) => (Module.rolvandSaves || 0) > n, { timeout: 5000 }, saves);
    await setVisibility(false);
    const back = await waitFor(page, (s) => !s.paused && s.buttons.some((b) => b.path.endsWith('ResumeButton')), 5000);
    // The player goes on with the pause panel's resume button.
    const at = await buttonAt(page, back, 'ResumeButton');
    await session.touch('touchStart', at.x, at.y);
    await sleep(80);
    await session.touch('touchEnd');
    await waitFor(page, (s) => !s.buttons.some((b) => b.path.endsWith('ResumeButton')), 5000);
  }).catch(failWithLog);

  await t.test('the level can be completed', async () => {
    const start = await state(page);
    // Walk on to the finish line, launching a ball now and then at whatever is in the way.
    const end = Date.now() + 90000;
    let s = start;
    while (Date.now() < end && s.level === start.level) {
      await pushForward(session, 1500);
      s = await state(page);
      assert.ok(!s.dead, 'the character walks into nothing deadly on the first level');
    }
    assert.equal(s.level, start.level + 1, 'the next level index is saved');
    // The level-complete panel's button goes on to the next level, which saves the coin balance.
    const panel = await waitFor(page, (x) => x.buttons.some((b) => /Continue|Claim|Next/i.test(b.path)), 15000);
    const at = await buttonAt(page, panel, panel.buttons.find((b) => /Continue|Claim|Next/i.test(b.path)).path);
    await session.touch('touchStart', at.x, at.y);
    await sleep(80);
    await session.touch('touchEnd');
    await waitFor(page, (x) => x.scene !== start.scene, 20000);
  }).catch(failWithLog);

  await t.test('a reload, or a tab closed and opened again, keeps the level and the coins', async () => {
    const before = await state(page);
    assert.ok(before.coins > 0, 'coins were earned on the first level');
    for (const how of ['reload', 'new tab']) {
      if (how === 'reload') {
        await load(session, 'reload');
      } else {
        page = await session.newPage();
        await load(session);
      }
      const after = await state(page);
      assert.equal(after.level, before.level, how);
      assert.equal(after.coins, before.coins, how);
      assert.equal(after.scene, before.scene, how + ': the same level opens');
    }
  }).catch(failWithLog);

  await t.test('with the server gone the page still loads and plays', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await session.stopServer();
    await page.setOfflineMode(true);
    await load(session, 'reload');
    await session.touch('touchStart', WIDTH / 2, HEIGHT / 2);
    await sleep(80);
    await session.touch('touchEnd');
    await waitFor(page, (s) => s.levelStarted, 10000);
    await pushForward(session, 800);
    await waitFor(page, (s) => s.balls.length > 0, 5000);
  }).catch(failWithLog);
});
