#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Console output as usual, and the mean time of each benchmark (by its name
// before the first '/') kept for the closing ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                ms[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime();
    }
    // Mean time of a benchmark, 0 when it did not run.
    double of(const std::string& name) const {
        const auto it = ms.find(name);
        return it == ms.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> ms;
};
