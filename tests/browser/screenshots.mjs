// Takes the README's screenshots of a slideshow of samples/ made by the
// built program: node tests/browser/screenshots.mjs (after scripts/build.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { PROGRAM, ROOT } from './lib/slideshow.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skivora-shots-'));
const docs = path.join(ROOT, 'docs');
try {
  const samples = fs.readdirSync(path.join(ROOT, 'samples')).filter((n) => n.endsWith('.jpg')).sort();
  for (const name of samples) fs.copyFileSync(path.join(ROOT, 'samples', name), path.join(work, name));
  execFileSync(PROGRAM, samples.map((n) => path.join(work, n)));
  const url = pathToFileURL(path.join(work, 'frame.html')).href;
  const last = samples.length - 1;

  const context = await chromium.launchPersistentContext(path.join(work, 'chromium-profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
    viewport: { width: 960, height: 600 },
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.keyboard.press('End'); // the Japanese-named picture
  await page.waitForFunction((n) => document.getElementById('counter').textContent.startsWith(n),
    `${last + 1} /`);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(docs, 'slideshow-chromium.png') });
  await page.setViewportSize({ width: 390, height: 700 });
  await page.keyboard.press('Home');
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(docs, 'slideshow-narrow.png') });
  await context.close();

  const firefox = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: path.join(work, 'firefox-profile'),
    defaultViewport: { width: 960, height: 600 },
    extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true },
  });
  const fpage = await firefox.newPage();
  await fpage.goto(url);
  await fpage.keyboard.press('ArrowRight');
  await new Promise((r) => setTimeout(r, 500));
  await fpage.screenshot({ path: path.join(docs, 'slideshow-firefox.png') });
  await firefox.close();
  console.log('written: docs/slideshow-chromium.png, docs/slideshow-narrow.png, docs/slideshow-firefox.png');
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
