// The generated slideshow in Debian's Chromium.
import { describe } from 'node:test';
import { launchChromium } from './lib/browsers.mjs';
import { slideshowTests } from './scenarios.mjs';

describe('slideshow in chromium', { concurrency: false }, () => slideshowTests(launchChromium));
