// The two browsers behind one small interface, so that every scenario runs
// in both: Debian's chromium driven by playwright-core and Debian's
// firefox-esr driven by puppeteer-core, both headless with fresh profiles.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

export const VIEWPORT = { width: 960, height: 640 };

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// What a page did that a user would count as broken: console errors,
// uncaught exceptions, dialogs, and requests for anything but local files.
function watch(page, problems) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('dialog', (d) => {
    problems.push(`dialog: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  page.on('request', (r) => {
    if (!/^(file|data|about):/.test(r.url())) problems.push(`request: ${r.url()}`);
  });
}

// A press, a move in steps and a release: the same calls in both drivers.
async function mouseDrag(page, from, to) {
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps: 8 });
  await page.mouse.up();
}

export async function launchChromium(profile) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.SKIVORA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: VIEWPORT,
    deviceScaleFactor: 1,
    hasTouch: true,
  });
  return {
    name: 'chromium',
    close: () => context.close(),
    async open(url) {
      const page = await context.newPage();
      const problems = [];
      watch(page, problems);
      await page.goto(url);
      const nav = () => page.frameLocator('#nav');
      return {
        problems,
        press: (key) => page.keyboard.press(key),
        click: (x, y) => page.mouse.click(x, y),
        move: (x, y) => page.mouse.move(x, y),
        drag: (from, to) => mouseDrag(page, from, to),
        // A finger on a touch screen: Chromium's own touch input.
        async swipe(from, to) {
          const cdp = await context.newCDPSession(page);
          const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
          await touch('touchStart', [{ x: from[0], y: from[1] }]);
          for (let i = 1; i <= 8; i++) {
            const x = from[0] + ((to[0] - from[0]) * i) / 8;
            const y = from[1] + ((to[1] - from[1]) * i) / 8;
            await touch('touchMove', [{ x, y }]);
          }
          await touch('touchEnd', []);
          await cdp.detach();
        },
        // Buttons are found by role and accessible name, as a screen reader does.
        clickButton: (name) => nav().getByRole('button', { name, exact: true }).click(),
        hasButton: async (name) => (await nav().getByRole('button', { name, exact: true }).count()) === 1,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        screenshot: async () => decodePng(await page.screenshot()),
        close: () => page.close(),
      };
    },
  };
}

export async function launchFirefox(profile) {
  fs.mkdirSync(profile, { recursive: true });
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.SKIVORA_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    defaultViewport: VIEWPORT,
    // The automation profile relaxes this; users have it on.
    extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true },
  });
  return {
    name: 'firefox',
    close: () => browser.close(),
    async open(url) {
      const page = await browser.newPage();
      const problems = [];
      watch(page, problems);
      await page.goto(url);
      const navFrame = () => {
        const frame = page.frames().find((f) => f.url().endsWith('/nav.html'));
        if (!frame) throw new Error('nav.html is not loaded');
        return frame;
      };
      const button = (name) => `button[aria-label=${JSON.stringify(name)}]`;
      return {
        problems,
        press: (key) => page.keyboard.press(key),
        click: (x, y) => page.mouse.click(x, y),
        move: (x, y) => page.mouse.move(x, y),
        drag: (from, to) => mouseDrag(page, from, to),
        async swipe(from, to) {
          await page.touchscreen.touchStart(...from);
          for (let i = 1; i <= 8; i++) {
            await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / 8, from[1] + ((to[1] - from[1]) * i) / 8);
          }
          await page.touchscreen.touchEnd();
        },
        clickButton: (name) => navFrame().click(button(name)),
        hasButton: async (name) => (await navFrame().$$(button(name))).length === 1,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        screenshot: async () => decodePng(await page.screenshot()),
        close: () => page.close(),
      };
    },
  };
}

export function profileDir(base, name) {
  return path.join(base, `profile-${name}`);
}
