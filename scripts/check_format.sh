#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says, with
# clang-format 14 (another version formats some constructs differently).
# Prints one line per file that differs and fails; changes nothing.
#   scripts/check_format.sh            # the whole tree
#   scripts/check_format.sh FILE...    # only these files
# To format a file: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-}
if [[ -z $CLANG_FORMAT ]]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
      CLANG_FORMAT=$candidate
      break
    fi
  done
fi
if [[ -z $CLANG_FORMAT ]] || ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check_format: clang-format 14 is not installed (apt-get install clang-format-14)" >&2
  exit 2
fi
version=$("$CLANG_FORMAT" --version 2>&1 | head -n 1)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "check_format: $CLANG_FORMAT is not clang-format 14 ($version)" >&2
  exit 2
fi

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

# One run over all the files (a process per file would take much longer);
# clang-format names each place that differs, and the script each file once.
out=$(printf '%s\0' "${files[@]}" | xargs -0 -r "$CLANG_FORMAT" --dry-run --Werror 2>&1) && status=0 || status=$?
mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
for f in "${differing[@]}"; do
  echo "check_format: $f differs from .clang-format (clang-format-14 -i $f)"
done
if ((${#differing[@]})); then
  echo "check_format: ${#differing[@]} of ${#files[@]} files differ" >&2
  exit 1
fi
if ((status)); then
  # Not a formatting difference: an unreadable file, say. Show what it said.
  grep -v 'code should be clang-formatted' <<<"$out" >&2 || true
  echo "check_format: $CLANG_FORMAT failed" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
