# make run: install what is missing, build (Release) and start the application.
# make test: install what is missing, build with the sanitizers and run every test.
JOBS := $(shell nproc)
RELEASE := build/release
TEST := build/test

.PHONY: deps build run test bench clean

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

test: deps
	cmake -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DTAVRINO_SANITIZE=ON -DTAVRINO_TESTS=ON -DTAVRINO_BENCH=ON
	cmake --build $(TEST) -j $(JOBS)
	cd $(TEST) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINO_TESTS=OFF -DTAVRINO_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
