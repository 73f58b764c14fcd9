// The two browsers behind one small interface, so that every scenario runs
// in both: Debian's chromium driven by playwright-core and Debian's
// firefox-esr driven by puppeteer-core, both headless with fresh profiles
// that prefer Japanese, as the slideshow's readers mostly do.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

export const VIEWPORT = { width: 960, height: 640 };

export const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// What a page did that a user would count as broken: console errors,
// uncaught exceptions, dialogs, and requests for anything but local files
// (or the test's own server on this machine).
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
    if (!/^(file|data|about|blob):|^http:\/\/127\.0\.0\.1:/.test(r.url())) problems.push(`request: ${r.url()}`);
  });
}

// Scripts that run before the page's own: the caller's `scripts`, and
// what a test browser cannot be set to per page: another preferred
// language, a browser without the Fullscreen API (as on phones).
function emulation({ languages, noFullscreen, scripts: own = [] }) {
  const scripts = [...own];
  if (languages) {
    scripts.push(`Object.defineProperty(Navigator.prototype, 'languages', { get: () => ${JSON.stringify(languages)} });
      Object.defineProperty(Navigator.prototype, 'language', { get: () => ${JSON.stringify(languages[0])} });`);
  }
  if (noFullscreen) {
    scripts.push(`Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
      delete Element.prototype.requestFullscreen;`);
  }
  return scripts;
}

// A press, a move in steps and a release: the same calls in both drivers.
async function mouseDrag(page, from, to) {
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps: 8 });
  await page.mouse.up();
}

// The one-pixel area at (x, y), for a screenshot of one pixel (much
// quicker than one of the whole page).
const pixel = (x, y) => ({ x: Math.floor(x), y: Math.floor(y), width: 1, height: 1 });

// Finger paths ([[from, to], ...], one per finger, moved together in
// `steps` steps) as the frames of a touch gesture.
function touchFrames(fingers, steps) {
  return Array.from({ length: steps + 1 }, (_, i) =>
    fingers.map(([from, to]) => [0, 1].map((k) => from[k] + (steps ? ((to[k] - from[k]) * i) / steps : 0))));
}

// `display`: a window on that X display instead of headless (the
// overview's figures read what is on screen from the display itself),
// at the top left and just large enough for the page and the browser's bars.
export async function launchChromium(profile, { display } = {}) {
  const launch = (dir, deviceScaleFactor) => chromium.launchPersistentContext(dir, {
    executablePath: process.env.SKIVORA_CHROMIUM || '/usr/bin/chromium',
    headless: !display,
    ...(display && { env: { ...process.env, DISPLAY: display } }),
    args: display ? [...CHROMIUM_FLAGS, '--window-position=0,0', '--window-size=970,800'] : CHROMIUM_FLAGS,
    viewport: VIEWPORT,
    deviceScaleFactor,
    hasTouch: true,
    locale: 'ja-JP',
  });
  const contexts = { 1: await launch(profile, 1) };
  return {
    name: 'chromium',
    close: () => Promise.all(Object.values(contexts).map((c) => c.close())),
    // options.deviceScaleFactor: a screen with that many device pixels to
    // a CSS pixel (screenshots are in device pixels).  Playwright sets it
    // per context: another scale is another browser, started when needed.
    async open(url, options = {}) {
      const scale = options.deviceScaleFactor || 1;
      contexts[scale] ||= await launch(`${profile}-x${scale}`, scale);
      const context = contexts[scale];
      const page = await context.newPage();
      const problems = [];
      watch(page, problems);
      for (const script of emulation(options)) await page.addInitScript(script);
      if (options.viewport) await page.setViewportSize(options.viewport);
      if (options.reducedMotion) await page.emulateMedia({ reducedMotion: 'reduce' });
      // options.early: on once the document is parsed, not waiting for the
      // pictures asked for meanwhile (which hold up its load event).
      await page.goto(url, options.early ? { waitUntil: 'domcontentloaded' } : {});
      const nav = () => page.frameLocator('#nav');
      const button = (name) => nav().getByRole('button', { name, exact: true });
      return {
        problems,
        press: (key) => page.keyboard.press(key),
        keyDown: (key) => page.keyboard.down(key),
        keyUp: (key) => page.keyboard.up(key),
        click: (x, y) => page.mouse.click(x, y),
        dblclick: (x, y) => page.mouse.dblclick(x, y),
        contextClick: (x, y) => page.mouse.click(x, y, { button: 'right' }),
        move: (x, y) => page.mouse.move(x, y),
        drag: (from, to) => mouseDrag(page, from, to),
        async wheel(x, y, deltaY) {
          await page.mouse.move(x, y);
          await page.mouse.wheel(0, deltaY);
        },
        // Fingers on a touch screen: Chromium's own touch input.
        async touch(fingers, steps = 8) {
          const cdp = await context.newCDPSession(page);
          const frames = touchFrames(fingers, steps);
          const points = (frame) => frame.map(([x, y], id) => ({ x, y, id }));
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(frames[0]) });
          for (const frame of frames.slice(1)) {
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(frame) });
          }
          await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
          await cdp.detach();
        },
        // Buttons are found by role and accessible name, as a screen reader does.
        // Runs `fn` in the button bar's document (nav.html).
        evaluateInBar: (fn, arg) => page.frames().find((f) => f.url().endsWith('/nav.html')).evaluate(fn, arg),
        clickButton: (name) => button(name).click(),
        hasButton: async (name) => (await button(name).count()) === 1 && (await button(name).isVisible()),
        buttonBox: (name) => button(name).boundingBox(),
        url: () => page.url(),
        goto: (target) => page.goto(target),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        screenshot: async () => decodePng(await page.screenshot()),
        colourAt: async (x, y) => decodePng(await page.screenshot({ clip: pixel(x, y) })).pixel(0, 0),
        // A slower link, as Chromium's developer tools throttle one.
        async throttle(conditions) {
          const cdp = await context.newCDPSession(page);
          await cdp.send('Network.enable');
          await cdp.send('Network.emulateNetworkConditions', conditions);
        },
        // Tells the page's process that memory is short, as the system
        // would: what it then gives back was cache.
        async memoryPressure() {
          const cdp = await context.newCDPSession(page);
          await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
          await cdp.detach();
        },
        close: () => page.close(),
      };
    },
  };
}

// Firefox over WebDriver BiDi cannot emulate a media feature per page: a
// reader who asks for less motion is a second browser, started when first
// needed, with that preference.
function startFirefox(profile, prefs = {}, display = null) {
  fs.mkdirSync(profile, { recursive: true });
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.SKIVORA_FIREFOX || '/usr/bin/firefox-esr',
    headless: !display,
    ...(display && { env: { ...process.env, DISPLAY: display }, args: ['-width', '970', '-height', '800'] }),
    userDataDir: profile,
    defaultViewport: VIEWPORT,
    extraPrefsFirefox: {
      // The automation profile relaxes this; users have it on.
      'security.fileuri.strict_origin_policy': true,
      'intl.accept_languages': 'ja',
      ...prefs,
    },
  });
}

// Likewise a touch screen (a coarse pointer that does not hover, as on
// phones; the headless Firefox has no pointer at all).
const FIREFOX_KINDS = {
  calm: { 'ui.prefersReducedMotion': 1 },
  touch: { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 },
};

export async function launchFirefox(profile, { display } = {}) {
  const browser = await startFirefox(profile, {}, display);
  const others = {};
  return {
    name: 'firefox',
    async close() {
      await browser.close();
      for (const other of Object.values(others)) await (await other).close();
    },
    // options.touchScreen: a touch screen (Chromium's test pages are all
    // touch screens: see launchChromium's hasTouch).
    async open(url, options = {}) {
      const kind = options.reducedMotion ? 'calm' : options.touchScreen ? 'touch' : null;
      if (kind) others[kind] ||= startFirefox(`${profile}-${kind}`, FIREFOX_KINDS[kind]);
      const page = await (kind ? await others[kind] : browser).newPage();
      const problems = [];
      watch(page, problems);
      for (const script of emulation(options)) await page.evaluateOnNewDocument(script);
      if (options.viewport || options.deviceScaleFactor) {
        await page.setViewport({ ...VIEWPORT, ...options.viewport, deviceScaleFactor: options.deviceScaleFactor || 1 });
      }
      // options.early: on once the document is parsed, not waiting for the
      // pictures asked for meanwhile (which hold up its load event).
      await page.goto(url, options.early ? { waitUntil: 'domcontentloaded' } : {});
      const navFrame = async () => {
        for (const end = Date.now() + 5000; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
          const frame = page.frames().find((f) => f.url().endsWith('/nav.html'));
          if (frame) return frame;
        }
        throw new Error('nav.html is not loaded');
      };
      const button = (name) => `button[aria-label=${JSON.stringify(name)}]`;
      return {
        problems,
        press: (key) => page.keyboard.press(key),
        keyDown: (key) => page.keyboard.down(key),
        keyUp: (key) => page.keyboard.up(key),
        click: (x, y) => page.mouse.click(x, y),
        dblclick: (x, y) => page.mouse.click(x, y, { count: 2 }),
        contextClick: (x, y) => page.mouse.click(x, y, { button: 'right' }),
        move: (x, y) => page.mouse.move(x, y),
        drag: (from, to) => mouseDrag(page, from, to),
        async wheel(x, y, deltaY) {
          await page.mouse.move(x, y);
          await page.mouse.wheel({ deltaY });
        },
        // One finger after the other moves a step: Firefox's touch input
        // through WebDriver BiDi.
        async touch(fingers, steps = 8) {
          const frames = touchFrames(fingers, steps);
          const touches = [];
          for (const [x, y] of frames[0]) touches.push(await page.touchscreen.touchStart(x, y));
          for (const frame of frames.slice(1)) {
            for (let i = 0; i < touches.length; i++) await touches[i].move(...frame[i]);
          }
          for (const t of touches) await t.end();
        },
        evaluateInBar: async (fn, arg) => (await navFrame()).evaluate(fn, arg),
        clickButton: async (name) => (await navFrame()).click(button(name)),
        async hasButton(name) {
          const found = await (await navFrame()).$$(button(name));
          return found.length === 1 && (await found[0].isVisible());
        },
        buttonBox: async (name) => (await (await navFrame()).$(button(name)))?.boundingBox(),
        url: () => page.url(),
        goto: (target) => page.goto(target),
        reload: () => page.reload(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        screenshot: async () => decodePng(await page.screenshot()),
        colourAt: async (x, y) => decodePng(await page.screenshot({ clip: pixel(x, y) })).pixel(0, 0),
        close: () => page.close(),
      };
    },
  };
}

export function profileDir(base, name) {
  return path.join(base, `profile-${name}`);
}
