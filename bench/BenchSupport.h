// What the engine benchmarks share: the headless 960 x 640 set-up and a console reporter that
// also keeps each benchmark's time per iteration, for the summary lines printed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/DemoScene.h"
#include "engine/core/Director.h"

namespace bench {

// The display view at the demo's design size, one window pixel per point.
inline void useDemoDisplay() {
    engine::DisplayView* view = engine::Director::instance().displayView();
    view->setFrameSize({demo::kDemoWidth, demo::kDemoHeight});
    view->setDesignResolution({demo::kDemoWidth, demo::kDemoHeight},
                              engine::ResolutionPolicy::ExactFit);
}

// Prints like the console reporter and remembers, by benchmark name, the real time per
// iteration in microseconds and the counters of the last run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Plain text, so the summary lines read the same in a terminal and in a log.
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            double perIteration =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            micros[run.run_name.function_name] = perIteration;
            for (const auto& [name, counter] : run.counters)
                counters[run.run_name.function_name][name] = counter.value;
        }
    }

    std::map<std::string, double> micros;
    std::map<std::string, std::map<std::string, double>> counters;
};

// Runs the benchmarks named on the command line (all by default) with a recording reporter.
inline bool runBenchmarks(int argc, char** argv, RecordingReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
