# The two commands of the README: `make run` plays the sample game, `make test` runs every test.
.PHONY: run test unit setup bench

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

# Every benchmark, built and run once (see README).
bench:
	./scripts/bench.sh
