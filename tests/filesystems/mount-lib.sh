# Small throw-away file systems for tests, mounted as root.  Source this file.
#
#   fs_kinds                         the kinds, one line: ext4 xfs btrfs tmpfs fat32 exfat ntfs
#   fs_min_size KIND                 the smallest image (MB) fs_mount makes of that kind
#   fs_mount KIND IMAGE_DIR MOUNTPOINT SIZE_MB [PREPARE...]
#                                    makes a fresh sparse image of SIZE_MB in IMAGE_DIR and
#                                    mounts it at MOUNTPOINT (made if missing).  PREPARE, when
#                                    given, runs as `PREPARE... KIND IMAGE` between mkfs and
#                                    mount (e.g. to put in names with mtools on FAT32).  When
#                                    this machine refuses, returns non-zero with one line on
#                                    stderr saying why, and leaves nothing mounted or attached.
#   fs_image MOUNTPOINT              prints the image file behind a mount made here
#   fs_power_cut MOUNTPOINT          cuts the disk off mid-work (ext4 and XFS: shut down, the log
#                                    not flushed; FUSE kinds: the daemon killed, then the volume
#                                    checked and repaired) and mounts it again
#   fs_unmount MOUNTPOINT            unmounts, waits for its FUSE daemon, detaches its loop device
#   fs_unmount_all                   all of the above for every mount made here (for traps)
#
# ext4, XFS and Btrfs go on loop devices; tmpfs has size=; FAT32 is fusefat -o rw+ (no
# non-ASCII names of its own making, chmod fails with ENOSYS); exFAT is mount.exfat-fuse on a
# loop device; NTFS is ntfs-3g.  The kernel here has no vfat, exfat or ntfs3 driver, hence FUSE.
# FUSE daemons run in the foreground as children of this shell, so that unmounting can wait
# for the one it started, by its PID, to write back and end.

declare -gA _fs_image=() _fs_loop=() _fs_pid=() _fs_kind=()
declare -ga _fs_mounts=()

fs_kinds() { echo ext4 xfs btrfs tmpfs fat32 exfat ntfs; }

# mkfs.xfs (xfsprogs 6.x) refuses file systems under 300 MB; mkfs.btrfs wants 109 MiB with
# its default (duplicated) metadata; FAT32 needs 65525 clusters of 512 bytes; mkfs.exfat
# fails under 3 MB, mkfs.ntfs under 2 MB; ext4 has a journal from 4 MB on.
fs_min_size() {
  case $1 in
    xfs) echo 300 ;;
    btrfs) echo 110 ;;
    fat32) echo 34 ;;
    ext4) echo 4 ;;
    exfat) echo 3 ;;
    ntfs) echo 2 ;;
    tmpfs) echo 1 ;;
    *) return 1 ;;
  esac
}

_fs_refuse() { # KIND WHY...
  local kind=$1
  shift
  echo "fs_mount: $kind: $*" >&2
  return 1
}

_fs_last_line() { # FILE: its last non-empty line, on one line
  grep -v '^[[:space:]]*$' "$1" 2>/dev/null | tail -n 1 | tr -d '\r'
}

_fs_alive() { # PID: the process is there and has not ended (a zombie has)
  local state=Z
  read -r _ _ state _ 2>/dev/null <"/proc/$1/stat" || true
  [ "$state" != Z ]
}

_fs_need() { # KIND COMMAND...
  local kind=$1 tool
  shift
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || { _fs_refuse "$kind" "$tool is not installed"; return 1; }
  done
}

# Starts a FUSE daemon (in the foreground, as a background child) and waits until MOUNTPOINT
# is mounted or the daemon has ended.
_fs_fuse_start() { # KIND MOUNTPOINT LOG COMMAND...
  local kind=$1 mp=$2 log=$3 pid i
  shift 3
  "$@" </dev/null >"$log" 2>&1 &
  pid=$!
  for ((i = 0; i < 200; i++)); do
    if mountpoint -q "$mp"; then
      _fs_pid[$mp]=$pid
      return 0
    fi
    _fs_alive "$pid" || break
    sleep 0.05
  done
  if _fs_alive "$pid"; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    _fs_refuse "$kind" "$1 did not mount within 10 s"
    return 1
  fi
  wait "$pid" 2>/dev/null || true
  _fs_refuse "$kind" "$1: $(_fs_last_line "$log")"
}

fs_mount() { # KIND IMAGE_DIR MOUNTPOINT SIZE_MB [PREPARE...]
  local kind=$1 dir=$2 mp=$3 size=$4 image loop= log out min
  shift 4
  if ! min=$(fs_min_size "$kind"); then
    _fs_refuse "$kind" "unknown kind (known: $(fs_kinds))"
    return 1
  fi
  [[ $size =~ ^[0-9]+$ ]] || { _fs_refuse "$kind" "size '$size' is not a number of MB"; return 1; }
  ((size >= min)) || { _fs_refuse "$kind" "$size MB is below the $min MB this kind needs"; return 1; }
  mkdir -p "$dir" "$mp" || { _fs_refuse "$kind" "cannot make $dir or $mp"; return 1; }
  mp=$(cd "$mp" && pwd -P)
  if mountpoint -q "$mp"; then
    _fs_refuse "$kind" "$mp is mounted already"
    return 1
  fi
  image=$(mktemp "$dir/$kind.XXXXXX.img") && truncate -s "${size}M" "$image" ||
    { _fs_refuse "$kind" "cannot make an image in $dir"; return 1; }
  log=${image%.img}.log

  case $kind in
    ext4) _fs_need ext4 mkfs.ext4 || return 1
      out=$(mkfs.ext4 -q -F -m 0 "$image" 2>&1) ;;
    xfs) _fs_need xfs mkfs.xfs || return 1
      out=$(mkfs.xfs -q -f "$image" 2>&1) ;;
    btrfs) _fs_need btrfs mkfs.btrfs || return 1
      out=$(mkfs.btrfs -q -f "$image" 2>&1) ;;
    tmpfs) out= ;;
    fat32) _fs_need fat32 mkfs.fat fusefat || return 1
      out=$(mkfs.fat -F 32 -S 512 -s 1 "$image" 2>&1) ;;
    exfat) _fs_need exfat mkfs.exfat mount.exfat-fuse || return 1
      out=$(mkfs.exfat "$image" 2>&1) ;;
    ntfs) _fs_need ntfs mkfs.ntfs ntfs-3g || return 1
      out=$(mkfs.ntfs -F -Q -q "$image" 2>&1) ;;
  esac || { _fs_refuse "$kind" "mkfs: $(tail -n 1 <<<"$out")"; return 1; }

  if (($#)); then
    out=$("$@" "$kind" "$image" 2>&1) ||
      { _fs_refuse "$kind" "$1 failed${out:+: $(tail -n 1 <<<"$out")}"; return 1; }
  fi

  _fs_attach "$kind" "$image" "$mp"
}

# Mounts the image IMAGE of KIND at MP (an absolute path, made already).
_fs_attach() { # KIND IMAGE MP
  local kind=$1 image=$2 mp=$3 loop= out log=${2%.img}.log
  case $kind in
    ext4 | xfs | btrfs | exfat)
      loop=$(losetup -f --show "$image" 2>&1) || { _fs_refuse "$kind" "losetup: $loop"; return 1; }
      ;;
  esac
  case $kind in
    ext4 | xfs | btrfs)
      out=$(mount -t "$kind" "$loop" "$mp" 2>&1) ||
        { losetup -d "$loop" || true; _fs_refuse "$kind" "$(tail -n 1 <<<"$out")"; return 1; } ;;
    tmpfs)
      out=$(mount -t tmpfs -o "size=$(($(stat -c %s "$image") / 1048576))m,mode=0755" tmpfs "$mp" 2>&1) ||
        { _fs_refuse "$kind" "$(tail -n 1 <<<"$out")"; return 1; } ;;
    fat32)
      _fs_fuse_start fat32 "$mp" "$log" fusefat -f -o rw+ "$image" "$mp" || return 1 ;;
    exfat)
      _fs_fuse_start exfat "$mp" "$log" mount.exfat-fuse -d "$loop" "$mp" ||
        { losetup -d "$loop" || true; return 1; } ;;
    ntfs)
      _fs_fuse_start ntfs "$mp" "$log" ntfs-3g -o no_detach "$image" "$mp" || return 1 ;;
  esac
  if [ -n "$loop" ]; then _fs_loop[$mp]=$loop; fi
  _fs_image[$mp]=$image
  _fs_kind[$mp]=$kind
  _fs_mounts+=("$mp")
  return 0
}

# Cuts the disk off as a power cut would, then mounts it again: ext4 and XFS
# are shut down without flushing their logs (xfs_io's shutdown), a FUSE file
# system loses its daemon to SIGKILL.  Other kinds refuse.  FAT, exFAT and
# NTFS keep no journal: a volume cut off mid-write may hold cross-linked or
# looping cluster chains (fusefat then spins on them, and a new file can share
# clusters with an old one), so it is checked and repaired before it is
# mounted again, as Windows does with a volume left dirty and as a user does
# with "scan and fix" or fsck.
fs_power_cut() { # MOUNTPOINT
  local mp kind image pid i
  mp=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  kind=${_fs_kind[$mp]:-} image=${_fs_image[$mp]:-}
  case $kind in
    ext4 | xfs)
      xfs_io -x -c shutdown "$mp" || return 1
      # A shut-down XFS answers even `mountpoint` with an I/O error.
      for ((i = 0; i < 20; i++)); do
        umount "$mp" 2>/dev/null && break
        sleep 0.25
      done ;;
    fat32 | exfat | ntfs)
      pid=${_fs_pid[$mp]:-}
      [ -n "$pid" ] || return 1
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      umount -l "$mp" 2>/dev/null || fusermount -u -z "$mp" 2>/dev/null
      unset '_fs_pid[$mp]' ;;
    *) echo "fs_power_cut: $kind has no power cut here" >&2; return 1 ;;
  esac
  fs_unmount "$mp" || true
  case $kind in
    fat32) fsck.fat -a -w "$image" ;;
    exfat) fsck.exfat -y "$image" ;;
    ntfs) ntfsfix "$image" ;;
  esac >>"${image%.img}.log" 2>&1
  _fs_attach "$kind" "$image" "$mp"
}

fs_image() { # MOUNTPOINT
  local mp
  mp=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  [ -n "${_fs_image[$mp]:-}" ] || return 1
  echo "${_fs_image[$mp]}"
}

fs_unmount() { # MOUNTPOINT
  local mp=$1 src loop pid i rc=0 keep=() m
  mp=$(cd "$mp" 2>/dev/null && pwd -P) || mp=$1
  src=$(findmnt -n -o SOURCE --mountpoint "$mp" 2>/dev/null | tail -n 1) || true
  if mountpoint -q "$mp" 2>/dev/null; then
    # A process that is just closing a file may still hold the file system for a moment.
    for ((i = 0; i < 20; i++)); do
      umount "$mp" 2>/dev/null && break
      sleep 0.25
    done
    if mountpoint -q "$mp"; then
      echo "fs_unmount: $mp is busy; detaching it lazily" >&2
      umount -l "$mp" || rc=1
    fi
  fi
  pid=${_fs_pid[$mp]:-}
  if [ -n "$pid" ]; then
    for ((i = 0; i < 200; i++)); do
      _fs_alive "$pid" || break
      sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  loop=${_fs_loop[$mp]:-}
  if [[ -z $loop && $src == /dev/loop* ]]; then loop=$src; fi
  if [ -n "$loop" ] && losetup "$loop" >/dev/null 2>&1; then
    losetup -d "$loop" || rc=1
  fi
  unset '_fs_pid[$mp]' '_fs_loop[$mp]' '_fs_image[$mp]' '_fs_kind[$mp]'
  for m in "${_fs_mounts[@]}"; do
    [ "$m" = "$mp" ] || keep+=("$m")
  done
  _fs_mounts=("${keep[@]}")
  return $rc
}

fs_unmount_all() {
  local i rc=0
  for ((i = ${#_fs_mounts[@]} - 1; i >= 0; i--)); do
    fs_unmount "${_fs_mounts[i]}" || rc=1
  done
  _fs_mounts=()
  return $rc
}
