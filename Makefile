# The two commands of the README, and the steps they are made of.
JOBS ?= $(shell nproc)
# Optimized for size: the kernel maps a program's code by the 64 KiB around
# each page it runs, so the whole program's size is resident, and nothing it
# does waits on the processor.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=MinSizeRel
# Neither make's "Entering directory" lines nor CMake's account of what it
# found: only what is built, warnings and errors.
MAKEFLAGS += --no-print-directory
CONFIGURE := cmake --log-level=WARNING $(CMAKE_FLAGS)
# A build's own JOBS, outside the job slots of a make that runs several
# builds side by side (make test).
BUILD := env MAKEFLAGS=--no-print-directory cmake --build
CONFIGURE_LINUX := $(CONFIGURE) -S . -B build/linux
CONFIGURE_WIN32 := $(CONFIGURE) -S . -B build/win32 \
	-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i686-w64-mingw32.cmake -DVANTREL_BENCHMARKS=ON

.PHONY: all deps linux-tree linux sanitize win32 lint format run test linux-tests sanitize-tests \
	win32-tests bench package reproduce clean

all: linux

deps:
	@tools/install-deps.sh test

linux-tree: deps
	$(CONFIGURE_LINUX) -DVANTREL_TESTS=ON

linux: linux-tree
	$(NICE_LINUX) $(BUILD) build/linux -j $(JOBS)

# The patch core, the component layer on its null backend and the dialog,
# with their tests, under AddressSanitizer and UBSan.
sanitize: deps
	$(CONFIGURE) -S . -B build/sanitize -DVANTREL_HEADLESS=ON -DVANTREL_SANITIZE=ON
	$(NICE_SANITIZE) $(BUILD) build/sanitize -j $(JOBS)

# Vantrel.exe and every test for 32-bit Windows, statically linked.
win32: deps
	$(CONFIGURE_WIN32)
	$(BUILD) build/win32 -j $(JOBS)

# Format, portable files free of #if, shell scripts and clang-tidy over the
# native build's sources (tools/lint.sh), which it needs configured only.
lint: linux-tree
	JOBS=$(JOBS) $(NICE_LINT) tools/lint.sh build/linux

# Rewrites the C++ files as .clang-format has them, the same files that lint
# checks: the fix for a failure of its format check.
format: deps
	git ls-files --cached --others --exclude-standard -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

# The three builds and the lint side by side, and each build's tests as soon
# as that build is done (tools/run-tests.sh), each step's output printed
# whole when it ends; every step runs, whichever fails. The Windows tests run
# under Wine, in lanes of the prefix build/wine-prefix. Where the cores are
# fewer than the jobs, the Windows build comes first, as its tests take the
# longest, most of it waiting on Wine; then the Linux build, the sanitizer
# build, and the lint, which fills the tests' waits.
test:
	@$(MAKE) -j4 -k --output-sync=target NICE_LINUX="nice -n 10" NICE_SANITIZE="nice -n 15" \
		NICE_LINT="nice -n 19" lint linux-tests sanitize-tests win32-tests

linux-tests sanitize-tests win32-tests: %-tests: %
	tools/run-tests.sh $(JOBS) $*

# A demo installation: the program beside a generated terrain file, which is
# kept from run to run so that the switch stays where the user left it. Only
# what the Linux program needs is installed, and only the program and the
# terrain file's maker are built; a first build leaves the tests out, and a
# build that has them keeps them.
DEMO := build/demo
run:
	@tools/install-deps.sh run
	@[ -f build/linux/CMakeCache.txt ] || $(CONFIGURE_LINUX) -DVANTREL_TESTS=OFF
	@cmake --build build/linux -j $(JOBS) --target vantrel make_terrain
	@mkdir -p $(DEMO)
	@cp -f build/linux/vantrel $(DEMO)/vantrel
	@[ -f $(DEMO)/terrains/qtv7eur.lcf ] || build/linux/tools/make_terrain $(DEMO)/terrains/qtv7eur.lcf
	@cd $(DEMO) && ./vantrel

# Figures against their floors, measured side by side in one run.
bench: linux win32
	WIN32_BUILD=$(CURDIR)/build/win32 \
	WIN32_ARCHIVE=$(wildcard $(CURDIR)/build/win32/packaging/vantrel-*-win32.zip) \
		bench/run.sh build/linux build/bench

# The release archives of both platforms, their bill of materials (one SPDX
# document of both, made of the part each build wrote) and their checksums,
# in dist/. They are packed afresh, and the manual page written afresh, so
# that they carry the time of the last commit.
package: deps
	@rm -rf dist build/linux/packaging/vantrel-* build/linux/packaging/vantrel.1 \
		build/win32/packaging/vantrel-*
	@$(CONFIGURE_LINUX) -DVANTREL_TESTS=ON
	@$(CONFIGURE_WIN32)
	@cmake --build build/linux -j $(JOBS) --target release_archive
	@cmake --build build/win32 -j $(JOBS) --target release_archive
	@mkdir -p dist
	@cp build/linux/packaging/vantrel-*-linux-x86_64.tar.gz build/win32/packaging/vantrel-*-win32.zip dist/
	@cmake -DMODE=document -DFOLDER=dist \
		"-DPARTS=$$(ls build/linux/packaging/vantrel-*.spdx-part build/win32/packaging/vantrel-*.spdx-part | paste -sd';')" \
		-P packaging/sbom.cmake
	@cd dist && sha256sum vantrel-* >SHA256SUMS && cat SHA256SUMS

# Proof that the release archives are reproducible: the last commit cloned
# into two folders and packed in each, one after the other, the second under
# another umask and time zone; the archives must be the same, byte for byte.
REPRODUCE := build/reproduce
FIRST := $(REPRODUCE)/first/vantrel
SECOND := $(REPRODUCE)/second/in/another/folder
reproduce: deps
	@rm -rf $(REPRODUCE) && mkdir -p $(REPRODUCE) && date +%s >$(REPRODUCE)/started
	@git clone -q $(CURDIR) $(FIRST) && git -C $(FIRST) checkout -q --detach $$(git rev-parse HEAD)
	@$(MAKE) -C $(FIRST) package >/dev/null
	@umask 0002 && git clone -q $(CURDIR) $(SECOND) && \
		git -C $(SECOND) checkout -q --detach $$(git rev-parse HEAD) && \
		TZ=XST-14 $(MAKE) -C $(SECOND) package >/dev/null
	@for file in $$(ls $(FIRST)/dist) $$(ls $(SECOND)/dist); do \
		cmp $(FIRST)/dist/$$file $(SECOND)/dist/$$file || \
			{ echo "reproduce: the clones packed different $$file" >&2; exit 1; }; \
	done
	@cd $(FIRST)/dist && sha256sum --check --quiet SHA256SUMS
	@echo "reproduce: two clones of $$(git rev-parse --short HEAD) packed the same archives" \
		"in $$(($$(date +%s) - $$(cat $(REPRODUCE)/started))) s:"
	@cat $(FIRST)/dist/SHA256SUMS

clean:
	rm -rf build dist
