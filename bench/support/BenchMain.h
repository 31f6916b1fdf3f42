#pragma once

// The command line every benchmark here takes: with "--report" it prints its comparison lines,
// each ending in ratio=<ours/baseline>, and exits; otherwise its Google Benchmark cases run,
// after `prepare` has made what they share, so that no case times the making of it. Options of
// a report are "--name=value".
//
// race() times the two sides of a comparison long enough that its ratio holds from one run to
// the next; the best round of each side counts, since the machine may be busy with other work
// for part of a run.

#include "bench/support/Args.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace zemor::bench {

// The best time of one call of each side, in seconds, and how many rounds it took.
struct Race
{
    double ours = 0;
    double base = 0;
    int rounds = 0;
    double ratio() const { return base > 0 ? ours / base : 0.0; }
};

// Every comparison runs each side for at least this long in all.
inline constexpr double raceSeconds = 0.5;

// Wall time of one call of `f`, in seconds.
template <class F> double seconds(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace detail {

// One call of `side`, in seconds: its own figure when it returns one (a side that prepares
// each round untimed and times the rest itself), else the wall time of the call.
template <class Side> double timeOnce(Side &side)
{
    if constexpr (std::is_same_v<std::invoke_result_t<Side &>, double>) {
        return side();
    } else {
        const auto start = std::chrono::steady_clock::now();
        side();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

} // namespace detail

// Calls `ours` and `base` in alternating rounds until each has run for `minSeconds` in all and
// at least `minRounds` rounds have been run; the best round of each side counts.
template <class Ours, class Base>
Race race(Ours &&ours, Base &&base, int minRounds = 3, double minSeconds = raceSeconds)
{
    Race r{1e300, 1e300, 0};
    double oursTotal = 0;
    double baseTotal = 0;
    while (r.rounds < minRounds || oursTotal < minSeconds || baseTotal < minSeconds) {
        const double o = detail::timeOnce(ours);
        const double b = detail::timeOnce(base);
        oursTotal += o;
        baseTotal += b;
        r.ours = std::min(r.ours, o);
        r.base = std::min(r.base, b);
        ++r.rounds;
    }
    return r;
}

// `f` run `times` times in a row: one round of a side whose single run is too short to time.
template <class F> auto repeated(int times, F &&f)
{
    return [times, f = std::forward<F>(f)]() mutable {
        for (int i = 0; i < times; ++i)
            f();
    };
}

inline int benchMain(int argc, char **argv, const std::function<int(int, char **)> &report,
                     const std::function<void()> &prepare = {})
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            return report(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zemor::bench
