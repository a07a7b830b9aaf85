# Compiles the sources of a libFuzzer target with clang, one object per
# source, in parallel and through ccache (set up as the CMake build sets it
# up, so that clones share the cache). The fuzzing passes source this file:
#   fuzz_objects OUT "COMPILE FLAGS" SOURCE...
# leaves the objects, in the order of the sources, in FUZZ_OBJECTS. The
# sources are paths relative to the checkout, which is the current folder.

fuzz_objects() {
  local out=$1 flags=$2
  shift 2
  local launcher=""
  command -v ccache > /dev/null && launcher="env CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 ccache"
  mkdir -p "$out/objects"
  FUZZ_OBJECTS=()
  {
    echo "rule cxx"
    echo "  command = $launcher clang++ -I$PWD $flags -c \$in -o \$out"
    echo "  description = fuzz object \$out"
    local source object
    for source in "$@"; do
      object="objects/${source//\//_}.o"
      echo "build $object: cxx $PWD/$source"
      FUZZ_OBJECTS+=("$out/$object")
    done
  } > "$out/objects.ninja"
  ninja -C "$out" -f objects.ninja --quiet
}

# Each fuzzer runs its seeds and then mutates for at most this long (a run
# count caps it too), so that the fuzz passes cost the same time however fast
# the machine is; KYVEX_FUZZ_SECONDS=N fuzzes longer.
FUZZ_TIME_LIMIT="-max_total_time=${KYVEX_FUZZ_SECONDS:-20}"
