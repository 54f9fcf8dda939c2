// A switch (WriteTable of one table, then ProbeInstalled) against the
// cheapest way to do the same durable work: open, the lock, the look for
// other processes holding the file, 136 pwrite, fdatasync, the probe's
// pwrite, fdatasync, one pread, close. Both run on the same generated file,
// in the same run. The look is the same call on both sides, as its cost grows
// with the number of processes on the machine, not with the work of a
// switch; it also has a line of its own, with the number of processes it read.
// The disk's syncs vary from one to the next, so bench/run.sh interleaves
// the repetitions of both at random.
//
// switch_bench [RESULTS.md] [benchmark flags]: prints the medians and their
// ratio, and writes them as a table to RESULTS.md when given.
#include "open_elsewhere.h"
#include "target_file.h"
#include "terrain_maker.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
        bool ok = file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
        const auto writeRow = [&](const PatchEntry& row) {
            const auto byte = static_cast<unsigned char>(row.Value);
            ok = ok && pwrite(file, &byte, 1, row.Offset) == 1;
        };
        for (std::size_t row = 1; row < table.size(); ++row) {
            writeRow(table[row]);
        }
        ok = ok && fdatasync(file) == 0;
        writeRow(table[0]);
        ok = ok && fdatasync(file) == 0;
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

int g_processesLooked = 0;

void LookForOtherProcesses(benchmark::State& state) {
    const int file = open(g_terrainPath.c_str(), O_RDWR);
    if (file < 0) {
        state.SkipWithError("no terrain file");
        return;
    }
    for (auto _ : state) {
        static_cast<void>(_);
        const os::OpenElsewhere found = os::FindOpenElsewhere(file);
        g_processesLooked = found.ProcessesLooked;
        benchmark::DoNotOptimize(found.Found);
    }
    close(file);
}

BENCHMARK(Switch)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(PosixFloor)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookForOtherProcesses)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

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
    MakeTerrainFile(terrain, DefaultData, kTerrainFileSize, 17);
    g_terrainPath = terrain.string();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(terrain);

    const double ours = reporter.medians["Switch"];
    const double floor = reporter.medians["PosixFloor"];
    const double look = reporter.medians["LookForOtherProcesses"];
    if (ours <= 0 || floor <= 0 || look <= 0) {
        std::fprintf(stderr, "switch_bench: a benchmark did not run\n");
        return 1;
    }
    char table[1024];
    std::snprintf(
        table, sizeof table,
        "| A switch (write one table, read the probe) "
        "| %.1f us | %.1f us | %.2f |\n"
        "| The look for other processes holding the file (%d processes) | %.1f us | | |\n",
        ours, floor, ours / floor, g_processesLooked, look);
    std::printf("\n%s", table);
    if (!resultsPath.empty()) {
        std::ofstream(resultsPath) << table;
    }
    return 0;
}
