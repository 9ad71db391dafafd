// The browser build played in a real browser (headless Chromium, software WebGL 2), as a
// player on a phone and on a desktop would:
//   1. the autoplay wins level 1 through the page (?autoplay&levels=1) on a fresh profile, and
//      its progress reaches the browser's storage;
//   2. the tab is closed and the page opened again: the game stands at level 2; a finger
//      pressed and dragged starts the level and the character flies (pictures before and
//      during, the analytics line of the level's start);
//      a second tab plays from the saved data but leaves the writing to the first;
//   3. the page is reloaded in a desktop-sized window: the picture is letterboxed, the mouse
//      starts the level again, and every earlier analytics line is still there;
//      the sound plays through Web Audio;
//      losing the focus holds the game in mid-flight and the focus back resumes it;
//   4. while the content downloads the page shows a loading bar; without WebGL 2 the page
//      says so instead of loading;
//   5. the whole download is at most 3 MB compressed;
//   6. the browser killed just as a level ends (the game writing) leaves saved data that
//      opens clean.
// Usage: node web-check.mjs SITE_DIR PICTURE_DIR   (exit 0: every check passed)

import { chromium } from 'playwright-core';
import { mkdtemp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from './serve.mjs';

const [site, pictures] = process.argv.slice(2);
if (!site || !pictures) {
  console.error('usage: node web-check.mjs SITE_DIR PICTURE_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.UPFLOAT_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) ARGS.push('--no-sandbox');  // root in a CI container
const MAX_DOWNLOAD = 3 * 1024 * 1024;
const PHONE = { width: 405, height: 720 };
const DESKTOP = { width: 1280, height: 720 };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// Resolves when the page has printed a line matching pattern (the game's stdout and log).
function lineSeen(page, pattern, timeoutMs) {
  return page.waitForFunction(
    ([source]) => (window.upfloatLog || []).some((l) => new RegExp(source).test(l)),
    [pattern.source], { timeout: timeoutMs, polling: 100 });
}

async function analytics(page) {
  const text = await page.evaluate(() => {
    try { return FS.readFile('/data/analytics.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
  return text.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

function starts(events, level) {
  return events.filter((e) => e.event === 'progression' && e.fields.status === 'Start' &&
                              (level === undefined || e.fields.progression3 === String(level)));
}

// Waits until the saved data's last change is in the browser's storage.
async function saved(page) {
  await page.waitForFunction(() => window.UpfloatSave && !UpfloatSave.pending(), null,
                             { timeout: 20000, polling: 100 });
}

// Colour statistics of a picture, in the page (the browser decodes the PNG): for each region
// (fractions of the picture) the mean colour, and the mean difference from another picture.
async function pictureStats(page, png, regions, other) {
  return page.evaluate(async ([png, regions, other]) => {
    async function pixels(b64) {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    }
    const a = await pixels(png);
    const b = other ? await pixels(other) : null;
    return regions.map(([x0, y0, x1, y1]) => {
      let r = 0, g = 0, bl = 0, diff = 0, n = 0;
      for (let y = Math.floor(y0 * a.height); y < Math.floor(y1 * a.height); y++)
        for (let x = Math.floor(x0 * a.width); x < Math.floor(x1 * a.width); x++) {
          const i = (y * a.width + x) * 4;
          r += a.data[i]; g += a.data[i + 1]; bl += a.data[i + 2];
          if (b) diff += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
                         Math.abs(a.data[i + 2] - b.data[i + 2]);
          n++;
        }
      return { r: r / n, g: g / n, b: bl / n, diff: diff / n / 3 };
    });
  }, [png, regions, other]);
}

async function picture(page, name) {
  const png = await page.screenshot({ path: join(pictures, `web-${name}.png`) });
  return png.toString('base64');
}

// A finger pressed low on the screen, moved side to side for about two seconds, held there.
async function fingerDrag(page, cdp, box) {
  const at = (fx, fy) => ({ x: box.width * fx, y: box.height * fy, id: 1, radiusX: 4, radiusY: 4, force: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(0.5, 0.78)] });
  for (let i = 1; i <= 40; i++) {
    const fx = 0.5 + 0.22 * Math.sin(i / 6);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at(fx, 0.78)] });
    await page.waitForTimeout(50);
  }
}

async function mouseDrag(page, box) {
  const x = box.x + box.width / 2, y = box.y + box.height * 0.78;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= 40; i++) {
    await page.mouse.move(x + box.width * 0.2 * Math.sin(i / 6), y);
    await page.waitForTimeout(50);
  }
}

// Kills (SIGKILL) the browser this check started on profile: its main process is the one
// whose command line names that profile and is no helper (--type=).
async function killBrowser(profile) {
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let cmdline = '';
    try { cmdline = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').join(' '); } catch { continue; }
    if (cmdline.includes(`--user-data-dir=${profile}`) && !cmdline.includes('--type=')) {
      try { process.kill(Number(pid), 'SIGKILL'); } catch { /* gone already */ }
    }
  }
}

async function open(context, url, { crashes = false } = {}) {
  const page = await context.newPage();
  page.on('console', (m) => { if (process.env.UPFLOAT_WEB_VERBOSE) console.log(`  page: ${m.text()}`); });
  if (!crashes) page.on('pageerror', (e) => check(false, `no script error in the page (${e.message})`));
  await page.goto(url);
  return page;
}

// The game's 9:16 picture inside the page (the page is the canvas; the game letterboxes itself).
function gameBox(viewport) {
  const w = Math.min(viewport.width, viewport.height * 9 / 16);
  const h = w * 16 / 9;
  return { x: (viewport.width - w) / 2, y: (viewport.height - h) / 2, width: w, height: h };
}

async function main() {
  await mkdir(pictures, { recursive: true });
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = await mkdtemp(join(tmpdir(), 'upfloat-web-'));
  try {
    // 5. Sizes, as a server that compresses would send them.
    let total = 0;
    for (const f of await readdir(site)) total += gzipSync(await readFile(join(site, f)), { level: 9 }).length;
    check(total <= MAX_DOWNLOAD, `the download is ${(total / 1048576).toFixed(2)} MB compressed (at most 3)`);

    let context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, args: ARGS, viewport: PHONE, hasTouch: true, isMobile: true,
    });

    // 1. The autoplay through the page wins level 1.
    let page = await open(context, url + '?autoplay&levels=1&seed=7');
    await lineSeen(page, /^upfloat: (autoplay (won|lost)|the run ended)/, 240000);
    const log = await page.evaluate(() => window.upfloatLog.join('\n'));
    check(/upfloat: autoplay won/.test(log) && /level 1 won/.test(log), 'the autoplay wins level 1 in the browser');
    await saved(page);
    let events = await analytics(page);
    check(events.some((e) => e.event === 'progression' && e.fields.status === 'Complete' &&
                             e.fields.progression3 === '0'), 'the analytics record level 1 completed');
    await page.close();  // the tab closed

    // 2. The page again, a finger on it: the saved progress is there and the level starts.
    page = await open(context, url);
    await lineSeen(page, /Loading InitialScene/, 60000);
    await page.waitForTimeout(2500);  // the main scene and its first frames
    const phone = gameBox(PHONE);
    const before = await picture(page, 'phone-before');
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none');
    const soundBefore = await sound();
    const cdp = await context.newCDPSession(page);
    await fingerDrag(page, cdp, phone);
    const soundAfter = await sound();
    // Headless Chromium lets a page play without a gesture, so only the after is checked.
    check(soundAfter === 'running', `the sound plays through Web Audio (${soundBefore}, then ${soundAfter})`);
    const during = await picture(page, 'phone-flying');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    events = await analytics(page);
    check(starts(events, 1).length === 1, 'a finger pressed and dragged starts level 2 (the saved progress kept)');
    check(starts(events, 0).length === 1, 'the analytics of the earlier page are still there');
    // The course scrolls past as the character flies: the picture's middle changes a lot,
    // while the HUD's row at the top stays.
    const [middle, top] = await pictureStats(page, during, [[0, 0.25, 1, 0.85], [0, 0, 1, 0.06]], before);
    check(middle.diff > 12, `the character flies: the view changed (mean difference ${middle.diff.toFixed(1)})`);
    const [sky] = await pictureStats(page, before, [[0, 0.15, 0.15, 0.3]]);
    check(sky.b > sky.r + 30, 'the picture shows the game (a blue sky beside the HUD)');
    void top;
    await saved(page);
    // A second tab plays from the saved data but leaves it to the first.
    const second = await open(context, url);
    await lineSeen(second, /Loading InitialScene/, 60000);
    const owners = [await page.evaluate(() => UpfloatSave.owner), await second.evaluate(() => UpfloatSave.owner)];
    check(owners[0] === true && owners[1] === false, `one tab at a time keeps the saved data (${owners})`);
    await second.close();

    // 3. Reloaded in a desktop window: letterboxed, and the mouse plays.
    await page.setViewportSize(DESKTOP);
    await page.reload();
    await lineSeen(page, /Loading InitialScene/, 60000);
    await page.waitForTimeout(2500);
    const desk = gameBox(DESKTOP);
    const wide = await picture(page, 'desktop-before');
    const [bar, game] = await pictureStats(page, wide, [[0, 0, 0.1, 1], [0.45, 0.1, 0.55, 0.3]]);
    check(bar.r + bar.g + bar.b < 10 && game.b > 100, 'on a desktop the portrait picture is letterboxed in black');
    await mouseDrag(page, desk);
    const wideFlying = await picture(page, 'desktop-flying');
    // The page losing the focus pauses the game as the desktop window does (the picture holds
    // still in mid-flight); with the focus back it flies on. SDL hears a loss only after a gain.
    const focus = (kind) => page.evaluate((k) => window.dispatchEvent(new FocusEvent(k)), kind);
    await focus('focus');
    await focus('blur');
    await page.waitForTimeout(300);
    const held1 = await picture(page, 'desktop-away-1');
    await page.waitForTimeout(500);
    const held2 = await picture(page, 'desktop-away-2');
    await focus('focus');
    await page.waitForTimeout(500);
    const back = await picture(page, 'desktop-back');
    const [still] = await pictureStats(page, held2, [[0.35, 0, 0.65, 1]], held1);
    const [moving] = await pictureStats(page, back, [[0.35, 0, 0.65, 1]], held2);
    check(still.diff < 0.5 && moving.diff > 2,
          `focus lost holds the game, focus back resumes it (change ${still.diff.toFixed(2)} away, ` +
          `${moving.diff.toFixed(2)} back)`);
    await page.mouse.up();
    events = await analytics(page);
    check(starts(events, 1).length === 2, 'after a reload the mouse starts level 2 again');
    const [deskMiddle] = await pictureStats(page, wideFlying, [[0.35, 0.25, 0.65, 0.85]], wide);
    check(deskMiddle.diff > 12, `the character flies with the mouse (mean difference ${deskMiddle.diff.toFixed(1)})`);
    await context.close();

    // 6. The browser killed while the game writes (just as a level ends): the saved data
    //    always opens as it was at some moment, never damaged.
    const crashProfile = await mkdtemp(join(tmpdir(), 'upfloat-web-crash-'));
    const launchCrashing = () => chromium.launchPersistentContext(crashProfile, {
      executablePath: CHROMIUM, headless: true, args: ARGS, viewport: PHONE,
    });
    let crashing = await launchCrashing();
    try {
      const faults = [];
      for (const [round, delay] of [[1, 0], [2, 15], [3, 60]]) {
        const doomed = await open(crashing, url + `?autoplay&seed=${round}`, { crashes: true });
        await lineSeen(doomed, /level \d+ (won|lost)/, 120000);
        await doomed.waitForTimeout(delay);
        await killBrowser(crashProfile);
        await crashing.close().catch(() => {});
        crashing = await launchCrashing();
        const next = await open(crashing, url);
        await lineSeen(next, /Loading InitialScene/, 60000);
        const storeLines = await next.evaluate(() => window.upfloatLog.filter((l) => /^store: /.test(l)));
        if (storeLines.length !== 1 || !/player data in/.test(storeLines[0])) faults.push(storeLines.join('; '));
        try {
          await analytics(next);
        } catch (e) {
          faults.push(`analytics: ${e.message}`);
        }
        await saved(next);
        await next.close();
      }
      check(faults.length === 0,
            `a browser killed as a level ends leaves saved data that opens clean${faults.length ? ': ' + faults.join(' | ') : ''}`);
    } finally {
      await crashing.close().catch(() => {});
      await rm(crashProfile, { recursive: true, force: true, maxRetries: 5 });
    }

    // 4. Without WebGL 2 the page says so.
    const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
    const plain = await browser.newContext({ viewport: PHONE });
    // While the packed content downloads, the page shows its cover and loading bar.
    const slow = await plain.newPage();
    await slow.route('**/upfloat.data', async (route) => {
      await new Promise((done) => setTimeout(done, 1500));
      await route.continue();
    });
    await slow.goto(url);
    await slow.waitForTimeout(700);
    // The wasm is in, the content not yet: the bar stands between the two.
    const loading = await slow.evaluate(() => {
      const bar = document.getElementById('bar'), fill = document.getElementById('fill');
      const done = fill.offsetWidth / bar.offsetWidth;
      return getComputedStyle(document.getElementById('cover')).display !== 'none' && done > 0.5 && done < 0.95;
    });
    await slow.screenshot({ path: join(pictures, 'web-loading.png') });
    await slow.waitForFunction(() => getComputedStyle(document.getElementById('cover')).display === 'none', null,
                               { timeout: 60000 });
    check(loading, 'while the content downloads the page shows a loading bar, gone once the game runs');
    await slow.close();
    await plain.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    // Without WebAssembly tail calls (an old browser) the page says so too.
    const oldBrowser = await browser.newContext({ viewport: PHONE });
    const old = await oldBrowser.newPage();
    await old.addInitScript(() => {
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0x12) && validate(bytes);
    });
    await old.goto(url);
    await old.waitForTimeout(300);
    const tooOld = await old.textContent('#status');
    check(/too old/.test(tooOld || '') && !(await old.evaluate(() => typeof window.FS !== 'undefined')),
          `without WebAssembly tail calls the page says the browser is too old ("${tooOld}")`);
    await oldBrowser.close();
    const bare = await plain.newPage();
    await bare.goto(url);
    await bare.waitForTimeout(500);
    const message = await bare.textContent('#status');
    check(/WebGL 2/.test(message || ''), `without WebGL 2 the page says so ("${message}")`);
    const loaded = await bare.evaluate(() => typeof window.FS !== 'undefined');
    check(!loaded, 'without WebGL 2 the game is not loaded');
    await bare.screenshot({ path: join(pictures, 'web-no-webgl2.png') });
    await browser.close();
  } finally {
    server.close();
    await rm(profile, { recursive: true, force: true, maxRetries: 5 });
  }
  await writeFile(join(pictures, 'web-check.txt'), failures ? `${failures} failed\n` : 'passed\n');
  console.log(failures ? `web-check: ${failures} failed` : 'web-check: every check passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(`web-check: ${e.stack || e}`);
  process.exit(1);
});
