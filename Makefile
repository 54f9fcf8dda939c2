# The two commands of the README, and the steps they are made of.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps linux sanitize run test clean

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

# A demo installation: the program beside a generated terrain file, which is
# kept from run to run so that the switch stays where the user left it.
DEMO := build/demo
run: linux
	@mkdir -p $(DEMO)
	@cp -f build/linux/vantrel $(DEMO)/vantrel
	@[ -f $(DEMO)/terrains/qtv7eur.lcf ] || build/linux/tools/make_terrain $(DEMO)/terrains/qtv7eur.lcf
	@cd $(DEMO) && ./vantrel

clean:
	rm -rf build dist
