// A switch (WriteTable of one table, then ProbeInstalled) against the
// cheapest way to do the same work: open, 137 pwrite, one pread, close.
// Both run on the same generated file in the page cache, in the same run.
//
// switch_bench [RESULTS.md] [benchmark flags]: prints the medians and their
// ratio, and writes them as a table to RESULTS.md when given.
#include "target_file.h"
#include "terrain_maker.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

std::string g_terrainPath;

const PatchTable& TableFor(benchmark::IterationCount i) {
    return i % 2 == 0 ? NewData : DefaultData;
}

void Switch(benchmark::State& state) {
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        static_cast<void>(_);
        const PatchTable& table = TableFor(i++);
        if (WriteTable(g_terrainPath, table) != WriteResult::Written) {
            state.SkipWithError("write failed");
            break;
        }
        benchmark::DoNotOptimize(ProbeInstalled(g_terrainPath));
    }
}

void PosixFloor(benchmark::State& state) {
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        static_cast<void>(_);
        const PatchTable& table = TableFor(i++);
        const int file = open(g_terrainPath.c_str(), O_RDWR);
        bool ok = file >= 0;
        for (const PatchEntry& row : table) {
            const auto byte = static_cast<unsigned char>(row.Value);
            ok = ok && pwrite(file, &byte, 1, row.Offset) == 1;
        }
        unsigned char probe = 0;
        ok = ok && pread(file, &probe, 1, table[0].Offset) == 1;
        ok = close(file) == 0 && ok;
        if (!ok) {
            state.SkipWithError("posix write failed");
            break;
        }
        benchmark::DoNotOptimize(probe);
    }
}

BENCHMARK(Switch)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(PosixFloor)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Keeps the median of every benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    std::string resultsPath;
    if (argc > 1 && argv[1][0] != '-') {
        resultsPath = argv[1];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);

    const auto terrain = std::filesystem::temp_directory_path() / "vantrel-bench-terrain.lcf";
    Bytes bytes = RandomBytes(kTerrainFileSize, 17);
    ApplyTable(bytes, DefaultData);
    WriteFileBytes(terrain, bytes);
    g_terrainPath = terrain.string();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(terrain);

    const double ours = reporter.medians["Switch"];
    const double floor = reporter.medians["PosixFloor"];
    if (ours <= 0 || floor <= 0) {
        std::fprintf(stderr, "switch_bench: a benchmark did not run\n");
        return 1;
    }
    char table[512];
    std::snprintf(table, sizeof table,
                  "| A switch (write one table, read the probe) | %.1f us | %.1f us | %.2f |\n",
                  ours, floor, ours / floor);
    std::printf("\n%s", table);
    if (!resultsPath.empty()) {
        std::ofstream(resultsPath) << table;
    }
    return 0;
}
