# make run: install what is missing, build (Release) and start the application.
# make test: install what is missing, build with the sanitizers and run every test.
# make tsan: the test programs that run threads, under ThreadSanitizer (slow; not part of make test).
JOBS := $(shell nproc)
RELEASE := build/release
TEST := build/test

.PHONY: deps build run test test-build tsan bench clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINO_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display is available, so the window cannot be shown."; \
	  echo "Run it on a virtual display instead:  xvfb-run -a $(RELEASE)/bin/tavrino"; \
	  exit 2; \
	fi
	$(RELEASE)/bin/tavrino

test: test-build
	cd $(TEST) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The build of make test alone (scripts/ci-cost times it apart from the tests). It builds what the tests run:
# the benchmarks build and run in make bench. Units of 16 files halve the times the heavy headers are parsed.
test-build: deps
	cmake -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DTAVRINO_SANITIZE=ON -DTAVRINO_TESTS=ON -DTAVRINO_BENCH=OFF -DTAVRINO_WERROR=ON -DTAVRINO_UNITY_BATCH=16
	cmake --build $(TEST) -j $(JOBS)

TSAN := build/tsan
# The programs run under the detector. Qt here is not built for it, so the lock inside Qt's event queue is
# invisible to it: what a thread hands to the main thread through a posted event reads as a race.
# tests/tsan.supp quiets the two hand-overs of that kind these programs meet (the shell controls' change
# threads' window messages, the serial port threads' queued calls in the application's card tests). The
# ledscreen timer thread and the serial port threads hand calls over that way everywhere in their own
# programs: run those with TSAN_PROGRAMS="ledscreen protocol" and expect reports on the posted lambdas'
# captures.
TSAN_PROGRAMS := platform gif controls app
TSAN_RUN := QT_QPA_PLATFORM=offscreen \
  TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 suppressions=$(CURDIR)/tests/tsan.supp"
# QProcess starts a child with clone(CLONE_VM|CLONE_VFORK): until its exec the child runs intercepted
# calls on our memory and corrupts the detector's record of the main thread, so later accesses under a
# lock are reported as races. Tests that start a child therefore run each in a process of its own.
TSAN_CHILDREN := OptimizedPictures.*:GifAid.BuiltAnimationReadsBackEverywhere:ProcessUtils.*:UpdaterLaunch.*:SingleInstance.*:ShutdownWatchdog.*
# Suites of programs too large to run whole under the detector: program=filter.
TSAN_SUITES := richtext=LiveSpelling*

tsan: deps
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DTAVRINO_TESTS=ON
	cmake --build $(TSAN) -j $(JOBS) --target $(addsuffix _tests,$(TSAN_PROGRAMS) $(foreach s,$(TSAN_SUITES),$(firstword $(subst =, ,$(s)))))
	@set -e; for p in $(TSAN_PROGRAMS); do for f in -$(TSAN_CHILDREN) $(subst :, ,$(TSAN_CHILDREN)); do \
	  echo "== $${p}_tests --gtest_filter=$$f"; \
	  $(TSAN_RUN) $(TSAN)/tests/$${p}_tests --gtest_brief=1 --gtest_filter="$$f"; \
	done; done
	@set -e; for s in $(TSAN_SUITES); do p=$${s%%=*}; f=$${s#*=}; \
	  echo "== $${p}_tests --gtest_filter=$$f"; \
	  $(TSAN_RUN) $(TSAN)/tests/$${p}_tests --gtest_brief=1 --gtest_filter="$$f"; \
	done

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINO_TESTS=OFF -DTAVRINO_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
