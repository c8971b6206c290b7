#!/usr/bin/env bash
# Instruction counts of the engine benchmarks under callgrind: a steadier figure than wall time on a busy
# machine. For each benchmark, only the function its timed loop calls is counted, and the count is divided
# by the number of calls (the few calls a fixture makes while it sets up are counted too).
#
#   bench/callgrind.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
command -v valgrind >/dev/null || { echo "callgrind.sh needs valgrind (apt-get install valgrind)" >&2; exit 1; }
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

measure() {  # binary, benchmark filter, function counted, label
    local file="$out/$2.cg"
    valgrind --tool=callgrind --callgrind-out-file="$file" --collect-atstart=no --toggle-collect="$3" \
        "$build/bench/$1" --benchmark_filter="^$2\$" --benchmark_min_time=0.2 >/dev/null 2>&1
    callgrind_annotate --inclusive=yes --tree=caller --threshold=100 "$file" 2>/dev/null |
        awk -v name="${3%\*}" -v label="$4" '
        # Caller lines ("< caller (Nx)") add up to the calls; the "*" line holds the inclusive count.
        /^ *[0-9,]+ .*< / {
            if (match($0, /\([0-9,]+x\)/)) { n = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", n); calls += n }
        }
        /^ *[0-9,]+ .*\* / && index($0, name) { gsub(",", "", $1); ir = $1; done = 1 }
        /^$/ { if (done && !shown) { printf "%-44s %12.0f Ir per call (%d calls)\n", label, ir / calls, calls; shown = 1 } calls = 0 }'
}

measure bench_core BM_Frame5000Objects1000Behaviours 'engine::World::frame()' 'frame, 5,000 objects, 1,000 behaviours'
measure bench_core BM_FindByName 'engine::ObjectStore::find(*' 'find by name'
measure bench_time BM_FrameWith10kPendingCalls 'engine::Scheduler::runDue()' 'scheduler pass, 10,000 pending calls'
measure bench_time BM_FrameWith1000Tweens 'engine::TweenSystem::update()' 'tween pass, 1,000 tweens'
measure bench_scene BM_LoadScene5000Objects 'engine::loadSceneFile(*' 'load of 5,000 objects'
measure bench_scene BM_ParseScene5000Objects 'engine::parseSceneFile(*' 'parse of 5,000 objects'
measure bench_scene BM_ReadJson5000Objects 'engine::json::Document::parse(*' 'JSON document of 5,000 objects'
measure bench_scene BM_InstantiateScene5000Objects 'engine::instantiate(*' 'instantiate 5,000 objects (no awake pass)'
