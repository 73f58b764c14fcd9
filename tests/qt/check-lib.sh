# Counting checks for the test scripts (sourced): expect, expect_match, and
# the passed/failed counts they keep.

failed=0
passed=0
expect() {  # description actual wanted
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
  fi
}
expect_match() {  # description text extended-regex [absent]
  if grep -qE "$3" <<<"$2"; then found=yes; else found=no; fi
  expect "$1" "$found" "$([ "${4:-}" = absent ] && echo no || echo yes)"
}
