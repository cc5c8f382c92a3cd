# Two commands do all set-up on a fresh Debian machine:
#   make run    builds Lor and opens the browser on the bundled sample catalogue
#   make test   builds the sanitizer test build and runs every test through CTest

BUILD      ?= build/release
BENCHBUILD ?= build/bench
TESTBUILD  ?= build/test
FUZZBUILD  ?= build/fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

# Debian packages, as "package:probe-file": what building, running and
# installing Lor needs (zip packs the sample's archive; unzip and less are
# what lorexp.bat and read start; man-db, bzip2 and xz-utils let read show
# manual pages and compressed pages, and man-db's index gives the sample its
# Manuals; SQLite's FTS5 holds the full-text index, and zlib reads the
# gzip-compressed documents it indexes), and what only the tests add.
RUN_PACKAGES = cmake:/usr/bin/cmake g++:/usr/bin/g++ make:/usr/bin/make \
           libncurses-dev:/usr/include/ncursesw/curses.h \
           ncurses-base:/lib/terminfo/x/xterm-256color \
           zip:/usr/bin/zip unzip:/usr/bin/unzip less:/usr/bin/less \
           man-db:/usr/bin/mandb bzip2:/usr/bin/bzip2 xz-utils:/usr/bin/xz \
           libsqlite3-dev:/usr/include/sqlite3.h zlib1g-dev:/usr/include/zlib.h
TEST_PACKAGES = libgtest-dev:/usr/include/gtest/gtest.h googletest:/usr/src/googletest \
           tmux:/usr/bin/tmux python3:/usr/bin/python3 \
           clang:/usr/bin/clang++ clang-format:/usr/bin/clang-format libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
PACKAGES = $(RUN_PACKAGES) $(TEST_PACKAGES)
# A release build, run or install installs only what the programs need.
build run install: PACKAGES = $(RUN_PACKAGES)

.PHONY: all deps build run test fuzz-build install bench fuzz clean format format-check

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do f=$${p#*:}; n=$${p%%:*}; [ -e "$$f" ] || missing="$$missing $$n"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "missing Debian packages:$$missing (install them, e.g. sudo apt-get install$$missing)"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOR_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The build's own chatter goes to a log that is shown only when the build
# fails: before the browser the terminal shows nothing of it, and after Lor
# ends the shell's prompt comes back under the "make run" line.
run: deps
	@mkdir -p $(BUILD) && \
	{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLOR_TESTS=OFF && \
	  cmake --build $(BUILD) -j $(JOBS); } >$(BUILD)/build.log 2>&1 || \
	{ cat $(BUILD)/build.log; echo "make run: the build failed (the log is $(BUILD)/build.log)"; exit 1; }
	@cd $(BUILD) && ./lor

# The test build also links every layer alone (link_check_*), and CTest
# checks the include order (layers.*): code against the order of the
# layers fails here.
test: deps format-check
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DLOR_SANITIZE=ON -DLOR_WERROR=ON >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-build
	cd $(FUZZBUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets, built with clang. `make test` runs each for a few
# seconds over the seed corpus; `make fuzz` for FUZZ_SECONDS each.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOR_TESTS=OFF -DLOR_FUZZ=ON >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)

fuzz: fuzz-build
	cd $(FUZZBUILD) && cmake -DLOR_FUZZ_SECONDS=$(FUZZ_SECONDS) . >/dev/null && ctest --output-on-failure -j $(JOBS); \
	  status=$$?; cmake -DLOR_FUZZ_SECONDS=3 . >/dev/null; exit $$status

# Benchmarks on a Release build: search, database, screen, memory, dialog,
# and the ranked find beside man -K, apropos and fzf (installed for the
# bench alone).
bench: deps
	@[ -e /usr/include/benchmark/benchmark.h ] && [ -e /usr/bin/strace ] && [ -e /usr/bin/dialog ] && [ -e /usr/bin/fzf ] || \
	  $(MAKE) --no-print-directory deps PACKAGES="libbenchmark-dev:/usr/include/benchmark/benchmark.h strace:/usr/bin/strace dialog:/usr/bin/dialog fzf:/usr/bin/fzf"
	cmake -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release -DLOR_TESTS=OFF -DLOR_BENCH=ON >/dev/null
	cmake --build $(BENCHBUILD) -j $(JOBS)
	LOR_BIN=$(BENCHBUILD) bash bench/run.sh

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The test build fails on a source that clang-format would change.
format-check: deps
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')
