# The two commands of the README, and the steps they are made of.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps linux sanitize win32 lint run test bench package clean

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

# Vantrel.exe and every test for 32-bit Windows, statically linked.
win32: deps
	cmake -S . -B build/win32 $(CMAKE_FLAGS) -DVANTREL_CORE_ONLY=OFF \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i686-w64-mingw32.cmake
	cmake --build build/win32 -j $(JOBS)

# Format, portable files free of #if, shell scripts and clang-tidy over the
# native build (tools/lint.sh).
lint: linux
	JOBS=$(JOBS) tools/lint.sh build/linux

# The Windows tests run under Wine, in the prefix build/wine-prefix.
test: lint sanitize win32
	ctest --test-dir build/linux --output-on-failure -j $(JOBS)
	ctest --test-dir build/sanitize --output-on-failure -j $(JOBS)
	tools/wine-session.sh ctest --test-dir build/win32 --output-on-failure -j $(JOBS)

# A demo installation: the program beside a generated terrain file, which is
# kept from run to run so that the switch stays where the user left it.
DEMO := build/demo
run: linux
	@mkdir -p $(DEMO)
	@cp -f build/linux/vantrel $(DEMO)/vantrel
	@[ -f $(DEMO)/terrains/qtv7eur.lcf ] || build/linux/tools/make_terrain $(DEMO)/terrains/qtv7eur.lcf
	@cd $(DEMO) && ./vantrel

# Figures against their floors, measured side by side in one run.
bench: linux
	WIN32_ARCHIVE=$(wildcard $(CURDIR)/build/win32/packaging/vantrel-*-win32.zip) \
		bench/run.sh build/linux build/bench

# The release archives of both platforms, in dist/.
package: linux win32
	mkdir -p dist
	cp build/linux/packaging/vantrel-*-linux-x86_64.tar.gz build/win32/packaging/vantrel-*-win32.zip dist/
	@ls -l dist

clean:
	rm -rf build dist
