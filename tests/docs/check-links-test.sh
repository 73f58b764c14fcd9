#!/usr/bin/env bash
# The link checker's own cases, on a small tree of pages: the links that
# resolve (pages, pictures, headings of GitHub's naming, repeated headings,
# links from a subfolder back up) pass; each kind of broken link is reported
# on its own line; links in code are no links.
set -uo pipefail
checker=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-links.sh
source "$(dirname "$0")/../qt/check-lib.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/docs"
: >"$tree/docs/shot.png"
cat >"$tree/README.md" <<'PAGE'
# Top

[page](docs/a.md), [heading](docs/a.md#the-demos-figures-2000-on-x11), ![shot](docs/shot.png)
[here](#top) and [repeated](docs/a.md#again-1) and [web](https://example.org/none.md)

```sh
echo "[fenced](nowhere.md)"
```

A span `[spanned](nowhere.md) runs
over a line end` and is no link. [missing page](docs/b.md) [missing shot](docs/none.png)
PAGE
cat >"$tree/docs/a.md" <<'PAGE'
# The demo's figures (2,000) on `x11`

## Again

## Again

[up](../README.md#top) [no heading](../README.md#bottom) [no heading here](#again-2)
PAGE
report=$(cd "$tree" && bash "$checker" README.md docs/a.md)
expect "exit code with broken links" "$?" 1
# Exactly these: every other link of the tree resolves or is no link.
expect "what is reported" "$report" \
  "README.md:11: docs/b.md: no such file
README.md:11: docs/none.png: no such file
docs/a.md:7: ../README.md#bottom: no such heading in docs/../README.md
docs/a.md:7: #again-2: no such heading in docs/a.md"
echo "check-links: $passed passed, $failed failed"
((failed == 0))
