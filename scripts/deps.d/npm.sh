#!/usr/bin/env bash
# Installs the browser tests' npm packages (playwright-core, puppeteer-core:
# drivers only, they bring no browser) into tests/browser/node_modules from
# package-lock.json, when they are missing or the lock file has changed.
set -euo pipefail
dir="$(cd "$(dirname "$0")/../../tests/browser" && pwd)"
installed="$dir/node_modules/.skivora-package-lock.json"

if cmp -s "$dir/package-lock.json" "$installed"; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  # Debian ships npm apart from nodejs; some Node.js builds bring their own.
  apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 npm >/dev/null
fi
echo "installing the browser tests' npm packages"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$dir/package-lock.json" "$installed"
