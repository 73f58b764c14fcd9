// The slideshow page's figures, in Chromium and in Firefox, on slideshows
// made by the built program (run on demand: scripts/bench.sh page builds the
// program with scripts/build.sh first, then runs this with its arguments):
//
//   bash scripts/bench.sh page [chromium|firefox] [--steps N] [--only-steps]
//   bash scripts/bench.sh page --overview [chromium|firefox] [--repeats N] [--ways overview,img,...]
//
// - first picture: from the start of navigation to the frame after the
//   first picture is on screen, with 20,000 entries (1920 x 1280 JPEGs),
//   in a new tab and reloaded in an open one, and with 4 entries in a new
//   tab for comparison;
// - step: from the key press to the frame after the next picture is on
//   screen, 6000 x 4000 JPEGs that the page had time to prepare;
// - play step: the same steps taken by play (frame.html?play&interval=1.5),
//   from when the step is due (the interval after the picture before was
//   named) to the frame after the next one is named and starts to appear,
//   with the crossfade and without it (a reader who asks for less motion);
// - overview: from the G key to the frame after the grid is drawn, with
//   20,000 entries (the tiles' pictures come in after that);
// - memory: the renderer processes' proportional set size before and after
//   N steps (500 by default) through those 6000 x 4000 JPEGs, each step
//   waiting for its picture, and in Chromium once more after it was told
//   that memory is short (what it gives back was its image caches).
// --only-steps measures the steps alone.
// --memory measures the memory alone, over N steps (--steps N), beside a
//   bare page that holds one <img> and shows the same JPEGs in turn, each
//   step once it is loaded and drawn.
// ImageMagick paints the JPEGs once into build-page-bench/ (kept out of git).
//
//   bash scripts/bench.sh page --decode [chromium|firefox] [--repeats N]
//
// measures instead a picture that takes the browser seconds to decode, a
// 16000 x 16000 PNG of four coloured blocks with noise in them as in a photo
// (768 MB of pixels, written into build-page-bench/ on the first run), shown by a plain
// page that holds only an <img> of it and by the slideshow, opened at it
// and stepped to from a small picture a second after that one appeared
// (in advance, as the next picture).  For each: the time until the whole
// picture is on screen (its last block, read from screenshots), the
// longest gap between two animation frames until then, how long before
// (or after) it was on screen the title named it, and whether the spinner
// showed.  N repetitions (3 by default), medians.
//
//   bash scripts/bench.sh page --link
//
// measures, in Chromium, how long a photo of about 5 MB (a 4200 x 2800
// JPEG), not asked for in advance, takes to come over a phone's link, as Chromium's developer tools
// throttle one ("Fast 4G" and "Slow 4G"), from the step to the picture on
// screen, served by a local web server: what the page's patience for a
// picture (LATE_MS in ss.js) is chosen by.
//
// --overview measures the overview alone, with 2,000 distinct 12-megapixel
// photos (made once into build-page-bench/photos-12mp/ by lib/photos.mjs,
// about 6 GB), beside the browsers' own ways of filling a screen of such
// tiles (lib/overview-floor.mjs), read from the screen: see below.  Its
// way `small` is the overview with the tiles' small copies beside the
// slideshow (made once into that folder by lib/copies.mjs).
//
//   bash scripts/bench.sh page --phone [chromium|firefox]
//
// counts the bytes a phone fetches from a web server, without and with the
// small copies: see below.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium, launchFirefox } from './lib/browsers.mjs';
import { floorPage } from './lib/overview-floor.mjs';
import { makePhotos } from './lib/photos.mjs';
import { makeCopies } from './lib/copies.mjs';
import { writeBlocksPng } from './lib/png.mjs';
import { startScreen } from './lib/screen.mjs';
import { serve } from './lib/server.mjs';
import { ROOT, Workshop } from './lib/slideshow.mjs';

const args = process.argv.slice(2);
const VALUED = ['--steps', '--repeats', '--ways'];
const only = args.find((a, i) => !a.startsWith('--') && !VALUED.includes(args[i - 1]));
const valueOf = (flag, otherwise) => (args.includes(flag) ? args[args.indexOf(flag) + 1] : otherwise);
const MEMORY_STEPS = Number(valueOf('--steps', 500));
// --decode and --overview: how many times each is measured.
const ASKED_REPEATS = Number(valueOf('--repeats', 3));
const TIMED_STEPS = 25;
const PLAY_SECONDS = 1.5;
const onlySteps = args.includes('--only-steps');
const REPEATS = 5;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- The pictures, painted once.
const store = path.join(ROOT, 'build-page-bench');
function paint(name, size, seed) {
  const file = path.join(store, name);
  if (!fs.existsSync(file)) {
    console.error(`painting ${name} (${size})`);
    // Clouds, then noise, so that the JPEG holds as much as a photo does.
    execFileSync('convert', ['-size', '600x400', '-seed', String(seed), 'plasma:', '-resize', `${size}!`,
      '-attenuate', '0.4', '+noise', 'Gaussian', '-quality', '90', file + '.tmp.jpg']);
    fs.renameSync(file + '.tmp.jpg', file);
  }
  return file;
}
fs.mkdirSync(store, { recursive: true });
const decoding = args.includes('--decode');
const memoryOnly = args.includes('--memory');
const workshop = new Workshop();
const show = (files, list) => workshop.make(files.map((f) => ({ name: path.basename(f), link: f })), { list });
let large;
let largeShow;
let manyShow;
let fewShow;
function makeShows() {
  large = Array.from({ length: 6 }, (_, i) => paint(`large${i + 1}.jpg`, '6000x4000', i + 1));
  const photos = Array.from({ length: 3 }, (_, i) => paint(`photo${i + 1}.jpg`, '1920x1280', i + 11));
  largeShow = show(large, large.map((f) => path.basename(f)));
  manyShow = show(photos, Array.from({ length: 20000 }, (_, i) => path.basename(photos[i % 3])));
  fewShow = show(photos, Array.from({ length: 4 }, (_, i) => path.basename(photos[i % 3])));
}

// ---- In the page: when the counter or the overview changed, the last key
// press before that, and when the next frame after the change began (two
// animation frames later: the change has been painted by then).
const PROBE = `(() => {
  const seen = { events: [], key: null, counter: null, overview: null };
  window.probe = seen;
  addEventListener('keydown', (e) => { seen.key = e.timeStamp; }, true);
  const check = () => {
    const counter = document.getElementById('counter');
    const overview = document.getElementById('overview');
    if (!counter) return;
    const now = { counter: counter.textContent, overview: !!overview && !overview.hidden };
    if (now.counter === seen.counter && now.overview === seen.overview) return;
    const event = { ...now, key: seen.key, changed: performance.now() };
    seen.counter = now.counter;
    seen.overview = now.overview;
    seen.events.push(event);
    requestAnimationFrame(() => requestAnimationFrame(() => { event.painted = performance.now(); }));
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
})();`;

// Waits for the first event after `from` that passes `test`, painted.
async function waitEvent(page, from, test) {
  const event = await page.evaluate(async ({ from, test }) => {
    const pass = new Function('e', `return ${test};`);
    for (const end = performance.now() + 30000; performance.now() < end;) {
      const found = window.probe && window.probe.events.slice(from).find((e) => pass(e) && e.painted);
      if (found) return found;
      await new Promise((r) => setTimeout(r, 10));
    }
    return null;
  }, { from, test });
  if (!event) throw new Error(`no ${test} in 30 s`);
  return event;
}
const eventCount = (page) => page.evaluate(() => window.probe.events.length);

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}
const ms = (v) => `${v.toFixed(0)} ms`;
const browserName = (launch) => (launch === launchChromium ? 'chromium' : 'firefox');
// Whether colour a is within `within` of colour b in each channel.
const near = (a, b, within) => a.every((v, i) => Math.abs(v - b[i]) <= within);

// ---- Renderer memory: the proportional set size of the browser's page
// processes, found below the process that holds the profile.
function processes() {
  const all = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0');
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'latin1'))[1]);
      all.set(Number(pid), { pid: Number(pid), ppid, cmdline });
    } catch {}
  }
  return all;
}
function rendererKiB(profile) {
  const all = processes();
  const roots = [...all.values()].filter((p) => p.cmdline.some((a) => a.includes(profile)));
  const below = new Set(roots.map((p) => p.pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all.values()) {
      if (!below.has(p.pid) && below.has(p.ppid)) {
        below.add(p.pid);
        grew = true;
      }
    }
  }
  let total = 0;
  for (const pid of below) {
    // Chromium writes its arguments back as one line, with spaces.
    const line = all.get(pid).cmdline.join(' ').trim();
    if (!/--type=renderer|-contentproc.* tab$/.test(line)) continue;
    try {
      total += Number(/^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1'))[1]);
    } catch {}
  }
  return total;
}
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

// Steps taken by play: each from when it is due to the frame after the
// picture is named (when it starts to appear, fading or not).
async function playSteps(browser, options) {
  const page = await browser.open(`${largeShow.url}?play&interval=${PLAY_SECONDS}`, { scripts: [PROBE], ...options });
  try {
    for (const end = Date.now() + 120000; Date.now() < end; await pause(500)) {
      const shown = await page.evaluate(() => window.probe.events.filter((e) => e.counter && e.painted));
      if (shown.length > TIMED_STEPS) {
        if (page.problems.length) throw new Error(page.problems.join('\n'));
        return shown.slice(1, TIMED_STEPS + 1).map((e, i) => e.painted - (shown[i].changed + PLAY_SECONDS * 1000));
      }
    }
    throw new Error('play did not go on');
  } finally {
    await page.close();
  }
}

async function measure(launch) {
  const profile = path.join(workshop.base, `profile-${launch.name}`);
  const browser = await launch(profile);
  const open = (target, hash = '') => browser.open(target.url + hash, { scripts: [PROBE] });
  const figures = { browser: browser.name };
  try {
    for (const [key, options] of [['faded', {}], ['unfaded', { reducedMotion: true }]]) {
      const steps = await playSteps(browser, options);
      figures[key] = { steps, p50: percentile(steps, 50), p90: percentile(steps, 90) };
    }
    if (onlySteps) figures.first = figures.reloaded = figures.few = figures.overview = NaN;
    // First picture, 20,000 entries: opened in a new tab, and reloaded in
    // a tab that is open already (the browser's own start of a tab, which
    // the page cannot change, is most of the difference).
    const first = [];
    const reloaded = [];
    for (let i = 0; !onlySteps && i < REPEATS; i++) {
      const page = await open(manyShow);
      first.push((await waitEvent(page, 0, "e.counter === '1 / 20000'")).painted);
      await pause(500);
      await page.reload();
      reloaded.push((await waitEvent(page, 0, "e.counter === '1 / 20000'")).painted);
      await page.close();
    }
    figures.firsts = first;
    if (!onlySteps) figures.first = percentile(first, 50);
    if (!onlySteps) figures.reloaded = percentile(reloaded, 50);
    // The same for 4 entries in a new tab: what the browser takes for any page.
    const few = [];
    for (let i = 0; !onlySteps && i < REPEATS; i++) {
      const page = await open(fewShow);
      few.push((await waitEvent(page, 0, "e.counter === '1 / 4'")).painted);
      await page.close();
    }
    if (!onlySteps) figures.few = percentile(few, 50);

    // Overview, 20,000 entries.
    const page = await open(manyShow, '#10000');
    await waitEvent(page, 0, "e.counter.endsWith(' / 20000')");
    const opens = [];
    const hasOverview = await page.evaluate(() => !!document.getElementById('overview'));
    for (let i = 0; !onlySteps && hasOverview && i < REPEATS; i++) {
      await pause(500);
      const from = await eventCount(page);
      await page.press('g');
      const e = await waitEvent(page, from, 'e.overview');
      opens.push(e.painted - e.key);
      await pause(500);
      await page.press('g');
    }
    if (!onlySteps) figures.overview = hasOverview ? percentile(opens, 50) : NaN;
    await page.close();

    // Steps to prepared 6000 x 4000 pictures.
    const steps = [];
    const big = await open(largeShow);
    await waitEvent(big, 0, "e.counter === '1 / 6'");
    for (let i = 1; i <= TIMED_STEPS; i++) {
      await pause(2000);
      const from = await eventCount(big);
      await big.press('ArrowRight');
      const e = await waitEvent(big, from, `e.counter === '${(i % 6) + 1} / 6'`);
      steps.push(e.painted - e.key);
    }
    figures.steps = steps;
    figures.step50 = percentile(steps, 50);
    figures.step90 = percentile(steps, 90);

    // Memory over many steps, each waiting for its picture.
    const memorySteps = onlySteps ? 0 : MEMORY_STEPS;
    await pause(2000);
    figures.memoryBefore = rendererKiB(profile);
    figures.memoryAlong = [];
    for (let i = 1; i <= memorySteps; i++) {
      const from = await eventCount(big);
      await big.press('ArrowRight');
      await waitEvent(big, from, `e.counter === '${((TIMED_STEPS + i) % 6) + 1} / 6'`);
      if (i % 100 === 0) figures.memoryAlong.push(rendererKiB(profile));
    }
    await pause(3000);
    figures.memoryAfter = rendererKiB(profile);
    if (big.memoryPressure && !onlySteps) {
      await big.memoryPressure();
      await pause(3000);
      figures.memoryPressed = rendererKiB(profile);
    }
    const problems = [...big.problems];
    await big.close();
    if (problems.length) throw new Error(problems.join('\n'));
  } finally {
    await browser.close().catch(() => {});
  }
  return figures;
}

// ---- Memory beside a bare page: the same pictures in one <img>, in turn.
const BARE = `<!DOCTYPE html><meta charset="utf-8"><title>bare</title>
<style>html, body { margin: 0; height: 100%; background: #111; }
img { position: absolute; inset: 0; margin: auto; max-width: 100%; max-height: 100%; }</style>
<img id="picture" alt="">
<script>
var files = FILES, at = -1, picture = document.getElementById('picture');
window.step = function () {
  at = (at + 1) % files.length;
  return new Promise(function (done) {
    picture.onload = function () {
      requestAnimationFrame(function () { requestAnimationFrame(function () { done(at); }); });
    };
    picture.src = files[at];
  });
};
</script>`;

async function memoryFigures(launch) {
  const files = large.map((f) => path.basename(f));
  fs.writeFileSync(path.join(largeShow.dir, 'bare.html'), BARE.replace('FILES', JSON.stringify(files)));
  const rows = {};
  for (const what of ['slideshow', 'bare page']) {
    const profile = path.join(workshop.base, `profile-memory-${what.replace(' ', '-')}-${launch.name}`);
    const browser = await launch(profile);
    try {
      const bare = what === 'bare page';
      const page = await browser.open(bare ? largeShow.url.replace(/frame\.html$/, 'bare.html') : largeShow.url,
        { scripts: [PROBE] });
      const next = async (i) => {
        if (bare) return page.evaluate(() => window.step());
        const from = await eventCount(page);
        await page.press('ArrowRight');
        return waitEvent(page, from, `e.counter === '${(i % 6) + 1} / 6'`);
      };
      if (bare) await next(0);
      else await waitEvent(page, 0, "e.counter === '1 / 6'");
      await pause(2000);
      const row = { before: rendererKiB(profile), along: [] };
      for (let i = 1; i <= MEMORY_STEPS; i++) {
        await next(i);
        if (i % 100 === 0) row.along.push(rendererKiB(profile));
      }
      await pause(3000);
      row.after = rendererKiB(profile);
      if (page.memoryPressure) {
        await page.memoryPressure();
        await pause(3000);
        row.pressed = rendererKiB(profile);
      }
      rows[what] = row;
      await page.close();
    } finally {
      await browser.close().catch(() => {});
    }
  }
  return rows;
}

// ---- A picture slow to decode.
const BLOCKS = [[[220, 40, 40], [40, 170, 70]], [[50, 90, 230], [230, 200, 40]]];
const LAST_BLOCK = BLOCKS[1][1];

// In every document, on the page's clock: the animation frames, the key
// presses, the counter's changes, whether the spinner showed, and the
// largest picture painted (what the plain page shows).  Nothing else looks
// at the page while it waits: a screenshot would make the browser decode
// the picture there and then.
const FRAMES = `(() => {
  const seen = { frames: [], names: [], titled: null, spinner: false, key: null, painted: null };
  window.frameLog = seen;
  const frame = (t) => {
    seen.frames.push(t);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  addEventListener('keydown', (e) => { seen.key = performance.now(); }, true);
  new MutationObserver(() => {
    const counter = document.getElementById('counter');
    const spinner = document.getElementById('spinner');
    if (spinner && !spinner.hidden) seen.spinner = true;
    const text = counter ? counter.textContent : '';
    if (text && text !== (seen.names[seen.names.length - 1] || {}).text) seen.names.push({ text, at: performance.now() });
    if (seen.titled === null && document.title.includes('(2 /')) seen.titled = performance.now();
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.element && e.element.tagName === 'IMG') seen.painted = e.startTime;
  }).observe({ type: 'largest-contentful-paint', buffered: true });
})();`;

async function decodeFigures(launch) {
  const big = path.join(store, 'decode16000.png');
  if (!fs.existsSync(big)) {
    console.error('writing decode16000.png (16000 x 16000)');
    await writeBlocksPng(big + '.tmp', 16000, 16000, BLOCKS, { noise: 6 });
    fs.renameSync(big + '.tmp', big);
  }
  const small = path.join(store, 'decode-small.png');
  if (!fs.existsSync(small)) await writeBlocksPng(small, 640, 480, [[[200, 60, 200]]]);
  const slides = workshop.make([{ name: 'small.png', link: small }, { name: 'big.png', link: big },
    { name: 'other.png', link: small }]);
  fs.writeFileSync(path.join(slides.dir, 'plain.html'), '<!DOCTYPE html><meta charset="utf-8"><title>plain</title>'
    + '<style>html, body { margin: 0; height: 100%; background: #111; }'
    + ' img { position: absolute; inset: 0; margin: auto; max-width: 100%; max-height: 100%; }</style>'
    + '<img src="big.png" alt="">');
  const cases = [
    { what: 'plain page', url: slides.url.replace(/frame\.html$/, 'plain.html'), box: 'body' },
    { what: 'slideshow, opened at the picture', url: `${slides.url}#2`, box: '#stage' },
    { what: 'slideshow, a step to the picture', url: `${slides.url}#1`, box: '#stage', step: true },
  ];
  const profile = path.join(workshop.base, `profile-decode-${launch.name}`);
  const browser = await launch(profile);
  const rows = [];
  try {
    for (const c of cases) {
      const runs = [];
      for (let i = 0; i < ASKED_REPEATS; i++) {
        if (process.env.DEBUG) console.error(`${c.what} ${i + 1}`);
        const page = await browser.open(c.url, { scripts: [FRAMES] });
        const inPage = async (fn, arg) => {
          for (;;) {
            try {
              return await page.evaluate(fn, arg);
            } catch (e) {
              if (process.env.DEBUG) console.error(e.message.slice(0, 200));
              await pause(20); // the document is being replaced
            }
          }
        };
        if (c.step) {
          while (!(await inPage(() => /1 \/ 3/.test(document.title)))) await pause(20);
          await pause(1000);
          await page.press('ArrowRight');
        }
        // Where the browser reports no largest paint (Firefox), the plain
        // page's picture is seen in screenshots instead: Firefox goes on
        // drawing while it decodes, so looking costs it nothing.
        const plain = !c.step && c.box === 'body';
        if (plain && !(await inPage(() => PerformanceObserver.supportedEntryTypes.includes('largest-contentful-paint')))) {
          const [x, y] = await inPage(() => [innerWidth * 0.75, innerHeight * 0.75]);
          for (;;) {
            const seen = await page.colourAt(x, y);
            if (near(seen, LAST_BLOCK, 24)) break;
            await pause(100);
          }
          await inPage(() => { window.frameLog.painted = performance.now(); });
        }
        // Waits for the picture: named by the slideshow and a frame drawn
        // after that, or painted in the plain page.
        const log = await inPage(async (plain) => {
          for (const end = performance.now() + 60000; ;) {
            if (performance.now() > end) throw new Error(`no picture after a minute: ${JSON.stringify({ ...window.frameLog, frames: window.frameLog && window.frameLog.frames.length })}`);
            const seen = window.frameLog;
            const named = seen && seen.names.find((n) => n.text.startsWith('2 /'));
            // (The first frame after the change commits it; the next one
            // begins once it is drawn.)
            const after = named ? seen.frames.filter((t) => t > named.at) : [];
            const at = plain ? seen && seen.painted : after[1];
            if (at && seen.frames[seen.frames.length - 1] > at + 300) return { ...seen, named: seen.titled, drawnAt: at };
            await new Promise((r) => setTimeout(r, 200));
          }
        }, plain);
        const from = c.step ? log.key : 0;
        let gap = 0;
        for (let k = 1; k < log.frames.length && log.frames[k - 1] < log.drawnAt; k++) {
          if (log.frames[k] > from) gap = Math.max(gap, log.frames[k] - Math.max(from, log.frames[k - 1]));
        }
        // And then it is on screen: its last block, in a screenshot.
        const [x, y] = await inPage((selector) => {
          const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
          const side = Math.min(width, height);
          return [x + width / 2 + side / 4, y + height / 2 + side / 4];
        }, c.box);
        const seen = await page.colourAt(x, y);
        if (!near(seen, LAST_BLOCK, 24)) throw new Error(`${c.what}: ${seen} on screen`);
        runs.push({ drawn: log.drawnAt - from, gap, early: log.named ? log.drawnAt - log.named : NaN, spinner: log.spinner });
        await page.close();
      }
      const median = (key) => percentile(runs.map((r) => r[key]), 50);
      rows.push({ what: c.what, drawn: median('drawn'), gap: median('gap'), early: median('early'),
        spinner: runs.filter((r) => r.spinner).length, runs: runs.length, all: runs });
    }
  } finally {
    await browser.close().catch(() => {});
  }
  return rows;
}

async function pageFigures(launches) {
  if (!decoding) makeShows();
  for (const launch of launches) {
    if (decoding) {
      for (const r of await decodeFigures(launch)) {
        console.log(`${browserName(launch)}, ${r.what}: on screen after ${ms(r.drawn)}, `
          + `longest frame gap ${ms(r.gap)}`
          + (r.what.startsWith('slideshow') ? `, title ${r.early >= 0 ? `${ms(r.early)} before` : `${ms(-r.early)} after`} it was on screen, spinner in ${r.spinner} of ${r.runs}` : ''));
        if (args.includes('--samples')) console.log(`  ${JSON.stringify(r.all)}`);
      }
      continue;
    }
    if (memoryOnly) {
      for (const [what, r] of Object.entries(await memoryFigures(launch))) {
        console.log(`${browserName(launch)}, ${what}: page memory ${mib(r.before)} -> `
          + `${mib(r.after)} after ${MEMORY_STEPS} steps` + (r.pressed ? ` (${mib(r.pressed)} when told memory is short)` : ''));
        if (args.includes('--samples')) console.log(`  every 100 steps: ${r.along.map(mib).join(', ')}`);
      }
      continue;
    }
    const f = await measure(launch);
    console.log(`${f.browser}: first picture ${ms(f.first)} (reloaded ${ms(f.reloaded)}; 4 entries ${ms(f.few)}); step p50 ${ms(f.step50)}, p90 ${ms(f.step90)}; `
      + `overview ${ms(f.overview)}; renderer memory ${mib(f.memoryBefore)} -> ${mib(f.memoryAfter)} after ${onlySteps ? 0 : MEMORY_STEPS} steps`
      + (f.memoryPressed ? ` (${mib(f.memoryPressed)} when told memory is short)` : ''));
    console.log(`  play step p50 / p90: crossfade ${ms(f.faded.p50)} / ${ms(f.faded.p90)}, `
      + `without it (less motion) ${ms(f.unfaded.p50)} / ${ms(f.unfaded.p90)}`);
    if (args.includes('--samples')) {
      console.log(`  first pictures: ${f.firsts.map(ms).join(', ')}\n  steps: ${f.steps.map(ms).join(', ')}`);
      console.log(`  play steps, crossfade: ${f.faded.steps.map(ms).join(', ')}\n  without: ${f.unfaded.steps.map(ms).join(', ')}`);
      console.log(`  memory every 100 steps: ${f.memoryAlong.map(mib).join(', ')}`);
    }
  }
}

// ---- The overview with 2,000 distinct 12-megapixel photos, beside the
// floor pages (lib/overview-floor.mjs) in the same run, read from the
// screen itself (lib/screen.mjs): each browser shows its window on a
// private X screen, and a tile counts as filled once its photo is there.
// For each way, in every round: the first screen after G, three Page Downs
// one after the other (each waiting for its screen), and then three quick
// Page Downs (150 ms apart), timed from the last: what was left behind must
// not hold up the screen in view.  In each screen, 400 ms after its key,
// ArrowLeft moves the choice, and the key's response is the time until
// that tile's outline is on screen.  Every round of a way uses photos of
// its own, and a browser is started afresh for every round of the ways.
const PHOTOS = 2000;
const WAYS = ['small', 'overview', 'img', 'all', 'cv', 'bitmap', 'decode'];
const PAGE_DOWNS = 3;
const QUICK_DOWNS = 3;
const KEY_AFTER_MS = 400;
const PHASE_LIMIT_MS = 60000;
const ROWS_A_ROUND = 36;
const PAGE = [17, 17, 17];
const OUTLINE = [122, 183, 255];
// The page, a tile without its picture and the checks under a picture.
const NO_PHOTO = [PAGE, [30, 30, 30], [74, 74, 74], [92, 92, 92]];

// A pixel of a photo: neither the page, a tile or the checks, nor the
// black or white of a page not drawn yet (the photos keep clear of both).
const isPhoto = (p) => !NO_PHOTO.some((c) => near(p, c, 6)) && Math.max(...p) > 45 && Math.min(...p) < 250;

// Whether tile t shows its photo: the grid is on screen (the page between
// the tiles) and most of five points in the tile are the photo's.
function filled(screen, origin, t, gap) {
  const at = (x, y) => screen.pixel(origin.x + t.x + x, origin.y + t.y + y);
  if (!near(at(-gap / 2, t.height / 2), PAGE, 4)) return false;
  const points = [[0.5, 0.5], [0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]];
  return points.filter(([u, v]) => isPhoto(at(u * t.width, v * t.height))).length >= 3;
}
// The chosen tile's ring, on both sides (a photo is seldom that blue twice).
const outlined = (screen, origin, t) => [1, t.width - 1]
  .every((x) => near(screen.pixel(origin.x + t.x + x, origin.y + t.y + t.height / 2), OUTLINE, 24));

// A mark at the page's left edge (left of every tile) that takes
// another colour with every key press, in the same frame as what the key
// changes: until the screen shows the new colour it shows the page as it
// was before the key, tiles that have gone included.
const KEY_MARK = `addEventListener('keydown', () => {
  let mark = document.getElementById('bench-mark');
  if (!mark) {
    mark = document.documentElement.appendChild(document.createElement('div'));
    mark.id = 'bench-mark';
    mark.style.cssText = 'position: fixed; left: 0; top: 10px; width: 3px; height: 6px; z-index: 2147483647; pointer-events: none;';
  }
  const shade = (Number(mark.dataset.shade || 0) + 1) % 4;
  mark.dataset.shade = shade;
  mark.style.background = ['#f00', '#0f0', '#00f', '#ff0'][shade];
}, true);`;
const markColour = (run) => run.screen.pixel(run.origin.x + 1, run.origin.y + 13);

// The tiles whose middle is in view, where they are, and which is chosen.
function tilesInView() {
  const overview = document.getElementById('overview');
  if (!overview || overview.hidden) return null;
  const box = overview.getBoundingClientRect();
  const bottom = box.top + overview.clientHeight;
  const tiles = [...document.querySelectorAll('.tile')].map((tile) => {
    const { x, y, width, height } = tile.getBoundingClientRect();
    return { index: Number(tile.getAttribute('data-index')), x, y, width, height, selected: tile.classList.contains('selected') };
  }).filter((t) => t.y + t.height / 2 > box.top && t.y + t.height / 2 < bottom);
  return { tiles, middle: [box.left + overview.clientWidth / 2, box.top + overview.clientHeight / 2] };
}

// Spearman's rank correlation, ties sharing their mean rank: 1 when the
// tiles filled strictly from the middle out, NaN when all at once.
function rankCorrelation(a, b) {
  const ranks = (values) => {
    const order = values.map((v, i) => [v, i]).sort((x, y) => x[0] - y[0]);
    const result = [];
    for (let i = 0; i < order.length;) {
      let j = i;
      while (j + 1 < order.length && order[j + 1][0] === order[i][0]) j++;
      for (let k = i; k <= j; k++) result[order[k][1]] = (i + j) / 2;
      i = j + 1;
    }
    return result;
  };
  const [ra, rb] = [ranks(a), ranks(b)];
  const mean = (ra.length - 1) / 2;
  let top = 0;
  let qa = 0;
  let qb = 0;
  for (let i = 0; i < ra.length; i++) {
    top += (ra[i] - mean) * (rb[i] - mean);
    qa += (ra[i] - mean) ** 2;
    qb += (rb[i] - mean) ** 2;
  }
  return top / Math.sqrt(qa * qb);
}

// One screen: `presses` presses of `key`, then the screen read until every
// tile in view has its photo and the key pressed meanwhile has answered.
async function fillPhase(run, page, key, presses = 1) {
  let start = 0;
  let before = null;
  for (let i = 0; i < presses; i++) {
    if (i) await pause(150);
    before = markColour(run);
    start = performance.now();
    await page.press(key);
  }
  let view = null;
  for (let tries = 0; !view?.tiles.length; tries++) {
    if (tries === 100) throw new Error(`no tiles in view after ${key}`);
    if (tries) await pause(20);
    view = await page.evaluate(tilesInView);
  }
  const chosen = view.tiles.find((t) => t.selected);
  const target = chosen && view.tiles.find((t) => t.index === chosen.index - 1);
  const times = new Map();
  let keyAt = null;
  let answer = null;
  let pressing = null;
  for (;;) {
    if (keyAt === null && target && performance.now() - start >= KEY_AFTER_MS) {
      keyAt = performance.now();
      pressing = page.press('ArrowLeft');
    }
    const at = performance.now() - start;
    const shown = !near(markColour(run), before, 40);
    for (const t of view.tiles) if (shown && !times.has(t.index) && filled(run.screen, run.origin, t, run.grid.gap)) times.set(t.index, at);
    if (keyAt !== null && answer === null && outlined(run.screen, run.origin, target)) answer = performance.now() - keyAt;
    if ((times.size === view.tiles.length && (answer !== null || !target)) || at > PHASE_LIMIT_MS) break;
    await pause(keyAt !== null && answer === null ? 4 : 20);
  }
  await pressing;
  const distance = (t) => Math.hypot(t.x + t.width / 2 - view.middle[0], t.y + t.height / 2 - view.middle[1]);
  return {
    fill: times.size === view.tiles.length ? Math.max(...times.values()) : NaN,
    tiles: view.tiles.length,
    key: answer ?? NaN,
    order: rankCorrelation(view.tiles.map(distance), view.tiles.map((t) => times.get(t.index) ?? Infinity)),
  };
}

// One way, once, starting from photo `start`.
async function overviewRound(run, way, start) {
  const slideshow = way === 'overview' || way === 'small';
  const page = slideshow
    ? await run.browser.open(`${(way === 'small' ? run.smallShow : run.show).url}#${start + 1}`, { scripts: [KEY_MARK] })
    : await run.browser.open(`${run.floor}?${new URLSearchParams({ way, selected: start, ...run.grid })}`, { scripts: [KEY_MARK] });
  try {
    if (slideshow) {
      for (let i = 0; await page.evaluate(() => document.getElementById('counter').textContent) !== `${start + 1} / ${PHOTOS}`; i++) {
        if (i === 600) throw new Error(`photo ${start + 1} did not come`);
        await pause(50);
      }
    }
    await pause(1500);
    const first = await fillPhase(run, page, 'g');
    const downs = [];
    for (let i = 0; i < PAGE_DOWNS; i++) downs.push(await fillPhase(run, page, 'PageDown'));
    const quick = await fillPhase(run, page, 'PageDown', QUICK_DOWNS);
    if (page.problems.length) console.error(`${way}: ${page.problems.slice(0, 3).join('; ')}`);
    return { first, downs, quick };
  } finally {
    await page.close();
  }
}

// Where the page's top left corner is on the screen: a green square at
// (100, 100) on a page of another colour, found (the browser's own bars
// may cast a shadow over the page's top edge).
async function pageOrigin(browser, screen, dir) {
  fs.writeFileSync(path.join(dir, 'mark.html'), '<!DOCTYPE html><title>mark</title><body style="margin: 0; background: #f0f">'
    + '<div style="position: fixed; left: 100px; top: 100px; width: 20px; height: 20px; background: #0f0"></div>');
  const page = await browser.open(pathToFileURL(path.join(dir, 'mark.html')).href);
  try {
    for (let tries = 0; tries < 100; tries++, await pause(50)) {
      const shot = screen.grab();
      for (let y = 0; y < shot.height; y++) {
        for (let x = 0; x < shot.width; x++) {
          if (near(shot.pixel(x, y), [0, 255, 0], 8) && near(shot.pixel(x - 1, y), [255, 0, 255], 8)
              && near(shot.pixel(x, y - 1), [255, 0, 255], 8)) return { x: x - 100, y: y - 100 };
        }
      }
    }
    throw new Error('the page is not on the screen');
  } finally {
    await page.close();
  }
}

// The overview's grid in this browser, for the floor pages.
async function overviewGrid(browser, show) {
  const page = await browser.open(`${show.url}#1`);
  try {
    for (let i = 0; !(await page.evaluate(() => /^1 \//.test(document.getElementById('counter').textContent))); i++) {
      if (i === 600) throw new Error('the slideshow did not start');
      await pause(50);
    }
    await page.press('g');
    return await page.evaluate(() => {
      const overview = document.getElementById('overview');
      const tiles = [...document.querySelectorAll('.tile')];
      const first = tiles.find((t) => t.getAttribute('data-index') === '0');
      return {
        columns: tiles.filter((t) => t.style.top === first.style.top).length,
        width: parseFloat(first.style.width),
        height: parseFloat(first.style.height),
        gap: parseFloat(first.style.left),
        view: overview.clientHeight,
      };
    });
  } finally {
    await page.close();
  }
}

const median = (values) => percentile(values.filter((v) => !Number.isNaN(v)), 50) ?? NaN;
const seconds = (v) => (Number.isNaN(v) ? 'not filled' : `${(v / 1000).toFixed(2)} s`);

async function overviewFigures(launches) {
  const ways = valueOf('--ways', WAYS.join(',')).split(',');
  const dir = path.join(store, 'photos-12mp');
  const names = await makePhotos(dir, PHOTOS);
  const photoShow = workshop.make(names.map((name) => ({ name, link: path.join(dir, name) })), { list: names });
  // `small`: the same slideshow with the copies beside it, made once into
  // the photos' folder by the program.
  let smallShow = null;
  if (ways.includes('small')) {
    const started = Date.now();
    const made = await makeCopies(dir, names);
    if (made) console.error(`made the copies of ${made} photos in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    smallShow = workshop.make(names.map((name) => ({ name, link: path.join(dir, name) })), { list: names });
    fs.symlinkSync(path.join(dir, 'small'), path.join(smallShow.dir, 'small'));
  }
  fs.writeFileSync(path.join(photoShow.dir, 'floor.html'), floorPage(names));
  const screen = await startScreen(1960, 900);
  try {
    for (const launch of launches) {
      const name = browserName(launch);
      const results = Object.fromEntries(ways.map((way) => [way, []]));
      let grid = null;
      for (let r = 0; r < ASKED_REPEATS; r++) {
        const browser = await launch(path.join(workshop.base, `overview-${name}-${r}`), { display: screen.display });
        try {
          const run = { browser, screen, show: photoShow, smallShow, floor: pathToFileURL(path.join(photoShow.dir, 'floor.html')).href };
          run.origin = await pageOrigin(browser, screen, photoShow.dir);
          run.grid = grid ||= await overviewGrid(browser, photoShow);
          // Each way in turn, the order turning with the rounds, each on
          // photos of its own, from the same column.
          for (let k = 0; k < ways.length; k++) {
            const way = ways[(k + r) % ways.length];
            const row = 10 + ((ways.indexOf(way) + r) % ways.length) * ROWS_A_ROUND;
            const result = await overviewRound(run, way, row * grid.columns + Math.floor(grid.columns / 2) - 1);
            results[way].push(result);
            console.error(`${name} round ${r + 1} ${way}: first ${seconds(result.first.fill)}, `
              + `Page Downs ${result.downs.map((d) => seconds(d.fill)).join(' / ')}, quick ${seconds(result.quick.fill)}, `
              + `keys ${[result.first, ...result.downs, result.quick].map((p) => ms(p.key)).join(' ')}, order ${result.first.order.toFixed(2)}`);
          }
        } finally {
          await browser.close().catch(() => {});
        }
      }
      printOverview(name, ways, results, grid);
    }
  } finally {
    screen.close();
  }
}

function printOverview(browser, ways, results, grid) {
  const row = (way) => {
    const all = results[way];
    const phases = [all.map((r) => r.first), ...Array.from({ length: PAGE_DOWNS }, (_, i) => all.map((r) => r.downs[i])), all.map((r) => r.quick)];
    const keys = all.flatMap((r) => [r.first, ...r.downs, r.quick].map((p) => p.key));
    return {
      way,
      fills: phases.map((p) => median(p.map((x) => x.fill))),
      key: median(keys),
      keyMax: Math.max(...keys.filter((k) => !Number.isNaN(k))),
      unanswered: keys.filter((k) => Number.isNaN(k)).length,
      order: median(all.map((r) => r.first.order)),
      tiles: all[0].first.tiles,
    };
  };
  const rows = ways.map(row);
  console.log(`${browser}: ${rows[0].tiles} tiles in view (${grid.columns} columns of ${grid.width.toFixed(0)} x ${grid.height} px), `
    + `medians of ${results[ways[0]].length} rounds`);
  console.log('| way | first screen | Page Down 1 / 2 / 3 | after 3 quick Page Downs | key, median (slowest) | order from the middle |');
  for (const r of rows) {
    console.log(`| ${r.way} | ${seconds(r.fills[0])} | ${r.fills.slice(1, -1).map(seconds).join(' / ')} | ${seconds(r.fills.at(-1))} `
      + `| ${ms(r.key)} (${ms(r.keyMax)}${r.unanswered ? `; ${r.unanswered} not seen in ${PHASE_LIMIT_MS / 1000} s` : ''}) | ${Number.isNaN(r.order) ? 'all at once' : r.order.toFixed(2)} |`);
  }
  const small = rows.find((r) => r.way === 'small');
  const originals = rows.find((r) => r.way === 'overview');
  if (small && originals) {
    const ratios = originals.fills.map((v, i) => v / small.fills[i]);
    console.log(`originals / small copies: first ${ratios[0].toFixed(1)}, Page Downs ${ratios.slice(1, -1).map((v) => v.toFixed(1)).join(' / ')}, `
      + `quick ${ratios.at(-1).toFixed(1)}`);
  }
  const overview = rows.find((r) => r.way === 'overview');
  const floors = rows.filter((r) => r.way !== 'overview' && r.way !== 'small');
  if (overview && floors.length) {
    const ratios = overview.fills.map((v, i) => v / Math.min(...floors.map((f) => f.fills[i])));
    console.log(`overview / fastest floor: first ${ratios[0].toFixed(2)}, Page Downs ${ratios.slice(1, -1).map((v) => v.toFixed(2)).join(' / ')}, `
      + `quick ${ratios.at(-1).toFixed(2)}`);
  }
}

// Chromium's developer tools' presets: bytes a second down and up, and
// the round trip in ms (the figures it sends over its protocol).
const LINKS = {
  'Fast 4G': { download: (9 * 1000 * 1000 * 0.9) / 8, upload: (1.5 * 1000 * 1000 * 0.9) / 8, latency: 60 * 2.75 },
  'Slow 4G': { download: (1.6 * 1000 * 1000 * 0.9) / 8, upload: (750 * 1000 * 0.9) / 8, latency: 150 * 3.75 },
};

async function linkFigures() {
  const photo = paint('link-5mb.jpg', '4200x2800', 21);
  // The photo third: two steps at once ask for it without its being a
  // neighbour fetched in advance.
  const own = workshop.make([...['a.png', 'b.png'].map((name, i) => ({ name, colour: [40 * i, 40, 40] })),
    { name: 'photo.jpg', link: photo }, { name: 'd.png', colour: [90, 90, 90] }, { name: 'e.png', colour: [90, 0, 90] }]);
  const server = await serve(own.dir);
  const browser = await launchChromium(path.join(workshop.base, 'profile-link'));
  try {
    console.log(`photo: ${(fs.statSync(photo).size / 1e6).toFixed(1)} MB`);
    for (const [name, link] of Object.entries(LINKS)) {
      const page = await browser.open(server.url);
      await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
      await page.throttle({ offline: false, latency: link.latency, downloadThroughput: link.download, uploadThroughput: link.upload });
      const started = Date.now();
      await page.press('ArrowRight');
      await page.press('ArrowRight');
      await page.evaluate(() => new Promise((resolve) => {
        const check = () => (document.getElementById('counter').textContent === '3 / 5' ? resolve() : setTimeout(check, 50));
        check();
      }));
      console.log(`${name}: ${((Date.now() - started) / 1000).toFixed(1)} s from the step to the photo on screen`);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

// ---- A phone (390 x 844 page pixels, 3 device pixels to one) reading the
// slideshow from a web server: the bytes the server sent for opening it
// (the first picture and the two fetched next to it), for a step (the
// picture stepped to was fetched in advance; the step fetches the next
// one), and for the overview's first screen (until every tile in view has
// its picture), on 24 of the 12-megapixel photos, without and with the
// small copies beside them.  What that costs on a 1.5 Mbit/s link is the
// bytes over its rate (the link's floor; its latency comes on top).
const PHONE_PHOTOS = 24;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };
const LINK_BYTES_A_SECOND = 1.5e6 / 8;

async function settledBytes(server) {
  for (let last = -1; server.sent() !== last;) {
    last = server.sent();
    await pause(1000);
  }
  return server.sent();
}

async function phoneRound(browser, show) {
  const server = await serve(show.dir);
  const page = await browser.open(`${server.url}#1`, PHONE);
  try {
    const counter = () => page.evaluate(() => document.getElementById('counter').textContent);
    const waitFor = async (test, what) => {
      for (let i = 0; !(await test()); i++) {
        if (i === 1200) throw new Error(`${what} did not come`);
        await pause(50);
      }
    };
    await waitFor(async () => /^1 \//.test(await counter()), 'the first picture');
    const opening = await settledBytes(server);
    await page.press('ArrowRight');
    await waitFor(async () => /^2 \//.test(await counter()), 'the second picture');
    const step = (await settledBytes(server)) - opening;
    const before = server.sent();
    const started = performance.now();
    await page.press('g');
    await waitFor(() => page.evaluate(() => {
      const overview = document.getElementById('overview');
      const box = overview.getBoundingClientRect();
      const inView = [...document.querySelectorAll('.tile')].filter((t) => {
        const r = t.getBoundingClientRect();
        return r.y + r.height / 2 > box.top && r.y + r.height / 2 < box.top + overview.clientHeight;
      });
      return inView.length > 0 && inView.every((t) => t.querySelector('img.drawn'));
    }), 'the first screen of tiles');
    const screenMs = performance.now() - started;
    const screen = server.sent() - before;
    if (page.problems.some((p) => !/404|ERR_FILE_NOT_FOUND/.test(p))) console.error(page.problems.slice(0, 3).join('; '));
    return { opening, step, screen, screenMs };
  } finally {
    await page.close();
    await server.close();
  }
}

async function phoneFigures(launches) {
  const dir = path.join(store, 'photos-12mp');
  const names = (await makePhotos(dir, PHOTOS)).slice(0, PHONE_PHOTOS);
  await makeCopies(dir, names);
  const links = names.map((name) => ({ name, link: path.join(dir, name) }));
  const originals = workshop.make(links, { list: names });
  const small = workshop.make(links, { list: names });
  fs.symlinkSync(path.join(dir, 'small'), path.join(small.dir, 'small'));
  const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB (${(bytes / LINK_BYTES_A_SECOND).toFixed(1)} s at 1.5 Mbit/s)`;
  for (const launch of launches) {
    const name = browserName(launch);
    const browser = await launch(path.join(workshop.base, `phone-${name}`));
    try {
      console.log(`${name}: a phone, ${PHONE.viewport.width} x ${PHONE.viewport.height} at ${PHONE.deviceScaleFactor}, over http`);
      console.log('| | opening | a step | the overview\'s first screen |');
      for (const [label, show] of [['originals', originals], ['small copies', small]]) {
        const r = await phoneRound(browser, show);
        console.log(`| ${label} | ${mb(r.opening)} | ${mb(r.step)} | ${mb(r.screen)} (here in ${(r.screenMs / 1000).toFixed(2)} s) |`);
      }
    } finally {
      await browser.close();
    }
  }
}

try {
  const launches = [launchChromium, launchFirefox].filter((l) => !only || l.name.toLowerCase().includes(only));
  if (args.includes('--link')) await linkFigures();
  else if (args.includes('--phone')) await phoneFigures(launches);
  else if (args.includes('--overview')) await overviewFigures(launches);
  else await pageFigures(launches);
} finally {
  workshop.cleanup();
}
