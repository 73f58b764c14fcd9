// The generated slideshow in Debian's Firefox ESR.
import { describe } from 'node:test';
import { launchFirefox } from './lib/browsers.mjs';
import { slideshowTests } from './scenarios.mjs';

describe('slideshow in firefox', { concurrency: false }, () => slideshowTests(launchFirefox));
