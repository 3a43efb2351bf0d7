#!/bin/bash
# Builds Zelvane in Release in its own folder, makes a tree of 100,000 files
# on the temporary disk and prints every figure side by side in one run.
# Usage: bench/run.sh   (or: make bench)
#        BENCH_FILES=1000000 bench/run.sh   a million files (100 x 100 folders
#        of 100), one round each; only the rows that say what a list of that
#        size does: search, preview, execution, undo and the window's.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
WANTED=${BENCH_FILES:-100000}
if [ "$WANTED" -gt 100000 ]; then BIG=1; else BIG=0; fi
# A round of the window at a million entries takes minutes.
if [ "$BIG" = 1 ]; then ROUNDS=${BENCH_ROUNDS:-1}; else ROUNDS=${BENCH_ROUNDS:-3}; fi

# Debian's perl rename tool is one of the references.
"$ROOT/tools/install-deps" rename

# Other builds on the same machine take the same lock.
locked() {
    if command -v flock >/dev/null; then flock /tmp/zelvane-build.lock "$@"; else "$@"; fi
}
locked cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets="zelvane-cli zelvane-bench bench-rename-loop zelvane-bench-photos zelvane-bench-info zelvane-bench-convert zelvane-bench-order zelvane-pinyin-table"
if locked cmake --build "$BUILD" --target help | grep zelvane-bench-window >/dev/null; then
    targets="$targets zelvane-bench-window"
fi
# shellcheck disable=SC2086
locked cmake --build "$BUILD" -j2 --target $targets >/dev/null

CLI=$BUILD/cli/zelvane-cli
BENCH=$BUILD/bench/zelvane-bench
LOOP=$BUILD/bench/bench-rename-loop
WINDOW=$BUILD/bench/zelvane-bench-window
PHOTOS=$BUILD/bench/zelvane-bench-photos
INFO=$BUILD/bench/zelvane-bench-info
CONVERT=$BUILD/bench/zelvane-bench-convert
ORDER=$BUILD/bench/zelvane-bench-order

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
TREE=$WORK/tree
# Every execution journals; the bench's journals stay in its own folder.
export XDG_STATE_HOME=$WORK/state
# The window bench starts from the window's defaults, not what a user's window remembered.
export XDG_CONFIG_HOME=$WORK/config

now() { date +%s%N; }
# Best of ROUNDS runs of the first number a command prints (a time in ms);
# each run is a fresh process, as each run of find is.
best_printed() {
    local best="" v
    for _ in $(seq "$ROUNDS"); do
        read -r v _ < <("$@")
        if [ -z "$best" ] || [ "$(awk -v a="$v" -v b="$best" 'BEGIN { print (a < b) }')" = 1 ]; then
            best=$v
        fi
    done
    awk -v v="$best" 'BEGIN { printf "%.1f", v }'
}
# Best wall time in ms of ROUNDS runs of a command, its output discarded.
best_ms() {
    local best="" s e d
    for _ in $(seq "$ROUNDS"); do
        s=$(now)
        "$@" >/dev/null
        e=$(now)
        d=$(((e - s) / 1000))
        if [ -z "$best" ] || [ "$d" -lt "$best" ]; then best=$d; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}
keep_best() { if [ -z "${!1}" ] || [ "$(awk -v a="$2" -v b="${!1}" 'BEGIN{print (a<b)}')" = 1 ]; then printf -v "$1" '%s' "$2"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" -v op="$3" 'BEGIN {
    ok = (op == "<=") ? (r <= t) : (r < t); print ok ? "met" : "MISSED" }'; }
row() { printf '%-40s %12s %12s %7s  %-8s %s\n' "$@"; }

# Every name must have its new prefix; a pass that renamed less is no figure.
count_prefixed() { find "$TREE" -mindepth 3 -type f -name "$1*" | wc -l; }
check() {
    local got
    got=$(count_prefixed "$1")
    if [ "$got" -ne "$FILES" ]; then
        echo "bench: $2 renamed $got of $FILES files" >&2
        exit 1
    fi
}

FILES=$("$BENCH" tree "$TREE" "$WANTED")
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
fs=$(df -T "$WORK" | awk 'NR == 2 { print $2 }')
echo "Zelvane benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $cpu, $(nproc) cores, $mem; $(uname -sr); tree on $fs ($WORK)"
echo "tree: $FILES files, 100 per folder, two folder levels"
if [ "$BIG" = 1 ]; then
    echo "skipped at this size: the order, chain, plan, permutation, perl rename, journal,"
    echo "capture, info and convert rows (their figures are of 100,000 files or less)"
fi
echo "times: best of $ROUNDS runs, each in a fresh process, directory data in the page cache"
echo
row "figure" "zelvane" "reference" "ratio" "target" ""

# Search: the engine's walk against find printing size and time of each entry.
find "$TREE" -printf '%s %T@\n' >/dev/null
find_ms=$(best_ms find "$TREE" -printf '%s %T@\n')
search_ms=$(best_printed "$BENCH" search "$TREE" 1)
r=$(ratio "$search_ms" "$find_ms")
row "search: walk vs find" "$search_ms ms" "$find_ms ms" "$r" "<= 1.0" "$(verdict "$r" 1.0 "<=")"

# Order: the tree's names ranked as the list shows them (plain names by keys of
# their own, the others by ICU's on two threads), against ICU's key for every
# name; then zelvane-cli's preview without rules (search, order, plan, report)
# against find piped through sort -V.
if [ "$BIG" = 0 ]; then
    order_ms="" order_one_ms="" icu_ms="" plain_share=""
    for _ in $(seq "$ROUNDS"); do
        read -r two one icu plain_share < <("$ORDER" "$TREE")
        keep_best order_ms "$two"
        keep_best order_one_ms "$one"
        keep_best icu_ms "$icu"
    done
    r=$(ratio "$order_ms" "$icu_ms")
    row "order: names ranked vs ICU key each" "$order_ms ms" "$icu_ms ms" "$r" "-" "one thread $order_one_ms ms, $plain_share plain"
fi
"$ORDER" config "$TREE" "$WORK/none.cfg"
sortv_ms=$(best_ms sh -c "find \"$TREE\" -type f | sort -V")
preview_ms=$(best_ms "$CLI" --config "$WORK/none.cfg")
r=$(ratio "$preview_ms" "$sortv_ms")
row "preview: zelvane-cli, no rules vs sort -V" "$preview_ms ms" "$sortv_ms ms" "$r" "<= 1.0" "$(verdict "$r" 1.0 "<=")"

if [ "$BIG" = 0 ]; then
# Chain: one rule of each type over every record, against the search itself.
chain_ms=$(best_printed "$BENCH" chain "$TREE" 1 six)
read -r _ _ changed < <("$BENCH" chain "$TREE" 1 six)
r=$(ratio "$chain_ms" "$search_ms")
per=$(awk -v ms="$chain_ms" -v n="$FILES" 'BEGIN { printf "%.2f us/record", ms * 1000 / n }')
row "chain: 6 rules vs search" "$chain_ms ms" "$search_ms ms" "$r" "-" "$per, $changed changed"

# Plan: every rename decided before anything is touched, against the search.
plan_ms=$(best_printed "$BENCH" plan "$TREE" 1)
r=$(ratio "$plan_ms" "$search_ms")
row "plan: a prefix on every file vs search" "$plan_ms ms" "$search_ms ms" "$r" "<= 0.5" "$(verdict "$r" 0.5 "<=")"

# Permutation: 20,000 files dealt out again backwards (every name taken by
# another row, 10,000 cycles) against a batch of the same size with no name in
# the way; plan and execution, each round in a fresh folder.
perm_best="" plain_best=""
for i in $(seq "$ROUNDS"); do
    read -r v _ < <("$BENCH" batch "$WORK/perm$i" 20000 permute)
    keep_best perm_best "$v"
    read -r v _ < <("$BENCH" batch "$WORK/plain$i" 20000 prefix)
    keep_best plain_best "$v"
    rm -rf "$WORK/perm$i" "$WORK/plain$i"
done
r=$(ratio "$perm_best" "$plain_best")
row "permutation of 20,000 vs plain batch" "$perm_best ms" "$plain_best ms" "$r" "<= 2" "$(verdict "$r" 2 "<=")"
fi

# Execute: each tool prefixes every file name once per round; best round counts.
# The loops are the machine's limit: one with a look at each entry before its
# rename, one with the looks an execution makes (identity before the journal,
# the pin, the new name after).
"$BENCH" config "$TREE" "$WORK/cli.cfg" prefix:C
cli_best="" undo_best="" loop_best="" checked_best="" perl_best=""
for _ in $(seq "$ROUNDS"); do
    s=$(now); "$LOOP" "$TREE" L lstat >/dev/null; e=$(now)
    check L "rename loop"
    keep_best loop_best "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"

    s=$(now); "$LOOP" "$TREE" K checked >/dev/null; e=$(now)
    check K "checked rename loop"
    keep_best checked_best "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"

    s=$(now); "$CLI" --config "$WORK/cli.cfg" --execute >/dev/null; e=$(now)
    check C "zelvane-cli"
    keep_best cli_best "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"

    # The undo of that execution: every name back as it was before it.
    s=$(now); "$CLI" --undo >/dev/null; e=$(now)
    if [ "$(count_prefixed C)" -ne 0 ]; then
        echo "bench: zelvane-cli --undo left $(count_prefixed C) names with its prefix" >&2
        exit 1
    fi
    keep_best undo_best "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"

    [ "$BIG" = 1 ] && continue
    s=$(now); find "$TREE" -mindepth 3 -type f -print0 | rename -0 -d 's/^/P/'; e=$(now)
    check P "perl rename"
    keep_best perl_best "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"
done
r=$(ratio "$cli_best" "$loop_best")
row "execute: zelvane-cli vs lstat+renameat2" "$cli_best ms" "$loop_best ms" "$r" "<= 1.3" "$(verdict "$r" 1.3 "<=")"
r=$(ratio "$cli_best" "$checked_best")
row "execute: zelvane-cli vs loop, same looks" "$cli_best ms" "$checked_best ms" "$r" "<= 1.3" "$(verdict "$r" 1.3 "<=")"
r=$(ratio "$undo_best" "$cli_best")
row "undo: zelvane-cli vs its execution" "$undo_best ms" "$cli_best ms" "$r" "-" "every file back"
if [ "$BIG" = 0 ]; then
r=$(ratio "$cli_best" "$perl_best")
row "execute: zelvane-cli vs perl rename" "$cli_best ms" "$perl_best ms" "$r" "< 1.0" "$(verdict "$r" 1.0 "<")"

# Journal: what an execution of every file writes for its undo (the steps
# flushed to disk before the first rename, a mark per rename), against the
# execution itself; the execution above includes it.
journal_ms=$(best_printed "$BENCH" journal "$TREE" 1)
r=$(ratio "$journal_ms" "$cli_best")
row "journal: writing it vs zelvane-cli" "$journal_ms ms" "$cli_best ms" "$r" "<= 0.10" "$(verdict "$r" 0.10 "<=")"
fi

# Window: the real main window on the offscreen platform, once with one rule
# and once with three; zelvane-cli executes the same three for the reference.
if [ -x "$WINDOW" ]; then
    chain1_ms=$(best_printed "$BENCH" chain "$TREE" 1 one)
    engine_preview1_ms=$(best_printed "$BENCH" preview "$TREE" 1 one)
    chain3_ms=$(best_printed "$BENCH" chain "$TREE" 1 three)
    for rules in one three; do
        mkdir -p "$WORK/window-$rules"
        "$BENCH" config "$TREE" "$WORK/window-$rules/quorlin.cfg" "$rules"
    done
    window() {
        # Qt's notes about the offscreen platform go to a file, shown on failure.
        if ! (cd "$WORK/window-$1" && QT_QPA_PLATFORM=offscreen "$WINDOW" "$TREE" ${2:-} 2>"$WORK/window.err"); then
            cat "$WORK/window.err" >&2
            exit 1
        fi
    }
    wsearch_ms="" wpreview1_ms="" wpreview3_ms="" wexec_ms="" wundo_ms="" wcli_ms="" peak_kib=""
    search_kib="" views="" stalls=""
    for _ in $(seq "$ROUNDS"); do
        read -r s p _ _ _ _ _ _ <<<"$(window one)"
        keep_best wsearch_ms "$s"
        keep_best wpreview1_ms "$p"
        read -r _ p e k entries renamed _ u ss sp se su l sl sk <<<"$(window three)"
        keep_best wpreview3_ms "$p"
        keep_best wexec_ms "$e"
        keep_best wundo_ms "$u"
        keep_best peak_kib "$k"
        keep_best search_kib "$sk"
        # The longest wait of the window's thread in each step, every round.
        stalls+="search $ss"$'\n'"preview $sp"$'\n'"live-preview $sl"$'\n'
        stalls+="execution $se"$'\n'"undo $su"$'\n'
        # Live preview: the preview it starts 150 ms after a change, until shown.
        stalls+="live-time $l"$'\n'
        s=$(now); "$CLI" --config "$WORK/window-three/quorlin.cfg" --execute >/dev/null; e=$(now)
        keep_best wcli_ms "$(awk -v d=$((e - s)) 'BEGIN { printf "%.1f", d / 1e6 }')"
        # The next round finds the tree as this one did.
        "$CLI" --undo >/dev/null
        views+="$(window three views)"$'\n'
    done
    r=$(ratio "$wsearch_ms" "$preview_ms")
    row "window: search until shown vs cli preview" "$wsearch_ms ms" "$preview_ms ms" "$r" "<= 1.3" "$(verdict "$r" 1.3 "<=") (zelvane-cli, no rules)"
    r=$(ratio "$wsearch_ms" "$search_ms")
    row "window: search until shown vs engine" "$wsearch_ms ms" "$search_ms ms" "$r" "-" ""
    r=$(ratio "$wpreview1_ms" "$engine_preview1_ms")
    row "window: preview 1 rule vs HRun::preview" "$wpreview1_ms ms" "$engine_preview1_ms ms" "$r" "<= 1.2" "$(verdict "$r" 1.2 "<=")"
    r=$(ratio "$wpreview1_ms" "$chain1_ms")
    row "window: preview (1 rule) vs engine" "$wpreview1_ms ms" "$chain1_ms ms" "$r" "-" "runRules only"
    r=$(ratio "$wpreview3_ms" "$chain3_ms")
    row "window: preview (3 rules) vs engine" "$wpreview3_ms ms" "$chain3_ms ms" "$r" "-" "runRules only"
    r=$(ratio "$wexec_ms" "$wcli_ms")
    row "window: execution vs zelvane-cli" "$wexec_ms ms" "$wcli_ms ms" "$r" "<= 1.5" "$(verdict "$r" 1.5 "<=") $renamed of $entries renamed"
    r=$(ratio "$wundo_ms" "$undo_best")
    row "window: undo vs zelvane-cli --undo" "$wundo_ms ms" "$undo_best ms" "$r" "-" "(the cli's of its prefix)"
    per=$(awk -v k="$peak_kib" -v n="$entries" 'BEGIN { printf "%.2f", k / n }')
    row "window: peak memory per entry" "$per KiB" "-" "-" "<= 1.0" "$(verdict "$per" 1.0 "<=") ($peak_kib KiB after search and preview)"
    per=$(awk -v k="$search_kib" -v n="$entries" 'BEGIN { printf "%.2f", k / n }')
    row "window: peak memory after search" "$per KiB" "-" "-" "-" "($search_kib KiB)"
    # The worst round of each step: a stall is a stall whenever it came.
    for step in search preview live-preview execution undo; do
        read -r worst all < <(awk -v k="$step" '$1 == k { if ($2 > m) m = $2; a = a (a ? "/" : "") $2 }
            END { print m, a }' <<<"$stalls")
        row "window: longest stall, $step" "$worst ms" "-" "-" "< 100" "$(verdict "$worst" 100 "<") (rounds: $all)"
    done
    read -r live_ms < <(awk '$1 == "live-time" && (m == "" || $2 < m) { m = $2 } END { print m }' <<<"$stalls")
    row "window: live preview until shown" "$live_ms ms" "-" "-" "-" "(from the change; 150 ms pause in it)"
    # Each step's best round; the slowest step of each kind is the figure.
    best_steps=$(awk 'NF == 2 { if (!($1 in b) || $2 < b[$1]) b[$1] = $2 }
        END { for (k in b) print k, b[k] }' <<<"$views" | sort)
    for kind in scroll sort filter move delete; do
        read -r step ms < <(awk -v k="$kind" 'index($1, k "-") == 1 && $2 > m { m = $2; s = $1 }
            END { print s, m }' <<<"$best_steps")
        # Moving and deleting half the rows at once has no target; it must
        # only stay far from quadratic.
        case $kind in
        move | delete) row "window: $kind, slowest step" "$ms ms" "-" "-" "-" "($step)" ;;
        *) row "window: $kind, slowest step" "$ms ms" "-" "-" "< 200" "$(verdict "$ms" 200 "<") ($step)" ;;
        esac
    done
    echo "$best_steps" | awk '{ printf "  %s %s ms", $1, $2 } NR % 5 == 0 { print "" } END { print "" }'
else
    row "window figures" "missing" "" "" "" "no main window in this tree"
fi

if [ "$BIG" = 1 ]; then exit 0; fi

# Capture time: Add Time reading the EXIF header of 1,000 camera-sized photos,
# against the same rule taking the modification time each entry has at hand.
read -r photo_count photo_mb < <("$PHOTOS" make "$WORK/photos" 1000)
capture_ms=$(best_printed "$PHOTOS" time "$WORK/photos" 1 5)
read -r _ _ captured < <("$PHOTOS" time "$WORK/photos" 1 5)
modified_ms=$(best_printed "$PHOTOS" time "$WORK/photos" 1 3)
r=$(ratio "$capture_ms" "$modified_ms")
per=$(awk -v ms="$capture_ms" -v n="$photo_count" 'BEGIN { printf "%.1f us/photo", ms * 1000 / n }')
row "capture: $photo_count photos vs modified" "$capture_ms ms" "$modified_ms ms" "$r" "-" "$per, $captured of $photo_count read, $photo_mb MB"

# Add Info: the artist from the tags of 1,000 MP3 files, and the content hash of
# 1,000 files of 1 MiB, against the folder's name, which opens no file.
read -r song_count song_mb < <("$INFO" songs "$WORK/songs" 1000)
artist_ms=$(best_printed "$INFO" time "$WORK/songs" 1 2)
read -r _ _ tagged < <("$INFO" time "$WORK/songs" 1 2)
dirname_ms=$(best_printed "$INFO" time "$WORK/songs" 1 1)
r=$(ratio "$artist_ms" "$dirname_ms")
per=$(awk -v ms="$artist_ms" -v n="$song_count" 'BEGIN { printf "%.1f us/file", ms * 1000 / n }')
row "info: artist of $song_count MP3 vs folder" "$artist_ms ms" "$dirname_ms ms" "$r" "-" "$per, $tagged of $song_count read, $song_mb MB"
read -r blob_count blob_mb < <("$INFO" blobs "$WORK/blobs" 1000)
hash_ms=$(best_printed "$INFO" time "$WORK/blobs" 1 10)
read -r _ _ hashed < <("$INFO" time "$WORK/blobs" 1 10)
sha_ms=$(best_ms sh -c "cat \"$WORK\"/blobs/* | sha256sum")
r=$(ratio "$hash_ms" "$sha_ms")
per=$(awk -v ms="$hash_ms" -v mb="$blob_mb" 'BEGIN { printf "%.0f MB/s", mb / (ms / 1000) }')
row "info: hash of $blob_count x 1 MiB vs sha256sum" "$hash_ms ms" "$sha_ms ms" "$r" "-" "$per, $hashed of $blob_count read"
rm -rf "$WORK/songs" "$WORK/blobs"

# Convert Text: 100,000 names through each conversion, the first run in a fresh
# process (the converter or the pinyin table loaded on the way), at most 1 s.
# "words": names repeating a few dozen words; "distinct": Chinese of their own.
for conversion in "1 0 s2t" "1 1 s2tw" "1 2 s2twp" "1 3 s2hk" "2 0 t2s" "2 1 tw2s" "2 2 tw2sp" \
    "2 3 hk2s" "3 0 pinyin" "3 1 pinyin-marks" "4 0 to-half" "5 0 to-full" "6 0 accents" "7 0 nfc"; do
    read -r action variant label <<<"$conversion"
    for names in words distinct; do
        ms=$(best_printed "$CONVERT" "$action" "$variant" "$names")
        read -r _ changed < <("$CONVERT" "$action" "$variant" "$names")
        row "convert: $label, $names" "$ms ms" "-" "-" "<= 1000" "$(verdict "$ms" 1000 "<=") ($changed changed)"
    done
done
