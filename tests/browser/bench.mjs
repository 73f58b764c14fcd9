// The slideshow page's figures, in Chromium and in Firefox, on slideshows
// made by the built program (run on demand, after scripts/build.sh):
//
//   node tests/browser/bench.mjs [chromium|firefox] [--steps N] [--only-steps]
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
// ImageMagick paints the JPEGs once into build-page-bench/ (kept out of git).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium, launchFirefox } from './lib/browsers.mjs';
import { ROOT, Workshop } from './lib/slideshow.mjs';

const args = process.argv.slice(2);
const only = args.find((a) => !a.startsWith('--') && !/^[0-9]+$/.test(a));
const stepsAt = args.indexOf('--steps');
const MEMORY_STEPS = stepsAt >= 0 ? Number(args[stepsAt + 1]) : 500;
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
const large = Array.from({ length: 6 }, (_, i) => paint(`large${i + 1}.jpg`, '6000x4000', i + 1));
const photos = Array.from({ length: 3 }, (_, i) => paint(`photo${i + 1}.jpg`, '1920x1280', i + 11));

const workshop = new Workshop();
const show = (files, list) => workshop.make(files.map((f) => ({ name: path.basename(f), link: f })), { list });
const largeShow = show(large, large.map((f) => path.basename(f)));
const manyShow = show(photos, Array.from({ length: 20000 }, (_, i) => path.basename(photos[i % 3])));
const fewShow = show(photos, Array.from({ length: 4 }, (_, i) => path.basename(photos[i % 3])));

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

try {
  const launches = [launchChromium, launchFirefox].filter((l) => !only || l.name.toLowerCase().includes(only));
  const rows = [];
  for (const launch of launches) {
    const f = await measure(launch);
    rows.push(f);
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
} finally {
  workshop.cleanup();
}
