#!/usr/bin/env bash
# The VC digest check fails on a difference: one design's stored digests,
# compared as stored, pass; with one of them changed, the check names it
# and exits 1.
#   tests/minimizer/vc_check_test.sh BUILD
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
design=chain.pld
key="e2e/$design m3 ks"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep "^e2e/$design " "$root/scripts/bench-digests.txt" >"$work/stored"
grep -q "^$key [0-9a-f]" "$work/stored" || { echo "no digest stored for $key"; exit 1; }
# The first digit of the key's digest changed.
awk -v key="$key" '$1 " " $2 " " $3 == key { $4 = (substr($4, 1, 1) == "0" ? "1" : "0") substr($4, 2) } { print }' \
    "$work/stored" >"$work/changed"
status=0
VC_ONLY=$design VC_STORED="$work/stored" bash "$root/scripts/digests/vc.sh" --check "$build" >"$work/same.txt" 2>&1 ||
    { echo "the check failed on the digests as stored:"; cat "$work/same.txt"; status=1; }
if VC_ONLY=$design VC_STORED="$work/changed" bash "$root/scripts/digests/vc.sh" --check "$build" >"$work/out.txt" 2>&1; then
    echo "the check passed a changed digest:"; cat "$work/out.txt"; status=1
fi
grep -qx "VC changed: $key" "$work/out.txt" || { echo "the check did not name $key:"; cat "$work/out.txt"; status=1; }
[ "$(grep -c '^VC changed: ' "$work/out.txt")" = 1 ] || { echo "the check did not name exactly one digest:"; cat "$work/out.txt"; status=1; }
[ $status = 0 ] && echo "the check passes $design as stored and fails on $key changed"
exit $status
