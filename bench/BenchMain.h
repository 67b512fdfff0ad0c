#pragma once
// The benchmarks' main: the top layer's register call (it runs every layer's), then Google Benchmark's usual main.
#include <benchmark/benchmark.h>

#include "cash_screens/CashScreensLayer.h"

#define PUZZLE_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                           \
        cash_screens::RegisterCashScreensLayer();                               \
        ::benchmark::Initialize(&argc, argv);                                   \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;     \
        ::benchmark::RunSpecifiedBenchmarks();                                  \
        ::benchmark::Shutdown();                                                \
        return 0;                                                               \
    }
