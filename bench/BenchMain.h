/*
 * Supplies a complete program entry point as a macro, for a benchmark source to expand once at
 * global scope.
 */
#pragma once
// The benchmarks' main: the game's register calls, then Google Benchmark's usual main.
#include <benchmark/benchmark.h>

#include "app/RegisterLayers.h"

// Initialize removes the flags it recognises from argv, so anything left is unknown and ends the
// run with status 1.
#define PUZZLE_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                           \
        RegisterLayers();                                                       \
        ::benchmark::Initialize(&argc, argv);                                   \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;     \
        ::benchmark::RunSpecifiedBenchmarks();                                  \
        ::benchmark::Shutdown();                                                \
        return 0;                                                               \
    }
