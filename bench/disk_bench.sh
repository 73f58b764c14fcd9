#!/usr/bin/env bash
# What writing the slideshow costs on real disks: times whole runs of one or
# more builds of the program that replace existing outputs, on a loop-mounted
# ext4 image and on a FAT32 image through FUSE (fusefat), with 20 and with
# 20,000 picture names (empty files).  The builds run side by side,
# interleaved round by round in a rotating order, so that the machine's load
# hits all of them alike; /bin/true with the same arguments runs with them as
# the floor of starting a process.  Prints the median wall time of each, the
# spread, and the ratio to the first build.
#
#   bash scripts/bench.sh disk [[LABEL=]BINARY_DIR...]
#
# (which builds build-bench/ first; bash bench/disk_bench.sh runs it alone).
# Each BINARY_DIR holds a skivora program with its template/ folder beside it
# (default: build-bench/bin, else build/bin).  Run as root (it mounts).
#
# Settings (environment):
#   RUNS=31          rounds at most in a cell (a cell: one disk, one count)
#   MIN_RUNS=7       rounds at least, whatever the time
#   CELL_SECONDS=90  no new round is begun in a cell after this long
#   WARMUPS=2        untimed runs of each build first (the first makes the
#                    outputs, the second checks that replacing them works)
#   COUNTS="20 20000"
#   SYNC=1           flush the disk (sync -f) before each timed run, outside
#                    the timing, so that no run pays for what an earlier run
#                    left unwritten
#   DISK_BENCH_DIR   where the images go (default /var/tmp); it should be on
#                    a real disk, since a flush on tmpfs costs nothing
#
# A build that cannot replace its outputs on a disk (it fails while they
# exist, and succeeds once they are gone) is timed there making them anew,
# the old ones removed before each of its runs, outside the timing; its row
# says so.  A FAT32 folder holds at most 65,536 entries of 32 bytes and a
# long name takes one for every 13 characters plus one, so where the long
# names do not fit, FAT32 gets shorter ones (summer_trip_00001.jpg).
set -eo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
started=$SECONDS

: "${RUNS:=31}" "${MIN_RUNS:=7}" "${CELL_SECONDS:=90}" "${WARMUPS:=2}" "${SYNC:=1}"
: "${COUNTS:=20 20000}" "${DISK_BENCH_DIR:=/var/tmp}"
export RUNS MIN_RUNS CELL_SECONDS WARMUPS SYNC
read -ra counts <<<"$COUNTS"
long_names=picture_from_the_summer_trip_%05d.jpg
short_names=summer_trip_%05d.jpg
disks=(ext4 fat32)
size_mb=256

die() { echo "disk_bench: $*" >&2; exit 1; }

case ${1:-} in
  -h | --help) sed -n '2,/^set -eo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
esac
[ "$(id -u)" = 0 ] || die "mounting disk images needs root"

# The builds: LABEL=DIR or DIR (then labelled by DIR as given).
labels=() programs=()
if (($# == 0)); then
  for dir in build-bench/bin build/bin; do
    if [ -x "$dir/skivora" ]; then set -- "$dir"; break; fi
  done
  (($#)) || die "no build-bench/bin/skivora nor build/bin/skivora: build one, or name BINARY_DIRs"
fi
for arg; do
  if [[ $arg == *=* && ! -d $arg ]]; then label=${arg%%=*} dir=${arg#*=}; else label=$arg dir=$arg; fi
  [ -x "$dir/skivora" ] || die "$dir: no skivora program there"
  [ -d "$dir/template" ] || die "$dir: no template/ folder beside the program"
  labels+=("$label")
  programs+=("$(cd "$dir" && pwd -P)/skivora")
done

bash scripts/install-deps.sh
command -v perl >/dev/null || die "perl is missing"

mkdir -p "$DISK_BENCH_DIR"
work=$(mktemp -d "$DISK_BENCH_DIR/skivora-disk-bench.XXXXXX")
work=$(cd "$work" && pwd -P)
source tests/filesystems/mount-lib.sh
cleanup() {
  local mp
  cd /
  fs_unmount_all || true
  # A FUSE daemon that a stop signal ended leaves a mount that no longer
  # answers; detach whatever is still mounted below the work folder.
  for mp in $(findmnt -rn -o TARGET | grep -F "$work/" | sort -r); do
    umount -l "$mp" 2>/dev/null || true
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The names of COUNT pictures for a disk, one a line.
names_pattern() { # KIND COUNT
  local long entries_each
  long=$(printf "$long_names" "$2")
  entries_each=$(((${#long} + 12) / 13 + 1))
  # Room in the folder beyond the pictures: ".", "..", the outputs and
  # their temporary files.
  if [ "$1" = fat32 ] && (($2 * entries_each + 64 > 65536)); then
    echo "$short_names"
  else
    echo "$long_names"
  fi
}
names() { # KIND COUNT
  seq -f "$(names_pattern "$@" | sed 's/%05d/%05g/')" 1 "$2"
}

# Puts a folder of empty files straight into a fresh FAT32 image: through
# fusefat or mtools, each new name of a folder looks through every short
# name before it (about 0.4 s a file at 400 files, and growing), so 20,000
# would take days.  Each name gets its long-name entries and a short name of
# the hashed form systems make (two letters, four hex digits, ~1).
cat >"$work/fat_folder.pl" <<'PERL'
use strict;
use warnings;
my ($image, $folder) = @ARGV;
my @names = <STDIN>;
chomp @names;
open my $fh, '+<:raw', $image or die "$image: $!\n";
sub get { my ($off, $len) = @_; my $b; sysseek $fh, $off, 0; (sysread($fh, $b, $len) // -1) == $len or die "read: $!\n"; $b }
sub put { my ($off, $b) = @_; sysseek $fh, $off, 0; (syswrite($fh, $b) // -1) == length $b or die "write: $!\n" }

my $boot = get(0, 512);
my ($bps, $spc, $rsvd, $nfats) = unpack 'x11 v C v C', $boot;
my ($total16, $total32, $fatsz, $rootclus, $fsinfo) =
  (unpack('x19 v', $boot), unpack('x32 V', $boot), unpack('x36 V', $boot), unpack('x44 V', $boot), unpack('x48 v', $boot));
my $first_data = $rsvd + $nfats * $fatsz;
my $clusters_end = int((($total16 || $total32) - $first_data) / $spc) + 2;
my $cb = $bps * $spc;
sub at { ($first_data * $bps) + ($_[0] - 2) * $cb }

my @t = localtime;
my $date = (($t[5] - 80) << 9) | (($t[4] + 1) << 5) | $t[3];
my $time = ($t[2] << 11) | ($t[1] << 5) | ($t[0] >> 1);
sub short_entry { # 11-byte name, attribute, first cluster
  my ($short, $attr, $clus) = @_;
  pack 'a11 C C C v v v v v v v V', $short, $attr, 0, 0, $time, $date, $date, $clus >> 16, $time, $date,
    $clus & 0xFFFF, 0;
}
sub long_entries { # the long-name entries of NAME, the last 13 characters first, for its short name
  my ($name, $short) = @_;
  my $sum = 0;
  $sum = ((($sum & 1) << 7) + ($sum >> 1) + ord) & 0xFF for split //, $short;
  my @u = map { ord } split //, $name;
  push @u, 0 if @u % 13;
  push @u, (0xFFFF) x ((13 - @u % 13) % 13);
  my $n = @u / 13;
  join '', map {
    my @c = @u[($_ - 1) * 13 .. $_ * 13 - 1];
    pack 'C v5 C C C v6 v v2', ($_ == $n ? 0x40 : 0) | $_, @c[0 .. 4], 0x0F, 0, $sum, @c[5 .. 10], 0, @c[11, 12];
  } reverse 1 .. $n;
}

my $entries = '';
my $i = 0;
for my $name (@names) {
  my ($base, $ext) = $name =~ /^(.*?)(?:\.([^.]*))?$/;
  my $short = sprintf '%-8s%-3s', uc(substr $base, 0, 2) . sprintf('%04X', $i++) . '~1', uc substr($ext // '', 0, 3);
  $entries .= long_entries($name, $short) . short_entry($short, 0x20, 0);
}
my $count = 2 + length($entries) / 32;
die "$count entries: a FAT folder holds at most 65536\n" if $count > 65536;
my $clusters = int((($count + 1) * 32 + $cb - 1) / $cb) + 1; # and a spare one

# A free run of clusters, chained in every copy of the table.
my @fat = unpack 'V*', get($rsvd * $bps, $fatsz * $bps);
my $first = 3;
for (my $c = $first; $c < $first + $clusters; $c++) {
  die "the image is too small\n" if $c >= $clusters_end;
  $first = $c + 1 if $fat[$c] & 0x0FFFFFFF;
}
my @chain = (($first + 1) .. ($first + $clusters - 1), 0x0FFFFFFF);
put(($rsvd + $_ * $fatsz) * $bps + 4 * $first, pack 'V*', @chain) for 0 .. $nfats - 1;
my $dir = short_entry('.          ', 0x10, $first) . short_entry('..         ', 0x10, 0) . $entries;
put(at($first), $dir . "\0" x ($clusters * $cb - length $dir));

# The folder's entry in the root, a fresh one with room in its first cluster.
my $short = sprintf '%-11s', uc $folder;
die "folder name $folder is no short name\n" if $folder !~ /^[a-z0-9]{1,8}$/;
my $root = get(at($rootclus), $cb);
my $slot = 0;
$slot += 32 while $slot < $cb && substr($root, $slot, 1) ne "\0";
my $entry = long_entries($folder, $short) . short_entry($short, 0x10, $first);
die "no room in the root folder\n" if $slot + length $entry > $cb;
put(at($rootclus) + $slot, $entry);

my ($free) = unpack 'V', get($fsinfo * $bps + 488, 4);
put($fsinfo * $bps + 488, pack 'V V', $free == 0xFFFFFFFF ? $free : $free - $clusters, $first + $clusters);
PERL

# fs_mount's preparation step for FAT32: the picture folders.
fat_folders() { # KIND IMAGE
  local count
  for count in "${counts[@]}"; do
    names fat32 "$count" | perl "$work/fat_folder.pl" "$2" "p$count" || return 1
  done
  fsck.fat -n "$2" >/dev/null
}

# Times the builds in the current folder: argument lines "LABEL\tPROGRAM",
# the names on the file NAMES.  Prints a line for each build: label, runs,
# median, 25th and 75th percentile, minimum, maximum (ms), failed runs, note.
cat >"$work/time_runs.pl" <<'PERL'
use strict;
use warnings;
use POSIX ();
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);
my ($names_file, $log, @given) = @ARGV;
my ($max_runs, $min_runs, $budget, $warmups, $sync) = @ENV{qw(RUNS MIN_RUNS CELL_SECONDS WARMUPS SYNC)};
open my $nf, '<', $names_file or die "$names_file: $!\n";
my @names = <$nf>;
chomp @names;
my @outputs = qw(frame.html ss.js nav.html);
my @builds = map { my ($label, $program) = split /\t/; +{ label => $label, program => $program, t => [], failed => 0,
  mode => 'replace', note => '', outputs => $program ne '/bin/true' } } @given;

# The programs' output goes to the log; this script's own to the terminal.
open my $out, '>&', \*STDOUT or die;
open my $err, '>&', \*STDERR or die;
open STDOUT, '>', '/dev/null' or die;
open STDERR, '>>', $log or die;
STDERR->autoflush(1);
$SIG{__DIE__} = sub { print $err "disk_bench: @_" };

sub now { clock_gettime(CLOCK_MONOTONIC) }
sub run { # one run of PROGRAM: wall ms, wait status
  my ($program) = @_;
  my $t0 = now();
  my $pid = fork // die "fork: $!\n";
  if (!$pid) {
    { exec { $program } $program, @names }
    POSIX::_exit(127);
  }
  waitpid $pid, 0;
  my $status = $?;
  return ((now() - $t0) * 1000, $status);
}
sub last_log_line {
  open my $l, '<', $log or return '';
  my @lines = grep { /\S/ } <$l>;
  chomp(my $line = $lines[-1] // '');
  $line;
}
sub prepare {
  my ($build) = @_;
  unlink @outputs if $build->{mode} eq 'anew';
  system('sync', '-f', '.') if $sync;
}

# Warm-up, interleaved: the first run of the first build makes the outputs,
# every later one replaces them.
for my $w (1 .. $warmups) {
  for my $build (@builds) {
    next if $build->{mode} eq 'fails';
    prepare($build);
    my (undef, $status) = run($build->{program});
    next unless $status;
    my $why = last_log_line();
    if ($build->{outputs} && $build->{mode} eq 'replace' && grep { -e } @outputs) {
      unlink @outputs;
      (undef, $status) = run($build->{program});
      if (!$status) {
        $build->{mode} = 'anew';
        $build->{note} = "made anew: replacing failed ($why)";
        next;
      }
      $why = last_log_line();
    }
    $build->{mode} = 'fails';
    $build->{note} = "fails: $why";
  }
}

my $start = now();
my $round = 0;
while ($round < $max_runs && ($round < $min_runs || now() - $start < $budget)) {
  for my $k (0 .. $#builds) {
    my $build = $builds[($k + $round) % @builds];
    next if $build->{mode} eq 'fails';
    prepare($build);
    my ($ms, $status) = run($build->{program});
    push @{ $build->{t} }, $ms;
    $build->{failed}++ if $status;
  }
  $round++;
}

sub quantile { # of a sorted list, interpolated
  my ($q, @s) = @_;
  my $x = $q * $#s;
  my $i = int $x;
  $i < $#s ? $s[$i] + ($x - $i) * ($s[$i + 1] - $s[$i]) : $s[$i];
}
for my $build (@builds) {
  my @s = sort { $a <=> $b } @{ $build->{t} };
  my @q = @s ? map { sprintf '%.2f', quantile($_, @s) } 0.5, 0.25, 0.75, 0, 1 : ('-') x 5;
  $build->{note} .= ($build->{note} ? '; ' : '') . "$build->{failed} timed runs failed" if $build->{failed};
  print $out join("\t", $build->{label}, scalar @s, @q, $build->{failed}, $build->{note}), "\n";
}
PERL

rows=$work/rows.tsv
: >"$rows"
builds=()
for i in "${!labels[@]}"; do builds+=("${labels[i]}"$'\t'"${programs[i]}"); done
builds+=("/bin/true"$'\t'"/bin/true")

for i in "${!labels[@]}"; do echo "build ${labels[i]}: ${programs[i]}" >&2; done
echo "images in $DISK_BENCH_DIR ($(stat -f -c %T "$DISK_BENCH_DIR")), ${size_mb} MB each; $(uname -r); $(nproc) cores" >&2
for disk in "${disks[@]}"; do
  mp=$work/mnt/$disk
  t0=$SECONDS
  if [ "$disk" = fat32 ]; then
    fs_mount fat32 "$work/images" "$mp" "$size_mb" fat_folders || die "cannot mount $disk"
  else
    fs_mount "$disk" "$work/images" "$mp" "$size_mb" || die "cannot mount $disk"
    for count in "${counts[@]}"; do
      mkdir "$mp/p$count"
      (cd "$mp/p$count" && names "$disk" "$count" | xargs touch)
    done
  fi
  sync -f "$mp"
  echo "$disk: mounted with its pictures in $((SECONDS - t0)) s" >&2
  for count in "${counts[@]}"; do
    t0=$SECONDS
    names "$disk" "$count" >"$work/names"
    pattern=$(names_pattern "$disk" "$count")
    (cd "$mp/p$count" && perl "$work/time_runs.pl" "$work/names" "$work/programs.log" "${builds[@]}") |
      sed "s|^|$disk\t$count\t${pattern//%05d/NNNNN}\t|" >>"$rows"
    echo "$disk, $count names: timed in $((SECONDS - t0)) s" >&2
  done
  cd "$repo"
  fs_unmount "$mp" || die "cannot unmount $mp"
done

# The table; the ratio is to the first build in the same cell.
echo
perl -e '
  my (@rows, %first);
  while (<STDIN>) { chomp; my @f = split /\t/, $_, -1; push @rows, \@f; $first{"$f[0] $f[1]"} //= $f[5] }
  my $w = 5; for (@rows) { $w = length $_->[3] if length $_->[3] > $w }
  printf "%-6s %6s  %-*s %5s %10s %18s %7s  %s\n", "disk", "names", $w, "build", "runs", "median ms",
    "p25-p75 (min) ms", "ratio", "";
  for (@rows) {
    my ($disk, $count, $pattern, $label, $runs, $med, $p25, $p75, $min, $max, $failed, $note) = @$_;
    my $f = $first{"$disk $count"};
    my $ratio = $label eq "/bin/true" || $med eq "-" || $f eq "-" ? "" : sprintf "%.2f", $med / $f;
    my $spread = $med eq "-" ? "-" : "$p25-$p75 ($min)";
    $note = join "; ", grep { length } ($pattern =~ /^picture_from/ ? "" : "names $pattern"), $note;
    printf "%-6s %6s  %-*s %5s %10s %18s %7s  %s\n", $disk, $count, $w, $label, $runs, $med, $spread, $ratio, $note;
  }' <"$rows"
echo
echo "ratio: median / median of the first build on the same disk with the same count;" \
  "p25-p75: the middle half of the runs; this run of the script took $((SECONDS - started)) s"
