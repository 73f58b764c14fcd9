// Takes the screenshots in docs/slideshow.md of a slideshow made by the built program
// from samples/ and a dozen pictures ImageMagick paints for the occasion:
//   node tests/browser/screenshots.mjs [folder]     (after scripts/build.sh)
// The folder defaults to docs/.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { CHROMIUM_FLAGS } from './lib/browsers.mjs';
import { PROGRAM, ROOT } from './lib/slideshow.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skivora-shots-'));
const docs = path.resolve(process.argv[2] || path.join(ROOT, 'docs'));
const written = [];
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Soft clouds of two colours, as stand-ins for photos; the last one large
// and marked with circles, to be seen zoomed in.
const PAINTED = [
  ['dawn', 'orange-purple'], ['lagoon', 'cyan-navy'], ['meadow', 'yellowgreen-darkgreen'],
  ['dunes', 'wheat-sienna'], ['glacier', 'white-steelblue'], ['ember', 'gold-firebrick'],
  ['moss', 'olive-black'], ['dusk', 'pink-midnightblue'], ['tide', 'aquamarine-teal'],
  ['rust', 'peru-maroon'], ['fog', 'gainsboro-slategray'], ['target', 'violet-seagreen'],
];
const MARKS = ['-stroke', 'white', '-strokewidth', '3', '-fill', 'none', '-draw', 'circle 1200,800 1200,160',
  '-draw', 'circle 1200,800 1200,480', '-draw', 'line 0,800 2400,800', '-draw', 'line 1200,0 1200,1600'];

async function shot(page, name, wait = 400) {
  await pause(wait);
  await page.screenshot({ path: path.join(docs, name) });
  written.push(`docs/${name}`);
}

try {
  const samples = fs.readdirSync(path.join(ROOT, 'samples')).filter((n) => n.endsWith('.jpg')).sort();
  for (const name of samples) fs.copyFileSync(path.join(ROOT, 'samples', name), path.join(work, name));
  const painted = PAINTED.map(([name, colours], i) => {
    const file = `${name}.jpg`;
    const last = i === PAINTED.length - 1;
    execFileSync('convert', ['-size', '60x40', '-seed', String(i + 1), `plasma:${colours}`, '-blur', '0x2',
      '-resize', last ? '2400x1600!' : '1200x800!', '-blur', '0x6', '-modulate', '100,75',
      ...(last ? MARKS : []), '-quality', '92', path.join(work, file)]);
    return file;
  });
  const names = [...samples, ...painted];
  execFileSync(PROGRAM, names.map((n) => path.join(work, n)));
  const url = pathToFileURL(path.join(work, 'frame.html')).href;
  const number = (name) => `#${names.indexOf(name) + 1}`;
  const sunset = samples.find((n) => /[^\x00-\x7f]/.test(n));

  const launch = (profile, options) => chromium.launchPersistentContext(path.join(work, profile), {
    executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS, locale: 'ja-JP', ...options,
  });

  const desktop = await launch('desktop', { viewport: { width: 960, height: 600 } });
  const page = await desktop.newPage();
  await page.goto(url + number(sunset)); // the Japanese-named picture
  await shot(page, 'slideshow-chromium.png');
  await page.keyboard.press('g');
  await shot(page, 'slideshow-overview.png', 1500);
  await page.keyboard.press('Escape');
  await page.goto(url + number(painted.at(-1)));
  await pause(300);
  await page.mouse.dblclick(560, 230);
  await shot(page, 'slideshow-zoom.png');
  await page.goto(url + number(painted[0]));
  await page.setViewportSize({ width: 390, height: 700 });
  await shot(page, 'slideshow-narrow.png');
  await desktop.close();

  const english = await launch('english', { viewport: { width: 960, height: 600 }, locale: 'en-US' });
  const help = await english.newPage();
  await help.goto(url + number(painted[1]));
  await help.keyboard.press('?');
  await shot(help, 'slideshow-help.png');
  await english.close();

  const phone = await launch('phone', {
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const mobile = await phone.newPage();
  await mobile.goto(url + number('forest.jpg')); // upright, as phones are held
  await shot(mobile, 'slideshow-phone.png');
  await phone.close();

  const firefox = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: path.join(work, 'firefox-profile'),
    defaultViewport: { width: 960, height: 600 },
    extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true, 'intl.accept_languages': 'ja' },
  });
  const fpage = await firefox.newPage();
  await fpage.goto(url + number('harbour.jpg'));
  await shot(fpage, 'slideshow-firefox.png');
  await firefox.close();
  console.log(`written: ${written.join(', ')}`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
