# The two commands of the README, and the steps they are made of.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps linux sanitize run test bench clean

all: linux

deps:
	@tools/install-deps.sh

linux: deps
	cmake -S . -B build/linux $(CMAKE_FLAGS)
	cmake --build build/linux -j $(JOBS)

# The patch core and its tests under AddressSanitizer and UBSan.
sanitize: deps
	cmake -S . -B build/sanitize $(CMAKE_FLAGS) -DVANTREL_CORE_ONLY=ON -DVANTREL_SANITIZE=ON
	cmake --build build/sanitize -j $(JOBS)

test: linux sanitize
	ctest --test-dir build/linux --output-on-failure -j $(JOBS)
	ctest --test-dir build/sanitize --output-on-failure -j $(JOBS)

run: linux
	@echo "The dialog is not built yet."

# Figures against their floors, measured side by side in one run.
bench: linux
	mkdir -p build/bench
	build/linux/bench/switch_bench build/bench/switch.md
	{ echo "| What | Vantrel | Floor | Ratio | Goal |"; echo "|---|---:|---:|---:|---:|"; \
	  cat build/bench/switch.md; } > build/bench/results.md
	@cat build/bench/results.md

clean:
	rm -rf build dist
