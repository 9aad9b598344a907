# The two commands of the README: `make run` plays the sample game, `make test` runs every test.
.PHONY: run test unit setup bench bench-all

run:
	./scripts/run.sh

test:
	./scripts/test.sh

# Quick loop for developers: plain build and tests only.
unit:
	./scripts/setup.sh
	cmake -S . -B build -G Ninja >/dev/null
	cmake --build build -j $$(nproc)
	ctest --test-dir build --output-on-failure -j $$(nproc)

setup:
	./scripts/setup.sh

# Every figure against its peer, in turns, as one table of ratios (see README).
bench:
	./scripts/bench-table.sh

# Every benchmark binary, built and run once.
bench-all:
	./scripts/bench.sh
