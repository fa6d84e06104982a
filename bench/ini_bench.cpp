// Micro-benchmarks of the INI engine on the shapes the operations meet: a
// damage profile, a large mission, and the state file growing by one key.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ini_document.h"

namespace {

void Line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// A gun-carrying damage profile of about 4 KB, CRLF as the game writes them,
// with its gun stations in the middle so a strip splices inside the file.
std::string MakeProfile() {
  std::string out;
  Line(out, "; damage profile for bunker_0042");
  Line(out, "[general]");
  Line(out, "name=bunker_0042");
  Line(out, "hit_points=4200");
  Line(out, "[misc_data]");
  Line(out, "allegiance=2");
  Line(out, "[GUNS.0]");
  Line(out, "GUN.0=gun_40mm_bofors");
  Line(out, "rounds=1200");
  Line(out, "[gunstations]");
  for (int s = 0; s < 6; ++s)
    Line(out, "station." + std::to_string(s) +
                  "=GUNS.0, 12.50,-3.25,7.00, 180,270, -5,80");
  Line(out, "[damage_boxes]");
  for (int box = 0; out.size() < 3800; ++box)
    Line(out, "box." + std::to_string(box) +
                  "=-120.50,33.25,9.75, 40.00,-12.50,3.00, hp=900, "
                  "system=structure");
  Line(out, "[effects]");
  Line(out, "effect.0=fx_smoke_small, 1.00,2.00,3.00");
  return out;
}

// A mission with `units` units over units / 5 unit types.
std::string MakeMission(int units) {
  std::string out;
  Line(out, "[mission_header]");
  Line(out, "title=Benchmark mission");
  const int types = units / 5 > 0 ? units / 5 : 1;
  for (int i = 0; i < types; ++i) {
    Line(out, "[unit_type." + std::to_string(i) + "]");
    Line(out, "type_id=" + std::to_string(1000 + i));
    Line(out, "allegiance=" + std::to_string(i % 4));
    Line(out, "name=bunker_" + std::to_string(i));
  }
  for (int i = 0; i < units; ++i) {
    Line(out, "[unit." + std::to_string(i) + "]");
    Line(out, "type_id=" + std::to_string(1000 + (i * 7) % types));
    Line(out, "allegiance=" + std::to_string(i % 3 - 1));
    Line(out, "position=1200.00,55.50,-3400.25");
    Line(out, "heading=90");
  }
  return out;
}

void BM_ParseProfile(benchmark::State& state) {
  const std::string text = MakeProfile();
  for (auto _ : state) {
    platform::IniDocument document(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseProfile);

void BM_ParseMission(benchmark::State& state) {
  const std::string text = MakeMission(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::IniDocument document(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseMission)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// One lookup of a key in a parsed mission: the unit table does thousands of
// these in a row, so each must cost the same whatever the mission's size.
void BM_LookupMission(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const platform::IniDocument document(MakeMission(units));
  std::vector<std::string> sections;
  for (int i = 0; i < units; ++i)
    sections.push_back("Unit." + std::to_string(i));  // case must not matter
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.Find(sections[next], "ALLEGIANCE"));
    if (++next == sections.size()) next = 0;
  }
}
BENCHMARK(BM_LookupMission)->Arg(1000)->Arg(8000)->Arg(64000);

// What a swap does to each stripped profile: parse the saved copy and
// replace its gun stations with the one comment line.
void BM_StripProfile(benchmark::State& state) {
  const std::string text = MakeProfile();
  for (auto _ : state) {
    platform::IniDocument document(text);
    bool replaced = document.ReplaceSection("gunstations", {";deleted by X"});
    benchmark::DoNotOptimize(replaced);
    benchmark::DoNotOptimize(document.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StripProfile);

// Setting one key in a state file whose stripped-profiles section already
// holds `range(0)` keys.
void BM_SetStateKey(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  platform::IniDocument document("[MAIN]\r\nLAST_SAVE=4\r\n");
  for (int i = 0; i < keys; ++i)
    (void)document.SetValue("STRIPPED_DPS",
                            "profile_" + std::to_string(i) + ".dp",
                            "guns stripped");
  for (auto _ : state) {
    platform::IniDocument copy = document;
    bool set = copy.SetValue("STRIPPED_DPS", "one_more.dp", "guns stripped");
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_SetStateKey)->Arg(10)->Arg(500)->Arg(4000);

}  // namespace

BENCHMARK_MAIN();
