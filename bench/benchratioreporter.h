#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pivrabench {

// The median of values, 0 when there are none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console table, plus each benchmark's time per iteration (the median when it was repeated) for
// the ratios printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times.emplace(name, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time per iteration of name, 0 when it did not run.
    double time(const char* name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

    // Prints "measured / anchor: ratio"; nothing when either did not run.
    void printRatio(const char* measured, const char* anchor) const
    {
        const auto m = m_times.find(measured);
        const auto a = m_times.find(anchor);
        if (m != m_times.end() && a != m_times.end() && a->second > 0)
            std::printf("ratio %s / %s: %.2f\n", measured, anchor, m->second / a->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace pivrabench
