// The cost of one prediction, and of reading a typed entry and predicting from it.

#include "benchsetup.h"

#include <benchmark/benchmark.h>

namespace
{

void Compute(benchmark::State& state)
{
    benchsetup::presentModeAtMidTide();
    for (auto _ : state) {
        benchmark::DoNotOptimize(theTideClock.Compute());
    }
}

void SetTimes(benchmark::State& state)
{
    const BOOL predict = BOOL(state.range(0));
    benchsetup::presentModeAtMidTide();
    for (auto _ : state) {
        benchmark::DoNotOptimize(theTideClock.SetTimes(predict));
    }
    theTideClock.m_bUseNow = TRUE;
}

} // namespace

BENCHMARK(Compute)->UseRealTime()->Apply(benchsetup::measured);
BENCHMARK(SetTimes)->ArgName("predict")->Arg(FALSE)->Arg(TRUE)->UseRealTime()->Apply(
    benchsetup::measured);
