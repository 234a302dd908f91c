#!/usr/bin/env bash
# plabench's covers of the benchmark files under both controls ("part" and
# "loop") against the digests scripts/bench.sh stored in
# scripts/bench-digests.txt: a change in any cover fails, naming it. Every
# stored cover is made again (a file stored as "none", one that did not
# finish, is left out); each takes well under a second on a release build,
# and the covers of a run of plabench not done within COVERS_TIMEOUT seconds
# (60) count as changed.
# The release build's ctest runs it (Bench/CoverDigests); without the
# benchmark files it is skipped (status 77).
#   scripts/digests/covers.sh PLABENCH [BENCHDIR]   BENCHDIR: ../shared/bench/pla
set -uo pipefail
plabench=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${2:-$root/../shared/bench/pla}
limit=${COVERS_TIMEOUT:-60}
stored="$root/scripts/bench-digests.txt"
[ -d "$bench/examples" ] && [ -d "$bench/tlex" ] || { echo "no benchmark files in $bench"; exit 77; }
[ -x "$plabench" ] || { echo "no plabench at $plabench"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stored covers: "set/file kind digest", digest not "none".
awk '$1 ~ /^(examples|tlex)\// && NF == 3 && $3 != "none"' "$stored" >"$work/stored"
[ -s "$work/stored" ] || { echo "no cover digests in $stored"; exit 1; }
# plabench on eight files a run, as many runs at once as there are
# processors, per set and control.
for set in examples tlex; do
    for kind in part loop; do
        mkdir -p "$work/$kind/$set"
        awk -v s="$set/" -v k="$kind" -v b="$bench/" 'index($1, s) == 1 && $2 == k { print b $1 }' "$work/stored" |
            xargs -P "$(nproc)" -n 8 timeout "$limit" "$plabench" --loop "$kind" --out "$work/$kind/$set" \
                >/dev/null 2>&1
    done
done
# This run's digests as "set/file kind digest", then each stored one
# against them (a cover not made has the digest "none").
(cd "$work" && find part loop -type f -exec sha256sum {} +) |
    awk '{ split($2, p, "/"); print p[2] "/" p[3], p[1], $1 }' >"$work/found"
awk 'NR == FNR { got[$1 " " $2] = $3; next }
     { key = $1 " " $2; if (!(key in got)) got[key] = "none"; if (got[key] != $3) print "cover changed: " key }' \
    "$work/found" "$work/stored" >"$work/changed"
total=$(wc -l <"$work/stored")
changed=$(wc -l <"$work/changed")
if [ "$changed" -gt 0 ]; then
    cat "$work/changed"
    echo "$changed of $total covers differ from scripts/bench-digests.txt"
    exit 1
fi
echo "all $total covers as stored in scripts/bench-digests.txt"
