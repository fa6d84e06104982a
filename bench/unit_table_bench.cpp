// Micro-benchmarks of the mission unit table and the strip decision from 1k
// to 16k units and unit types, with the growth per doubling of the mission.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "install/install.h"
#include "install/layout.h"
#include "install/messages.h"
#include "platform/disk.h"
#include "platform/status.h"
#include "platform/system_disk.h"
#include "profiles/strip_decision.h"
#include "profiles/unit_table.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGrowthTarget = 2.2;
constexpr const char* kProfileKinds[] = {"bunker", "flak",  "dd_fletcher",
                                         "tank",   "radar", "cv_essex"};

// The base name of profile i; unit type names begin with these, as in a
// real mission, so the prefix match has work to do.
std::string ProfileBase(int i) {
  return std::string(kProfileKinds[i % 6]) + "_" + std::to_string(i);
}

// Failures come back to the benchmark, which says so itself; anything an
// operation posts goes to stderr.
class StderrMessages final : public Messages {
 public:
  void Show(const Message& message) override {
    std::fprintf(stderr, "message: %s\n", message.text.c_str());
  }
};

// A mission of `size` unit types and `size` units (one unit type in ten
// named only by the id list), written once per size into a scratch folder
// that stands in for the work folder of a CFS2 install on the system's disk.
class Scratch {
 public:
  Scratch() : disk_(platform::NewSystemDisk()) {
    char pattern[] = "/tmp/tolvex-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    root_ = pattern;
    install_ = std::make_unique<Install>(root_.string(), *disk_, messages_);
    install_->edition = kEditionCfs2;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The mission's path as the swap forms it, written on first use.
  const std::string& Mission(int size) {
    auto it = missions_.find(size);
    if (it != missions_.end()) return it->second;
    std::string mission, idList = "[CFS2]\r\n";
    for (int i = 0; i < size; ++i) {
      mission += "[unit_type." + std::to_string(i) + "]\r\n";
      mission += "type_id=" + std::to_string(10000 + i) + "\r\n";
      mission += "allegiance=" + std::to_string(i % 5) + "\r\n";
      std::string name = ProfileBase(i * 7 % size);
      if (i % 3 == 0) name += " Mk II";
      mission += "name=" + name + "\r\n";
    }
    for (int i = 0; i < size; ++i) {
      // Every tenth unit names a type only the id list describes.
      int typeId = i % 10 == 9 ? 50000 + i : 10000 + (i * 13) % size;
      if (typeId >= 50000)
        idList += std::to_string(typeId) + "=" + ProfileBase(i) + " AI\r\n";
      mission += "[unit." + std::to_string(i) + "]\r\n";
      mission += "type_id=" + std::to_string(typeId) + "\r\n";
      mission += "allegiance=" + std::to_string(i % 4 - 1) + "\r\n";
      mission += "position=1200.00,55.50,-3400.25\r\n";
    }
    std::string file = "mission_" + std::to_string(size) + ".mis";
    std::ofstream(root_ / file, std::ios::binary) << mission;
    std::ofstream(root_ / "idlist.txt", std::ios::binary) << idList;
    install_->profiles.Forget();
    return missions_[size] = install_->Place(file.c_str());
  }

  Install& install() { return *install_; }

 private:
  fs::path root_;
  std::unique_ptr<platform::Disk> disk_;
  StderrMessages messages_;
  std::unique_ptr<Install> install_;
  std::map<int, std::string> missions_;
};

Scratch* g_scratch = nullptr;

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size = 1000; size <= 16000; size *= 2) b->Arg(size);
  b->Unit(benchmark::kMillisecond);
}

// Reading the mission (parsed afresh each time) into a table.
void BM_BuildUnitTypeTable(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string& mission = g_scratch->Mission(size);
  Install& install = g_scratch->install();
  for (auto _ : state) {
    install.profiles.Forget();
    UnitTypeTable table;
    if (platform::Status s =
            BuildUnitTypeTable(install, mission.c_str(), table);
        !s.ok()) {
      state.SkipWithError(("BuildUnitTypeTable failed: " + s.text()).c_str());
      break;
    }
    benchmark::DoNotOptimize(table.count());
  }
}
BENCHMARK(BM_BuildUnitTypeTable)->Apply(Sizes);

// The strip decision for as many profiles as the mission has unit types:
// two in three find their type, the rest match nothing.
void BM_DecideStrip(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Install& install = g_scratch->install();
  UnitTypeTable table;
  if (platform::Status s =
          BuildUnitTypeTable(install, g_scratch->Mission(size).c_str(), table);
      !s.ok()) {
    state.SkipWithError(("BuildUnitTypeTable failed: " + s.text()).c_str());
    return;
  }
  std::vector<std::string> names;
  for (int i = 0; i < size; ++i)
    names.push_back(i % 3 == 2 ? "unlisted_" + std::to_string(i) + ".dp"
                               : ProfileBase(i) + ".dp");
  for (auto _ : state) {
    int stripped = 0;
    for (const std::string& name : names)
      stripped += DecideStrip(install.profiles, table, name.c_str(), "unused",
                              AxisFriendly)
                      .strip;
    benchmark::DoNotOptimize(stripped);
  }
}
BENCHMARK(BM_DecideStrip)->Apply(Sizes);

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Prints the usual table and keeps each benchmark's CPU time per size.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  GrowthReporter()
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular
                                                : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the fastest repetition counts: on a
    // busy machine the others measure the neighbours as well.
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred ||
          run.iterations <= 0)
        continue;
      const double seconds =
          run.cpu_accumulated_time / static_cast<double>(run.iterations);
      auto [it, added] = seconds_[run.run_name.function_name].try_emplace(
          std::atoi(run.run_name.args.c_str()), seconds);
      if (!added) it->second = std::min(it->second, seconds);
    }
  }

  // "growth per doubling" for each benchmark; the worst ratio of each is
  // compared with the linear target. Only printed: timings vary by machine.
  void PrintGrowth() {
    std::ostream& out = GetOutputStream();
    out << "\nGrowth per doubling of the mission (target <= "
        << Fixed(kGrowthTarget) << "x):\n";
    for (const auto& [name, bySize] : seconds_) {
      std::string line = "  ";
      line += name;
      line.resize(std::max<std::size_t>(line.size(), 26), ' ');
      double worst = 0;
      int ratios = 0;
      const double* previous = nullptr;
      for (const auto& [size, seconds] : bySize) {
        if (previous && *previous > 0) {
          double ratio = seconds / *previous;
          worst = std::max(worst, ratio);
          ++ratios;
          line += ' ';
          line += std::to_string(size / 1000);
          line += "k ";
          line += Fixed(ratio);
          line += 'x';
        }
        previous = &seconds;
      }
      if (ratios == 0)
        line += " (one size only)";
      else {
        line += "   worst ";
        line += Fixed(worst);
        line += worst <= kGrowthTarget ? "x (met)" : "x (MISSED)";
      }
      out << line << "\n";
    }
    out.flush();
  }

 private:
  std::map<std::string, std::map<int, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so each iteration times the table
  // rather than the kernel handing the same pages back and forth.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scratch scratch;
  g_scratch = &scratch;
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGrowth();
  benchmark::Shutdown();
  g_scratch = nullptr;
  return 0;
}
