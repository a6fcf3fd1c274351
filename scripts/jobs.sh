# shellcheck shell=bash
# Sourced by the scripts that build or test: cmake --build and ctest use every core of the
# machine (the presets pin no count), unless the caller set a count of its own.
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
