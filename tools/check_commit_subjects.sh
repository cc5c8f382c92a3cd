#!/usr/bin/env bash
# Commit subjects say what changed in at most 72 characters (the reason goes
# in the body). Checked for every commit after the one the rule began with;
# a clone without that history (a shallow one, an archive) checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
since=58d0329
git rev-parse -q --verify "$since^{commit}" >/dev/null 2>&1 || exit 0
long=$(git log --format='%h %s' "$since..HEAD" | awk '{ s = $0; sub(/^[0-9a-f]+ /, "", s); if (length(s) > 72) print }')
if [ -n "$long" ]; then
  echo "commit subjects over 72 characters:"
  echo "$long"
  exit 1
fi
