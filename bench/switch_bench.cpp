// A click (WriteTable of one table, then ProbeInstalled) against the bare
// file work of a switch, done with plain POSIX calls and no holder check:
// open, the lock, the 137 positions read, 136 pwrite, fdatasync, the probe's
// pwrite, fdatasync, close; then the probe's own open, one pread, close. Both run on the same
// generated file, in the same run, under each of three loads that the benchmark makes and ends
// itself: the machine at rest, a thousand more sleeping processes, and one process holding ten
// thousand open descriptors. What a click adds to the floor (the look at the file before it is
// opened, the lease that keeps other processes out, the probe's own open) must not grow with
// either. The 137 reads, which the core makes before its first write, are part of the floor, as
// they are the switch's own work; their cost has a line of its own. The disk's syncs vary from one
// to the next, so bench/run.sh interleaves the repetitions of both at random.
//
// switch_bench [RESULTS.md] [benchmark flags]: prints the medians and their
// ratio under each load, and writes them as a table to RESULTS.md when given.
#include "target_file.h"
#include "terrain_maker.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSleepingProcesses = 1000;
constexpr int kHeldDescriptors = 10000;

std::string g_terrainPath;
TargetLocation g_terrain; // the same file, as the core takes it

const PatchTable& TableFor(benchmark::IterationCount i) {
    return i % 2 == 0 ? NewData : DefaultData;
}

void Switch(benchmark::State& state) {
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        static_cast<void>(_);
        const PatchTable& table = TableFor(i++);
        if (WriteTable(g_terrain, table) != WriteResult::Written) {
            state.SkipWithError("write failed");
            break;
        }
        benchmark::DoNotOptimize(ProbeInstalled(g_terrain));
    }
}

bool ReadPositions(int file, const PatchTable& table) {
    bool ok = true;
    for (const PatchEntry& row : table) {
        unsigned char byte = 0;
        ok = ok && pread(file, &byte, 1, row.Offset) == 1;
        benchmark::DoNotOptimize(byte);
    }
    return ok;
}

void Floor(benchmark::State& state) {
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        static_cast<void>(_);
        const PatchTable& table = TableFor(i++);
        const int file = open(g_terrainPath.c_str(), O_RDWR);
        bool ok = file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0 && ReadPositions(file, table);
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
        ok = close(file) == 0 && ok;
        // The probe opens the file anew, as every operation does.
        const int probed = open(g_terrainPath.c_str(), O_RDONLY);
        unsigned char probe = 0;
        ok = ok && probed >= 0 && pread(probed, &probe, 1, table[0].Offset) == 1;
        ok = close(probed) == 0 && ok;
        if (!ok) {
            state.SkipWithError("posix write failed");
            break;
        }
        benchmark::DoNotOptimize(probe);
    }
}

// The 137 reads alone, on a file already open.
void ReadThe137Positions(benchmark::State& state) {
    const int file = open(g_terrainPath.c_str(), O_RDONLY);
    for (auto _ : state) {
        static_cast<void>(_);
        if (!ReadPositions(file, DefaultData)) {
            state.SkipWithError("read failed");
            break;
        }
    }
    close(file);
}

// One click or one floor a repetition, so that with the repetitions of both
// interleaved at random each median is of single runs made under the same
// conditions as the other's. The syncs vary widely from one run to the
// next: with 301 repetitions a ratio spread over 0.05 from one benchmark to
// the next, with 1001 over 0.03 at most.
constexpr int kRuns = 1001;

BENCHMARK(Switch)->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMicrosecond);
BENCHMARK(Floor)->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMicrosecond);
BENCHMARK(ReadThe137Positions)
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

// Child processes of the benchmark's own, each sleeping until it is ended.
class Sleepers {
public:
    // Starts `count` processes; each runs `prepare` first, which says how
    // much of what it was asked for it holds, before it sleeps.
    Sleepers(int count, const std::function<int()>& prepare) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                close(ready[0]);
                const int held = prepare();
                if (write(ready[1], &held, sizeof held) != sizeof held) {
                    _exit(1);
                }
                for (;;) {
                    pause();
                }
            }
            if (child > 0) {
                children_.push_back(child);
            }
        }
        close(ready[1]);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            int held = 0;
            if (read(ready[0], &held, sizeof held) == sizeof held) {
                held_ = held;
            }
        }
        close(ready[0]);
    }
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;
    ~Sleepers() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
        }
        for (const pid_t child : children_) {
            waitpid(child, nullptr, 0);
        }
    }
    [[nodiscard]] int Started() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] int Held() const { return held_; }

private:
    std::vector<pid_t> children_;
    int held_ = 0;
};

// Opens up to `count` descriptors, raising the limit as far as it goes.
int HoldDescriptors(int count) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(count) + 64);
    setrlimit(RLIMIT_NOFILE, &limit);
    int held = 0;
    while (held < count && open("/dev/null", O_RDONLY) >= 0) {
        ++held;
    }
    return held;
}

struct Figures {
    double ours = 0;
    double floor = 0;
};

bool RunUnderLoad(MedianReporter& reporter, Figures& figures) {
    reporter.medians.clear();
    benchmark::RunSpecifiedBenchmarks(&reporter, "^(Switch|Floor)/");
    figures = {reporter.medians["Switch"], reporter.medians["Floor"]};
    return figures.ours > 0 && figures.floor > 0;
}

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
    g_terrain = TargetAt(terrain);

    MedianReporter reporter;
    std::string table;
    char row[256];
    const auto addRow = [&](const std::string& load, const Figures& figures) {
        std::snprintf(row, sizeof row, "| A switch %s | %.1f us | %.1f us | %.2f |\n", load.c_str(),
                      figures.ours, figures.floor, figures.ours / figures.floor);
        table += row;
    };
    bool ran = true;
    Figures figures;
    ran = ran && RunUnderLoad(reporter, figures);
    addRow("at rest (write one table, read the probe)", figures);
    {
        const Sleepers sleepers(kSleepingProcesses, [] { return 1; });
        ran = ran && RunUnderLoad(reporter, figures);
        addRow("with " + std::to_string(sleepers.Started()) + " more sleeping processes", figures);
    }
    {
        const Sleepers holder(1, [] { return HoldDescriptors(kHeldDescriptors); });
        ran = ran && RunUnderLoad(reporter, figures);
        addRow("with a process holding " + std::to_string(holder.Held()) + " descriptors", figures);
    }
    reporter.medians.clear();
    benchmark::RunSpecifiedBenchmarks(&reporter, "^ReadThe137Positions/");
    const double reads = reporter.medians["ReadThe137Positions"];
    std::filesystem::remove(terrain);
    if (!ran || reads <= 0) {
        std::fprintf(stderr, "switch_bench: a benchmark did not run\n");
        return 1;
    }
    std::snprintf(row, sizeof row,
                  "| The 137 positions read before the first write (in both) | %.1f us | | |\n",
                  reads);
    table += row;
    std::printf("\n%s", table.c_str());
    if (!resultsPath.empty()) {
        std::ofstream(resultsPath) << table;
    }
    return 0;
}
