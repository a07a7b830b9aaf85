# The two commands of the README: `make run` and `make test`; `make bench`
# (optional) runs every benchmark and prints its comparisons; `make example`
# (optional) runs the example scene and writes its frames as PNG files.
# BUILD selects the build folder; SANITIZE builds with sanitizers there.
BUILD    ?= build
SANITIZE ?=
JOBS     ?= $(shell nproc)
FRAMES   ?= 60
REPETITIONS ?= 1
INTERLEAVE ?=
# The recipes read the build folder from the environment ("$$BUILD"), so a
# folder name with spaces or quotes stays one name: `make clean
# BUILD="My Build"` removes that folder and no other.
export BUILD

.PHONY: run test bench example deps configure build clean

run: build
	mkdir -p "$$BUILD/Home" && "$$BUILD/bin/kyvex-player" --app "$$BUILD/Sample.app" --home "$$BUILD/Home" --frames $(FRAMES)

example: build
	rm -rf "$$BUILD/Example/Frames" && mkdir -p "$$BUILD/Example/Home" "$$BUILD/Example/Frames"
	"$$BUILD/bin/kyvex-player" --data "$$BUILD/Example/Data" --home "$$BUILD/Example/Home" --frames $(FRAMES) \
		--present-dir "$$BUILD/Example/Frames"
	@echo "The example's frames: $$BUILD/Example/Frames/frame-NNNN.png"

test: build
	bash scripts/run-ctest.sh "$$BUILD" $(JOBS)

bench: build
	python3 scripts/bench.py "$$BUILD" --repetitions $(REPETITIONS) $(if $(INTERLEAVE),--interleave)

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B "$$BUILD" -G Ninja -DKYVEX_SANITIZE="$(SANITIZE)" > "$$BUILD.configure.log" 2>&1 || (cat "$$BUILD.configure.log"; exit 1)

build: configure
	cmake --build "$$BUILD" -j $(JOBS)

clean:
	rm -rf -- "$$BUILD"
