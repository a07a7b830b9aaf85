# Configures a build folder and builds the named targets in it, holding a
# lock on the folder, so that the CI scripts of different lanes (which run
# side by side) never run two builds in one folder at once. The scripts
# source this file:
#   build_targets FOLDER "CMAKE OPTIONS" TARGET...

build_targets() {
  local folder=$1 options=$2
  shift 2
  (
    flock 9
    # shellcheck disable=SC2086 # the options split into their arguments
    cmake -S . -B "$folder" -G Ninja $options > "$folder.configure.log" 2>&1 \
      || { cat "$folder.configure.log"; exit 1; }
    cmake --build "$folder" --target "$@"
  ) 9> "$folder.lock"
}
