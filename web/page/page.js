// The page around the game: layout, loading bar, saved progress in IndexedDB, pause when hidden, offline.
'use strict';
(function () {
  // Software rendering on a dense screen costs far more than it shows: at ratio 3 it fell from 36 to 8 fps.
  const MAX_PIXEL_RATIO = 2;
  // Portrait phones from 16:9 to 21:9 fill the screen; anything wider or taller is letterboxed to the nearest.
  const MIN_ASPECT = 16 / 9, MAX_ASPECT = 21 / 9;
  const DATA_DIR = '/data';

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const status = loading.querySelector('.status');
  const query = new URLSearchParams(location.search);

  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    let w = vw, h = vh;
    if (h / w > MAX_ASPECT) h = w * MAX_ASPECT;
    else if (h / w < MIN_ASPECT) w = h / MIN_ASPECT;
    w = Math.floor(w); h = Math.floor(h);
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((vw - w) / 2) + 'px';
    canvas.style.top = Math.floor((vh - h) / 2) + 'px';
    const bw = Math.round(w * ratio), bh = Math.round(h * ratio);
    if (canvas.width !== bw || canvas.height !== bh) { canvas.width = bw; canvas.height = bh; }
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();

  let saving = false, saveAgain = false;
  function saveStore() {
    if (!window.Module || !Module.FS) return;
    if (saving) { saveAgain = true; return; }
    saving = true;
    Module.FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.error('Rolvand: the progress could not be saved in the browser: ' + err);
      else Module.rolvandSaves = (Module.rolvandSaves || 0) + 1;
      if (saveAgain) { saveAgain = false; saveStore(); }
    });
  }

  function pause(paused) {
    if (window.Module && Module._rolvand_page_pause && Module.rolvandRunning) Module._rolvand_page_pause(paused ? 1 : 0);
    if (paused) saveStore();
  }
  document.addEventListener('visibilitychange', function () { pause(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { pause(true); });
  window.addEventListener('pageshow', function (e) { if (e.persisted) pause(false); });

  function showError(text) {
    loading.style.display = 'flex';
    loading.classList.add('error');
    status.textContent = text;
  }

  const args = ['--data-dir', DATA_DIR, '--content-dir', '/content'];
  if (query.has('level')) args.push('--level', String(parseInt(query.get('level'), 10) || 0));
  if (query.has('seed')) args.push('--seed', String(parseInt(query.get('seed'), 10) || 1));

  window.Module = {
    canvas: canvas,
    arguments: args,
    rolvandSaveStore: saveStore,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // "Downloading data... (loaded/total)" while the data package comes in.
      const m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = Math.round(100 * parseInt(m[1], 10) / parseInt(m[3], 10)) + '%';
    },
    preRun: [function () {
      // Asks the browser not to clear the saved progress when it runs short of space.
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
      // The store's file is kept in IndexedDB; it is read back before the game starts.
      Module.FS.mkdir(DATA_DIR);
      Module.FS.mount(Module.IDBFS, {}, DATA_DIR);
      Module.addRunDependency('rolvand-store');
      Module.FS.syncfs(true, function (err) {
        if (err) console.error('Rolvand: no saved progress could be read: ' + err);
        Module.removeRunDependency('rolvand-store');
      });
    }],
    onRuntimeInitialized: function () {
      fill.style.width = '100%';
      layout();
      let code = 0;
      try {
        code = Module.callMain(args);
      } catch (e) {
        if (e !== 'unwind') { showError('Oyun başlatılamadı'); throw e; }
      }
      // main returns at once when the game runs; an early return with an error (a bad ?level=) is shown.
      if (!Module.rolvandRunning && code) showError('Oyun başlatılamadı (' + code + ')');
    },
    rolvandStarted: function () {
      Module.rolvandRunning = true;
      loading.style.display = 'none';
      canvas.focus();
    },
    onAbort: function () { showError('Oyun durdu'); },
    // A PNG of the next frame as the game drew it, read from the page's own framebuffer.
    rolvandScreenshot: function () {
      return new Promise(function (resolve, reject) {
        const path = '/tmp/screenshot.png';
        Module.rolvandScreenshotDone = function (done, written) {
          if (!written) { reject(new Error('no screenshot')); return; }
          const bytes = Module.FS.readFile(done);
          Module.FS.unlink(done);
          resolve(bytes);
        };
        Module.ccall('rolvand_page_screenshot', null, ['string'], [path]);
      });
    },
  };

  if ('serviceWorker' in navigator && !query.has('nosw')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('Rolvand: no offline copy: ' + e); });
    });
  }
})();
