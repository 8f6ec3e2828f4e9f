#!/usr/bin/env bash
# The Windows routines and their bare peers under Wine, in the same rounds, taking turns,
# against the Linux bench's server: [SHAPES=...] [FRAMINGS=...] rounds.sh [ROUNDS] [SIZES...]
# (the server's shapes, default "pieces sendfile trickle", and framings, default "length
# chunked"). One line per run: shape, framing, side, body, transfer alone (s, as the
# program timed itself), whole process (s, the wine process from start to exit) and peak
# resident set (KiB, of that process, as /usr/bin/time reports it; the peers also print
# their own peak working set).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-3}
shift || true
sizes=("${@:-1000000 10000000 100000000}")
read -r -a sizes <<<"${sizes[*]}"
bench=$root/build/windows/bench/windows
prefix=$root/build/windows/bench-prefix/prefix
mkdir -p "$(dirname "$prefix")"
run=("$root/cmake/wine-run.sh" "$prefix")

out=$(mktemp)
"$root/build/default/bench/tavelloq_bench" --serve </dev/null >"$out" &
server=$!
# The server serves from a child of its own, which outlives the parent unless ended too.
trap 'kill $(ps -o pid= --ppid "$server") "$server" 2>/dev/null; "${run[@]}" --server-stop >/dev/null 2>&1 || true; rm -f "$out"' EXIT
until grep -qE '[0-9]+' "$out"; do sleep 0.1; done
port=$(grep -oE '[0-9]+' "$out" | head -n 1)
"${run[@]}" --server-start </dev/null >/dev/null 2>&1

sides=("fetch:winhttp" "fetch:wininet" "peer:object" "peer:objectbody" "peer:winhttp"
       "peer:wininet")
read -r -a shapes <<<"${SHAPES:-pieces sendfile trickle}"
read -r -a framings <<<"${FRAMINGS:-length chunked}"
points=()
for size in "${sizes[@]}"; do
    for shape in "${shapes[@]}"; do
        for framing in "${framings[@]}"; do
            points+=("$shape $framing $size")
        done
    done
done
for ((round = 0; round < rounds; ++round)); do
    for point in "${points[@]}"; do
        read -r shape framing size <<<"$point"
        url=http://127.0.0.1:$port/$shape/$framing/$size
        for side in "${sides[@]}"; do
            kind=${side%%:*} name=${side#*:}
            if [[ $kind == fetch ]]; then
                program=("$bench/tavelloq_bench_fetch.exe" fetch "$name" "$url" "$size")
            else
                program=("$bench/tavelloq_bench_windows_peers.exe" "$name" "$url" "$size")
            fi
            started=$(date +%s.%N)
            # To files, not a pipe: Wine's service processes keep a pipe open.
            /usr/bin/time -f '%M' -o "$out.rss" "${run[@]}" "${program[@]}" \
                </dev/null >"$out.alone" 2>/dev/null || echo "$point $side failed"
            ended=$(date +%s.%N)
            printf '%s %s %s %s %.4f %s\n' "$shape $framing" "$side" "$size" \
                "$(head -n 1 "$out.alone" | tr -d '\r')" "$(echo "$ended - $started" | bc)" \
                "$(tail -n 1 "$out.rss")"
        done
    done
done
rm -f "$out.rss" "$out.alone"
