# The two commands of the README:
#   make run    builds everything and runs the eye-care program under Wine
#   make test   builds everything and runs the whole test suite under Wine on its own Xvfb
#   make fuzz   fuzzes each parser for FUZZ_SECONDS (default 60) from a corpus outside the tree
# Both install what a fresh Debian machine lacks first (scripts/setup.sh).
BUILD ?= build
JOBS  ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all setup deps configure build run test clean art installer fuzz fuzz-build

all: build

setup:
	@bash scripts/setup.sh

deps: setup
	@bash scripts/build-libpng.sh $(abspath $(BUILD))/deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

# The tests under Wine, then every fuzz target's seeds and saved inputs replayed natively.
test: build fuzz-build
	@bash scripts/run-tests.sh $(BUILD) $(ARGS)

# The fuzz targets (fuzz/), built natively with clang and libFuzzer in $(BUILD)/fuzz.
fuzz-build: setup
	@JOBS=$(JOBS) bash scripts/fuzz.sh build $(BUILD) >/dev/null

fuzz: fuzz-build
	@bash scripts/fuzz.sh run $(BUILD) $(FUZZ_SECONDS)

# The cost figures under Wine, each beside its reference, and the sizes of what ships (so the
# release and the setup program are built first).
.PHONY: bench
bench: configure installer
	@bash bench/run.sh $(BUILD)

art: setup
	@bash resources/art/render.sh

clean:
	rm -rf $(BUILD) $(BUILD)-release

# The two programs as they ship (optimised, without debug information) in $(BUILD)-release,
# and from them the setup program and the release zip in $(BUILD). Signed when given
# ORVANE_SIGN_CERT and ORVANE_SIGN_KEY (PEM files; ORVANE_SIGN_PASS_FILE for an encrypted
# key) and timestamped from ORVANE_SIGN_TIMESTAMP_URL, as make variables or in the
# environment: scripts/build-release.sh.
.PHONY: release
release: deps
	@JOBS=$(JOBS) bash scripts/build-release.sh $(BUILD)

installer: release
	@bash scripts/build-installer.sh $(BUILD)
