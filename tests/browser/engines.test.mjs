// Fresh Debian 12 machines run these tests with Debian's own Node.js, 18.20.
// Every package the tests install (package-lock.json) must declare that it
// runs on the oldest Node.js that package.json accepts, so that upgrading a
// driver cannot quietly break the tests there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { it } from 'node:test';

const read = (name) => JSON.parse(fs.readFileSync(new URL(name, import.meta.url), 'utf8'));

// "1.2" -> [1, 2, 0]; "*" and "x" parts count as 0.
function parse(version) {
  const parts = version.split('.').map((p) => (/^[0-9]+$/.test(p) ? Number(p) : 0));
  return [0, 1, 2].map((i) => parts[i] || 0);
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

// Whether `version` is in an npm version range of the forms packages use
// in their engines field: "*", ">=14", ">= 10.0.0", "^18.0.0", "~1.2",
// "6.* || 8.* || >= 10.*", "<20 >=18".
export function satisfies(version, range) {
  const v = parse(version);
  return range.split('||').some((alternative) => alternative
    .replace(/(>=|<=|[<>=^~])\s+/g, '$1')
    .trim()
    .split(/\s+/)
    .every((comparator) => {
      const [, op, text] = /^(>=|<=|[<>=^~]?)v?([0-9x*][0-9x*.]*|)$/.exec(comparator) || [];
      if (text === undefined) throw new Error(`cannot read the version range "${range}"`);
      if (text === '' || /^[x*]/.test(text)) return true;
      const bound = parse(text);
      const partial = text.split('.').filter((p) => /^[0-9]+$/.test(p)).length;
      const c = compare(v, bound);
      switch (op) {
        case '>=': return c >= 0;
        case '<=': return c <= 0;
        case '>': return c > 0;
        case '<': return c < 0;
        case '^': return c >= 0 && v[0] === bound[0];
        case '~': return c >= 0 && v[0] === bound[0] && (partial < 2 || v[1] === bound[1]);
        default: // "18", "18.20" and "18.x" stand for every version they start
          return v.slice(0, partial).every((n, i) => n === bound[i]);
      }
    }));
}

it('installs only packages that run on the oldest Node.js the tests support', () => {
  const oldest = /^>=\s*([0-9.]+)$/.exec(read('./package.json').engines.node)[1];
  const refused = Object.entries(read('./package-lock.json').packages)
    .filter(([, p]) => p.engines?.node && !satisfies(oldest, p.engines.node))
    .map(([name, p]) => `${name} ${p.version} needs node ${p.engines.node}`);
  assert.deepEqual(refused, [], `not for Node.js ${oldest}`);
});

it('reads version ranges as npm does', () => {
  const cases = [
    ['18.20.4', '>=18', true], ['18.20.4', '>= 14', true], ['18.20.4', '>=20', false],
    ['18.20.4', '>=22.12.0', false], ['18.20.4', '^18.0.0 || >=20', true], ['18.20.4', '^20.0.0', false],
    ['18.20.4', '6.* || 8.* || >= 10.*', true], ['18.20.4', '*', true], ['18.20.4', '<18.19 >=16', false],
    ['18.20.4', '~18.20', true], ['18.20.4', '~18.19', false], ['18.20.4', '18.x', true],
  ];
  for (const [version, range, expected] of cases) assert.equal(satisfies(version, range), expected, `${version} in ${range}`);
});
