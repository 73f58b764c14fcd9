#!/usr/bin/env bash
# Writing the slideshow on the disks users have.  Each file system of the
# table is made on a small image and mounted (mount-lib.sh beside this file:
# loop devices, tmpfs, FUSE), and every scenario of the list runs in it, each
# in a folder of its own.  ext4 comes first: its outputs are the reference
# that the other file systems must match byte for byte.  A file system this
# machine refuses to mount is named in one line and left out.  Prints one
# line per failing check (a scenario on a file system), then
# "filesystems: N passed, M failed".  Run as root.  About half a minute.
# Usage: tests/filesystems/run.sh BIN_DIR (the built program and its template/)
set -uo pipefail
bin=$(cd "${1:?usage: tests/filesystems/run.sh BIN_DIR}" && pwd) || exit 1
cd "$(dirname "$0")/../.." || exit 1
source tests/filesystems/mount-lib.sh

# kind and image size in MB: the smallest each allows (fs_min_size), or room
# enough for a few runs of 20,000 names (outputs of about 1.2 MB).
filesystems=(
  "ext4 16"
  "xfs 300"
  "btrfs 110"
  "tmpfs 16"
  "fat32 34"
  "exfat 16"
  "ntfs 16"
)
scenarios=(first replace letter-case japanese symlink full-disk full-disk-in-place stop-signals
  kill-9 power-cut long-link-target small-pictures)

# The picture names: P the usual set, P_TYPED the same with other letter case,
# Q another set, J Japanese, L 20,000 long names (none of L exists).
P=("beach.jpg" "Summer Sunset.JPG" "100% fun & games (2).jpg" "night-sky_03.jpeg")
P_TYPED=("BEACH.JPG" "summer sunset.jpg" "100% FUN & Games (2).JPG" "Night-Sky_03.JPEG")
Q=("harbour.jpg" "old town.jpg")
J=("夏の海.jpg" "花火大会 2024.jpg" "富士山（朝）.JPG")
mapfile -t L < <(seq -f 'picture_from_the_summer_trip_%05g.jpg' 0 19999)
LONG_TARGET=$(printf '夏休みの写真%.0s' {1..14}).js # 255 bytes, as long as names go
outputs=(frame.html nav.html ss.js)

umask 022
work=$(mktemp -d)
running=
cleanup() {
  [ -n "$running" ] && kill -KILL "$running" 2>/dev/null && wait "$running" 2>/dev/null
  fs_unmount_all
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The program and its templates, copied: a build in another shell may relink
# them while this runs.
mkdir "$work/bin" "$work/refs" "$work/old" "$work/images"
cp "$bin/skivora" "$work/bin/" && cp -r "$bin/template" "$work/bin/" || exit 1
program=$work/bin/skivora

# ---- Helpers for the scenarios ----

# Notes why the check fails; a check passes when nothing was noted.
# $context, when set, says which part of a scenario.
bad() { why+=("${context:+$context: }$*"); }

pictures() { # FOLDER NAME...: makes the folder with empty pictures in it
  local dir=$1 name
  shift
  mkdir -p "$dir" || { bad "cannot make $dir"; return 1; }
  for name; do
    : >"$dir/$name" || { bad "cannot make the picture $name"; return 1; }
  done
}

run() { # FOLDER ARG...: runs the program there; sets rc and err
  local dir=$1
  shift
  (cd "$dir" && exec timeout 60 "$program" "$@") 2>"$work/stderr"
  rc=$?
  err=$(head -c 300 "$work/stderr" | tr '\n\r' '  ')
}

succeeded() { # LABEL: the last run exited 0 and printed nothing
  ((rc == 0)) || { bad "$1: exit $rc: $err"; return 1; }
  [ -z "$err" ] || { bad "$1: printed on success: $err"; return 1; }
}

failed_in_one_line() { # LABEL: the last run exited 1 with one line `skivora: ...`
  ((rc == 1)) || { bad "$1: exit $rc, not 1"; return 1; }
  [[ $(wc -l <"$work/stderr") == 1 && $err == skivora:* ]] || bad "$1: error not one line: $err"
}

# The outputs in FOLDER are the reference ones for the name set SET (made on
# the reference file system); there, they become them.
same() { # SET FOLDER
  local set=$1 dir=$2 f
  for f in "${outputs[@]}"; do
    if [ ! -e "$refs/$set/$f" ]; then
      [ "$kind" = "$ref_kind" ] || continue
      mkdir -p "$refs/$set" && cp "$dir/$f" "$refs/$set/$f"
    fi
    cmp -s "$dir/$f" "$refs/$set/$f" || bad "$f differs from $ref_kind's"
  done
}

same_as() { # FOLDER COPIES LABEL: the outputs in FOLDER are byte for byte those in COPIES
  local f
  for f in "${outputs[@]}"; do
    cmp -s "$1/$f" "$2/$f" || bad "$3: $f was changed"
  done
}

keep() { # FOLDER COPIES: copies the outputs of FOLDER (their content) to COPIES
  rm -rf "$2" && mkdir -p "$2" && (cd "$1" && cat frame.html >"$2/frame.html" &&
    cat nav.html >"$2/nav.html" && cat ss.js >"$2/ss.js")
}

only() { # FOLDER NAME...: nothing else is in the folder (no temporary file left)
  local dir=$1 entry name found
  shift
  while IFS= read -r -d '' entry; do
    entry=${entry#"$dir/"}
    found=0
    for name; do
      [ "$entry" = "$name" ] && { found=1; break; }
    done
    ((found)) || bad "left in $(basename "$dir"): $entry"
  done < <(find "$dir" -mindepth 1 -maxdepth 1 -print0)
}

modes() { # FOLDER FILE=MODE...: where modes hold, each file has its mode
  local dir=$1 pair have
  ((has_modes)) || return 0
  shift
  for pair; do
    have=$(stat -c %a "$dir/${pair%=*}")
    [ "$have" = "${pair#*=}" ] || bad "${pair%=*} has mode $have, not ${pair#*=}"
  done
}

still_link() { # LINK TARGET: LINK is still a symbolic link to TARGET
  [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ] || bad "$(basename "$1") is no longer a link to its file"
}

# Starts a run of L in FOLDER, sends it SIGNAL, waits for its end and sets
# status.  WHEN is "random": after a random delay within about the time of a
# whole run, or "temporary": as soon as the folder has an entry more (where
# temporary files have names from the start).  The stop signals are taken
# back from the ignoring that background jobs get.
signal_run() { # FOLDER SIGNAL WHEN
  local dir=$1 i ms state= entries before
  shopt -s dotglob nullglob
  entries=("$dir"/*)
  before=${#entries[@]}
  (cd "$dir" && exec env --default-signal=HUP,INT,TERM "$program" "${L[@]}") 2>/dev/null &
  running=$!
  if [ "$3" = temporary ]; then
    for ((i = 0; i < 100000; i++)); do
      entries=("$dir"/*)
      ((${#entries[@]} > before)) && break
      ended && break
    done
  else
    ms=$((RANDOM % (run_ms + 1)))
    sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
  fi
  shopt -u dotglob nullglob
  ended || kill -s "$2" "$running"
  for ((i = 0; i < 1500; i++)); do
    ended && break
    sleep 0.02
  done
  ended || { bad "still running 30 s after SIG$2"; kill -KILL "$running"; }
  wait "$running"
  status=$?
  running=
} 2>/dev/null

ended() { # the run started last has ended: a zombie, or reaped by this shell already
  local state=Z
  read -r _ _ state _ 2>/dev/null <"/proc/$running/stat"
  [ "$state" = Z ]
}

# Fills the disk of MOUNTPOINT but for about ROOM_KB; false when a 1.3 MB file
# still fits (no 20,000-name run may).
fill_disk() { # MOUNTPOINT ROOM_KB
  local mnt=$1 room=$(($2 * 1024)) avail size
  avail=$(df --output=avail -B1 "$mnt" | tail -n 1)
  ((avail > room * 2)) && fallocate -l $((avail - room * 2)) "$mnt/filler-1" 2>/dev/null
  dd if=/dev/zero of="$mnt/filler-2" bs=256K status=none 2>/dev/null
  sync -f "$mnt/filler-2"
  size=$(stat -c %s "$mnt/filler-2")
  if ((size > room)); then
    truncate -s $((size - room)) "$mnt/filler-2"
  elif [ -e "$mnt/filler-1" ]; then
    truncate -s $(($(stat -c %s "$mnt/filler-1") - room)) "$mnt/filler-1"
  fi
  sync -f "$mnt"
  if head -c 1300000 /dev/zero 2>/dev/null >"$mnt/probe"; then
    rm -f "$mnt/probe"
    return 1
  fi
  rm -f "$mnt/probe"
  sync -f "$mnt"
}

# FAT32 gets the Japanese pictures before it is mounted: fusefat cannot make
# names that are not ASCII.
put_in_japanese() { # KIND IMAGE
  local name
  [ "$1" = fat32 ] || return 0
  : >"$work/empty"
  LC_ALL=C.UTF-8 mmd -i "$2" ::/japanese || return 1
  for name in "${J[@]}"; do
    LC_ALL=C.UTF-8 mcopy -i "$2" "$work/empty" "::/japanese/$name" || return 1
  done
}

# What the mounted file system allows, found out by trying.
probe() { # MOUNTPOINT
  local dir=$1/probe
  mkdir "$dir" && : >"$dir/file"
  has_symlinks=0 has_hardlinks=0 has_modes=0 has_owners=0 has_long_names=0
  ln -s file "$dir/symlink" 2>/dev/null && [ -L "$dir/symlink" ] && has_symlinks=1
  ln "$dir/file" "$dir/hardlink" 2>/dev/null && has_hardlinks=1
  chmod 640 "$dir/file" 2>/dev/null && [ "$(stat -c %a "$dir/file")" = 640 ] && has_modes=1
  chown 1234:1234 "$dir/file" 2>/dev/null && [ "$(stat -c %u "$dir/file")" = 1234 ] && has_owners=1
  : 2>/dev/null >"$dir/$LONG_TARGET" && [ -e "$dir/$LONG_TARGET" ] && has_long_names=1
  rm -rf "$dir"
}

# ---- The scenarios: each runs in $mnt/<its name> ----

scenario_first() { # a first run into a folder of pictures only
  local dir=$mnt/first
  pictures "$dir" "${P[@]}" || return
  run "$dir" "${P[@]}"
  succeeded "run" || return
  same P "$dir"
  only "$dir" "${P[@]}" "${outputs[@]}"
  modes "$dir" frame.html=644 nav.html=644 ss.js=644
}

scenario_replace() { # a second run replaces the outputs, keeping their modes and owner
  local dir=$mnt/replace
  pictures "$dir" "${P[@]}" "${Q[@]}" || return
  run "$dir" "${Q[@]}"
  succeeded "first run" || return
  ((has_modes)) && chmod 600 "$dir/frame.html" && chmod 640 "$dir/ss.js"
  ((has_owners)) && chown 1234:1234 "$dir/nav.html"
  run "$dir" "${P[@]}"
  succeeded "second run" || return
  same P "$dir"
  only "$dir" "${P[@]}" "${Q[@]}" "${outputs[@]}"
  modes "$dir" frame.html=600 nav.html=644 ss.js=640
  if ((has_owners)) && [ "$(stat -c %u:%g "$dir/nav.html")" != 1234:1234 ]; then
    bad "nav.html lost its owner"
  fi
}

scenario_letter_case() { # arguments that differ from the names only in letter case
  local dir=$mnt/letter-case
  pictures "$dir" "${P[@]}" || return
  run "$dir" "${P_TYPED[@]}"
  succeeded "run" || return
  same P "$dir"
  only "$dir" "${P[@]}" "${outputs[@]}"
}

scenario_japanese() { # UTF-8 Japanese picture names
  local dir=$mnt/japanese
  [ "$kind" = fat32 ] || pictures "$dir" "${J[@]}" || return
  run "$dir" "${J[@]}"
  succeeded "run" || return
  same J "$dir"
  only "$dir" "${J[@]}" "${outputs[@]}"
}

scenario_symlink() { # ss.js is a symbolic link to a file in another folder
  local dir=$mnt/symlink elsewhere=$mnt/symlink-target
  ((has_symlinks)) || { skipped+=(symlink); return; }
  pictures "$dir" "${P[@]}" && mkdir "$elsewhere" || return
  echo old >"$elsewhere/ss-real.js"
  ln -s ../symlink-target/ss-real.js "$dir/ss.js"
  run "$dir" "${P[@]}"
  succeeded "run" || return
  still_link "$dir/ss.js" ../symlink-target/ss-real.js
  same P "$dir"
  only "$dir" "${P[@]}" "${outputs[@]}"
  only "$elsewhere" ss-real.js
}

scenario_full_disk() { # runs that cannot fit leave the old outputs as they were
  local dir=$mnt/full-disk linked=$mnt/full-disk-linked
  pictures "$dir" "${P[@]}" || return
  run "$dir" "${P[@]}"
  succeeded "first run" || return
  keep "$dir" "$work/old"
  if ((has_hardlinks)); then
    pictures "$linked" "${P[@]}" || return
    run "$linked" "${P[@]}"
    succeeded "first run, hard-linked" || return
    ln "$linked/ss.js" "$linked/ss-link.js"
  fi
  if fill_disk "$mnt" 768; then
    run "$dir" "${L[@]}"
    failed_in_one_line "full disk"
    same_as "$dir" "$work/old" "full disk"
    only "$dir" "${P[@]}" "${outputs[@]}"
    if ((has_hardlinks)); then
      run "$linked" "${L[@]}"
      failed_in_one_line "full disk, hard-linked"
      same_as "$linked" "$work/old" "full disk, hard-linked"
      cmp -s "$linked/ss-link.js" "$work/old/ss.js" || bad "full disk, hard-linked: ss-link.js was changed"
      [ "$(stat -c %i "$linked/ss.js")" = "$(stat -c %i "$linked/ss-link.js")" ] ||
        bad "full disk: ss.js and ss-link.js are no longer one file"
      only "$linked" "${P[@]}" "${outputs[@]}" ss-link.js
    fi
  else
    bad "the disk could not be filled"
  fi
  rm -f "$mnt/filler-1" "$mnt/filler-2"
  sync -f "$mnt"
}

scenario_stop_signals() { # SIGTERM, SIGINT, SIGHUP during a run of 20,000 names
  local dir=$mnt/stop-signals full=$mnt/stop-signals-full start trial signal f number
  mkdir -p "$full"
  start=$(date +%s%N)
  run "$full" "${L[@]}"
  run_ms=$((($(date +%s%N) - start) / 1000000))
  succeeded "uninterrupted run" || return
  same L "$full"
  pictures "$dir" "${P[@]}" || return
  for trial in TERM:random TERM:random TERM:temporary TERM:random INT:random HUP:random; do
    signal=${trial%:*}
    context="SIG$signal (${trial#*:})"
    run "$dir" "${P[@]}"
    succeeded "run before" || break
    keep "$dir" "$work/old"
    signal_run "$dir" "$signal" "${trial#*:}"
    number=$(kill -l "$signal")
    ((status == 0 || status == 128 + number)) || bad "exit $status"
    for f in "${outputs[@]}"; do
      cmp -s "$dir/$f" "$work/old/$f" || cmp -s "$dir/$f" "$full/$f" ||
        bad "$f is neither the old nor the new one"
    done
    only "$dir" "${P[@]}" "${outputs[@]}"
    ((${#why[@]})) && break
  done
  context=
}

scenario_kill_9() { # after a run killed with SIGKILL, the next run leaves only the outputs
  local dir=$mnt/kill-9 when
  pictures "$dir" "${P[@]}" || return
  run "$dir" "${P[@]}"
  succeeded "first run" || return
  for when in random random temporary; do
    context="kill -9 ($when)"
    signal_run "$dir" KILL "$when"
    run "$dir" "${P[@]}"
    succeeded "next run" || break
    same P "$dir"
    only "$dir" "${P[@]}" "${outputs[@]}"
    ((${#why[@]})) && break
  done
  context=
}

scenario_full_disk_in_place() { # a nearly full disk, outputs written in place: old or new, never torn
  local dir=$mnt/in-place room
  ((has_hardlinks)) || { skipped+=(full-disk-in-place); return; }
  # Outputs of 2,000 names hard-linked, then 2,100 names where only a few
  # hundred kB are free: on a copy-on-write disk (btrfs) overwriting takes
  # that much again.
  mkdir -p "$dir"
  run "$dir" "${L[@]:0:2100}"
  succeeded "the longer run" || return
  keep "$dir" "$work/new"
  for room in 100 150 300; do
    context="$room kB free"
    run "$dir" "${L[@]:0:2000}"
    succeeded "run before" || break
    keep "$dir" "$work/old"
    ln -f "$dir/ss.js" "$dir/ss-link.js" && ln -f "$dir/frame.html" "$dir/frame-link.html"
    fill_disk "$mnt" "$room"
    run "$dir" "${L[@]:0:2100}"
    if ((rc == 0)); then
      same_as "$dir" "$work/new" "a run that succeeded"
    else
      failed_in_one_line "a run that failed"
      same_as "$dir" "$work/old" "a run that failed"
    fi
    cmp -s "$dir/ss.js" "$dir/ss-link.js" || bad "ss.js and ss-link.js differ"
    rm -f "$mnt/filler-1" "$mnt/filler-2" "$dir/ss-link.js" "$dir/frame-link.html"
    sync -f "$mnt"
    only "$dir" "${outputs[@]}"
  done
  context=
}

# The outputs in FOLDER are each whole: the old ones (in COPIES) or those of
# SET.  A torn output is noted, or on fusefat, whose rename is not atomic,
# counted in torn_on_fat.
whole_old_or_new() { # FOLDER COPIES SET LABEL
  local f
  for f in "${outputs[@]}"; do
    cmp -s "$1/$f" "$2/$f" && continue
    cmp -s "$1/$f" "$refs/$3/$f" && continue
    if [ "$kind" = fat32 ]; then
      torn_on_fat=$((torn_on_fat + 1))
    else
      bad "$4: $f is neither the old nor the new one"
    fi
  done
}

scenario_power_cut() { # the disk cut off right after a run and in the middle of one
  local dir=$mnt/power-cut trial ms i
  case $kind in
    ext4 | xfs | fat32 | exfat | ntfs) ;;
    *) skipped+=(power-cut); return ;;
  esac
  pictures "$dir" "${P[@]}" || return
  # Right after a run has ended: its outputs are on the disk (ext4 and XFS:
  # flushed; a FUSE daemon killed has written what it was given).
  run "$dir" "${P[@]}"
  succeeded "a run" || return
  fs_power_cut "$mnt" || { bad "the disk could not be cut off and mounted again"; return; }
  same P "$dir"
  only "$dir" "${P[@]}" "${outputs[@]}"
  # In the middle of a run of 20,000 names, at a random moment.
  for trial in 1 2 3; do
    context="cut $trial"
    run "$dir" "${P[@]}"
    succeeded "run before" || break
    keep "$dir" "$work/old"
    (cd "$dir" && exec "$program" "${L[@]}") 2>/dev/null &
    running=$!
    ms=$((RANDOM % (run_ms + 1)))
    sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
    fs_power_cut "$mnt" || { bad "the disk could not be cut off and mounted again"; break; }
    for ((i = 0; i < 1500; i++)); do
      ended && break
      sleep 0.02
    done
    ended || kill -KILL "$running"
    wait "$running" 2>/dev/null
    running=
    whole_old_or_new "$dir" "$work/old" L "after the cut"
    # The next run puts the slideshow right and leaves nothing behind.
    run "$dir" "${P[@]}"
    succeeded "the run after" || break
    same P "$dir"
    only "$dir" "${P[@]}" "${outputs[@]}"
  done
  context=
}

scenario_long_link_target() { # ss.js links to a file whose name is as long as names go
  local dir=$mnt/long-link-target
  ((has_symlinks && has_long_names)) || { skipped+=(long-link-target); return; }
  pictures "$dir" "${P[@]}" || return
  echo old >"$dir/$LONG_TARGET"
  ln -s "$LONG_TARGET" "$dir/ss.js"
  run "$dir" "${P[@]}"
  succeeded "run" || return
  still_link "$dir/ss.js" "$LONG_TARGET"
  same P "$dir"
  only "$dir" "${P[@]}" "${outputs[@]}" "$LONG_TARGET"
}

scenario_small_pictures() { # real pictures get their small copies; up-to-date ones stay
  local dir=$mnt/small-pictures name kind copies=()
  mkdir -p "$dir" || { bad "cannot make $dir"; return; }
  for name in "${P[@]}"; do
    cp "$work/photo.jpg" "$dir/$name" || { bad "cannot copy the photo"; return; }
    copies+=("$name.jpg")
  done
  run "$dir" "${P[@]}"
  succeeded "first run" || return
  for kind in tile screen; do
    only "$dir/small/$kind" "${copies[@]}"
    for name in "${copies[@]}"; do
      [ -s "$dir/small/$kind/$name" ] || bad "no $kind copy of $name"
    done
  done
  # A copy with its picture's time is up to date: the next run leaves it as
  # it is, even changed; one of a picture no longer shown goes.
  name=$dir/small/tile/${copies[0]}
  printf 'kept' >"$name.new" && touch -r "$name" "$name.new" && mv "$name.new" "$name"
  touch -r "$dir/${P[0]}" "$name"
  run "$dir" "${P[@]:0:3}"
  succeeded "second run" || return
  [ "$(cat "$name")" = kept ] || bad "an up-to-date copy was made again"
  only "$dir/small/screen" "${copies[@]:0:3}"
}

# ---- The table × the list ----

# A small real photo for the copies: noise, encoded by cjpeg.
{ printf 'P6\n320 240\n255\n'; head -c $((320 * 240 * 3)) /dev/urandom; } | cjpeg >"$work/photo.jpg"
refs=$work/refs
ref_kind=
torn_on_fat=0
passed=0
failed=0
run_ms=200
for entry in "${filesystems[@]}"; do
  read -r kind size <<<"$entry"
  mnt=$work/$kind
  if ! fs_mount "$kind" "$work/images" "$mnt" "$size" put_in_japanese 2>"$work/mount-error"; then
    echo "$kind: not mounted here, left out: $(tail -n 1 "$work/mount-error")"
    continue
  fi
  [ -n "$ref_kind" ] || ref_kind=$kind
  probe "$mnt"
  skipped=()
  for scenario in "${scenarios[@]}"; do
    why=() context=
    "scenario_${scenario//-/_}"
    if [[ " ${skipped[*]} " == *" $scenario "* ]]; then
      continue
    elif ((${#why[@]})); then
      failed=$((failed + 1))
      printf -v line '%s; ' "${why[@]}"
      echo "FAIL $kind $scenario: ${line%; }"
    else
      passed=$((passed + 1))
    fi
  done
  ((${#skipped[@]})) && echo "$kind: not run (nothing of the kind there): ${skipped[*]}"
  fs_unmount "$mnt"
done
((torn_on_fat)) &&
  echo "fat32: $torn_on_fat output(s) torn by a killed FUSE daemon (fusefat's rename is not atomic)"
[ -n "$ref_kind" ] || echo "filesystems: no file system could be mounted here"
echo "filesystems: $passed passed, $failed failed"
((failed == 0)) && [ -n "$ref_kind" ]
