// tolvex-gen-install: writes a large made-up game install (profiles, ships,
// mission, id list), the same bytes for the same seed, for the benchmarks.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Printed to stderr when the arguments cannot be parsed or help is asked for, after which main
// returns 2.
constexpr const char* kUsage =
    "usage: tolvex-gen-install [--seed N] [--objects 4000] [--ships 400]\n"
    "         [--profiles-per-ship 3] [--units 8000] [--types 1500]\n"
    "         [--edition 2] [--scale F] DIR\n"
    "Writes a made-up CFS (edition 1) or CFS2 (edition 2) game folder DIR\n"
    "with its work folder DIR/tolvex. --scale multiplies the object, ship,\n"
    "unit and unit type counts (at most 1000). DIR must be missing or empty.\n";

// Profiles fall in this size range; the fixed sections stay well below the
// lower bound so the filler always has room to reach the target.
constexpr int kMinProfileBytes = 2048;
// Together with kMinProfileBytes this sets the size draw in WriteObjects and WriteShips,
// Between(kMinProfileBytes + 100, kMaxProfileBytes), so each target is 2148 to 6144 bytes.
constexpr int kMaxProfileBytes = 6144;

// Defaults hold for any option not given. main multiplies objects, ships, units and types by
// scale, but not profilesPerShip; an empty dir means none was named, which ParseArguments rejects.
struct Options {
  // Parsed with from_chars into this 32-bit type, so a negative seed or one above 4294967295 is
  // refused as a bad option.
  std::uint32_t seed = 1;
  long objects = 4000;
  long ships = 400;
  long profilesPerShip = 3;
  long units = 8000;
  long types = 1500;
  int edition = 2;
  double scale = 1.0;
  fs::path dir;
};

// std::mt19937 yields the same sequence everywhere; the standard
// distributions do not, so ranges are mapped by hand (the modulo bias is of no
// concern for test data).
class Random {
 public:
  // The engine is seeded directly, so the output depends on the exact order and number of draws:
  // adding, removing or reordering any call on Random changes every later byte for the same seed.
  explicit Random(std::uint32_t seed) : engine_(seed) {}

  // A whole number in [lo, hi].
  long Between(long lo, long hi) {
    // Takes one raw draw modulo the span. For example, Between(-3, 3) has span 7, and a raw 10
    // gives 10 % 7 = 3, so the result is -3 + 3 = 0. hi must not be below lo.
    return lo + static_cast<long>(engine_() %
                                  static_cast<std::uint32_t>(hi - lo + 1));
  }
  // Uses one draw. Percent(0) is never true and Percent(100) is always true.
  bool Percent(int chance) { return Between(0, 99) < chance; }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(
        Between(0, static_cast<long>(items.size()) - 1))];
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    // N comes from the array type, so the index stays within 0..N-1 without a size argument.
    return items[static_cast<std::size_t>(Between(0, N - 1))];
  }

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    // Walks from the back, swapping each element with one at or before it. Vectors of zero or one
    // element are left as they are and use no draws.
    for (std::size_t i = items.size(); i > 1; --i)
      std::swap(items[i - 1], items[static_cast<std::size_t>(
                                  Between(0, static_cast<long>(i) - 1))]);
  }

 private:
  std::mt19937 engine_;
};

constexpr const char* kObjectKinds[] = {
    "bunker",       "pillbox",    "flak",         "aaa_site",    "searchlight",
    "radar",        "hangar",     "fuel_tank",    "barracks",    "tank",
    "truck",        "halftrack",  "artillery",    "supply_dump", "tower",
    "bridge",       "pier",       "warehouse",    "lighthouse",  "gun_pit",
    "coastal_gun",  "ammo_dump",  "command_post", "radio_mast",  "oil_refinery",
    "rail_station", "locomotive", "barge"};

constexpr const char* kShipClasses[] = {
    "dd_fletcher", "dd_kagero", "ca_mogami",  "cl_atlanta", "bb_iowa",
    "bb_nagato",   "cv_essex",  "cv_shokaku", "de_buckley", "pt_boat",
    "ap_liberty",  "ap_marus",  "lst_mk2",    "ss_gato",    "ao_cimarron"};

// The empty first entry makes a ship's first profile take the ship's own name; profiles past these
// eight become _partN in WriteShips.
constexpr const char* kShipParts[] = {"",        "_aa",     "_turret", "_stern",
                                      "_bridge", "_funnel", "_mast",   "_bow"};

constexpr const char* kGuns[] = {
    "gun_20mm_oerlikon", "gun_40mm_bofors", "gun_5in_38",
    "gun_88mm_flak",     "gun_25mm_type96", "gun_127mm_type89",
    "gun_mg_7_7mm",      "gun_mg_50cal",    "gun_37mm_m1",
    "gun_6in_47",        "gun_14cm_type3",  "gun_quad_1_1in"};

constexpr const char* kEffects[] = {
    "fx_smoke_small", "fx_smoke_large", "fx_fire_oil", "fx_explode_med",
    "fx_sparks",      "fx_steam",       "fx_debris",   "fx_burn_wood",
    "fx_flash_gun",   "fx_water_splash"};

constexpr const char* kSystems[] = {"structure",  "engine",   "fuel",
                                    "ammunition", "controls", "crew",
                                    "radar",      "rudder",   "boiler"};

constexpr const char* kTypeSuffixes[] = {" Mk II",     " (winter)", "_late",
                                         " AI",        "_desert",   " group",
                                         " (damaged)", "_camo"};

constexpr const char* kOtherTypeNames[] = {
    "Convoy escort", "Patrol group",    "Supply column", "Airfield defence",
    "Harbour watch", "Coastal battery", "Rescue boat",   "Observation post"};

// Every generated file is built from these calls, so all of them end their lines with CRLF.
void Line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

std::string Number(long value) { return std::to_string(value); }

// A decimal with two places from hundredths, without locale or float
// formatting differences.
std::string Fixed(long hundredths) {
  // The sign is kept apart from the digits, so small negatives keep it: Fixed(-5) gives "-0.05",
  // and Fixed(-1234) gives magnitude 1234, hence "12", ".", "3", "4", which is "-12.34".
  std::string text = hundredths < 0 ? "-" : "";
  long magnitude = hundredths < 0 ? -hundredths : hundredths;
  text += Number(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// The three coordinates are drawn x, then y, then z, each in hundredths within [-range, range];
// Point(random, 900) spans -9.00 to 9.00.
std::string Point(Random& random, long range) {
  return Fixed(random.Between(-range, range)) + "," +
         Fixed(random.Between(-range, range)) + "," +
         Fixed(random.Between(-range, range));
}

// Only ASCII a to z change, so digits, underscores and the extension of a file name stay as they
// are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// stationCount tells MakeProfile how many gun stations to write. It stays 0 for profiles without
// guns, which then get no gunstations section at all; profiles with guns get 1 to 3 GUNS sections
// and 3 to 9 stations.
std::string GunSections(Random& random, bool guns, int& stationCount) {
  std::string out;
  stationCount = 0;
  if (!guns) {
    // Some profiles without guns still carry an empty gun slot.
    if (random.Percent(40)) {
      Line(out, "[GUNS.0]");
      Line(out, "GUN.0=");
      Line(out, "rounds=0");
    }
    return out;
  }
  long gunCount = random.Between(1, 3);
  for (long g = 0; g < gunCount; ++g) {
    Line(out, "[GUNS." + Number(g) + "]");
    Line(out, "GUN.0=" + std::string(random.Pick(kGuns)));
    Line(out, "rounds=" + Number(random.Between(200, 4000)));
    Line(out, "fire_rate=" + Fixed(random.Between(50, 1200)));
  }
  stationCount = static_cast<int>(random.Between(3, 9));
  return out;
}

std::string Gunstations(Random& random, int stationCount) {
  std::string out;
  // The game does not care about the header's case; neither may we.
  Line(out, random.Percent(10) ? "[GUNSTATIONS]" : "[gunstations]");
  // Each station line names one of GUNS.0 to GUNS.2, then a point, two angles, and two elevation
  // limits.
  for (int s = 0; s < stationCount; ++s)
    Line(out, "station." + std::to_string(s) + "=GUNS." +
                  Number(random.Between(0, 2)) + ", " + Point(random, 900) +
                  ", " + Number(random.Between(0, 359)) + "," +
                  Number(random.Between(90, 360)) + ", " +
                  Number(random.Between(-10, 0)) + "," +
                  Number(random.Between(45, 85)));
  return out;
}

// A damage profile of about `targetBytes`, CRLF throughout.
std::string MakeProfile(Random& random, std::string_view baseName, bool guns,
                        long targetBytes) {
  // The profile is built in separate pieces so that the sizes of the parts that follow the damage
  // boxes are known before the boxes are filled in.
  std::string head;
  Line(head, "; damage profile for " + std::string(baseName));
  Line(head, "[general]");
  Line(head, "name=" + std::string(baseName));
  Line(head, "hit_points=" + Number(random.Between(100, 20000)));
  Line(head, "armor=" + Number(random.Between(0, 120)));
  Line(head, "radius=" + Fixed(random.Between(100, 30000)));
  Line(head, "destroyed_model=" + std::string(baseName) + "_dead");
  if (random.Percent(85)) {
    Line(head, "[misc_data]");
    Line(head, "allegiance=" + Number(random.Between(1, 4)));
    Line(head, "crew=" + Number(random.Between(1, 400)));
  }

  int stationCount = 0;
  std::string gunSections = GunSections(random, guns, stationCount);
  std::string stations =
      stationCount > 0 ? Gunstations(random, stationCount) : std::string();
  // Drawn even when there are no stations, which keeps the number of draws the same. Half the
  // profiles put their stations at the very end, after effects and systems.
  bool stationsAtEnd = random.Percent(50);

  std::string effects;
  Line(effects, "[effects]");
  long effectCount = random.Between(2, 6);
  for (long e = 0; e < effectCount; ++e)
    Line(effects, "effect." + Number(e) + "=" + random.Pick(kEffects) + ", " +
                      Point(random, 500));
  Line(effects, "[systems]");
  long systemCount = random.Between(2, 5);
  for (long s = 0; s < systemCount; ++s)
    Line(effects, "system." + Number(s) + "=" + random.Pick(kSystems) + ", " +
                      Number(random.Between(10, 100)));

  std::string out = std::move(head);
  out += gunSections;
  if (!stationsAtEnd) out += stations;
  // These bytes will still follow the damage boxes, so they are counted against targetBytes in
  // advance.
  std::size_t fixedTail =
      effects.size() + (stationsAtEnd ? stations.size() : 0);
  Line(out, "[damage_boxes]");
  // Boxes are added while head, boxes and tail together fit within targetBytes. For example, with
  // out at 1500, a tail of 300, a target of 2200 and a line of 110 bytes, a box is added while out
  // + 110 + 300 <= 2200. The box that would overflow is still drawn before being dropped.
  for (long box = 0;; ++box) {
    std::string line = "box." + Number(box) + "=" + Point(random, 1500) + ", " +
                       Point(random, 1500) +
                       ", hp=" + Number(random.Between(10, 5000)) +
                       ", system=" + random.Pick(kSystems) + "\r\n";
    if (out.size() + line.size() + fixedTail >
        static_cast<std::size_t>(targetBytes))
      break;
    out += line;
  }
  out += effects;
  if (stationsAtEnd) out += stations;
  return out;
}

// Keeps a count of files and bytes for successful writes only, for main's summary line. It reports
// each failure on stderr itself, so callers only pass false upward.
class Writer {
 public:
  bool Write(const fs::path& path, std::string_view text) {
    // Binary mode writes the CRLF text byte for byte, with no newline translation on any platform.
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    bool ok = file != nullptr &&
              std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even when fwrite fell short. A failing fclose also fails the write, since
    // buffered data is flushed there.
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "tolvex-gen-install: cannot write %s\n",
                   path.string().c_str());
      return false;
    }
    ++files_;
    bytes_ += text.size();
    return true;
  }
  // create_directories also makes missing parents, and it reports no error when the folder already
  // exists.
  bool MakeFolder(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
      std::fprintf(stderr, "tolvex-gen-install: cannot create %s: %s\n",
                   path.string().c_str(), error.message().c_str());
      return false;
    }
    return true;
  }
  long files() const { return files_; }
  std::uintmax_t bytes() const { return bytes_; }

 private:
  long files_ = 0;
  std::uintmax_t bytes_ = 0;
};

// These counts feed main's summary line. undescribed counts only the undescribed types that at
// least one unit uses.
struct Summary {
  long objects = 0, objectsWithGuns = 0;
  long ships = 0, shipProfiles = 0, shipProfilesWithGuns = 0;
  long types = 0, units = 0, undescribed = 0;
};

// Every profile base name written, objects and ships alike: the names that
// unit types are given so that many profiles find their type. Only profiles
// with guns are backed up and matched by a swap, so those are drawn first,
// each once before any repeats.
class NamePool {
 public:
  void Add(std::string base, bool guns) {
    (guns ? withGuns_ : withoutGuns_).push_back(std::move(base));
  }
  // Called once, in WriteMissionAndIdList, after every profile has been added and before the first
  // Draw.
  void Shuffle(Random& random) {
    random.Shuffle(withGuns_);
    random.Shuffle(withoutGuns_);
  }
  bool empty() const { return withGuns_.empty() && withoutGuns_.empty(); }
  // When both lists hold names, 85 in 100 draws take a name with guns; when one list is empty, the
  // other is used. Each list has its own cursor that wraps around, so with three gun names the
  // fourth gun draw repeats the first. The pool must not be empty, which TypeName checks.
  const std::string& Draw(Random& random) {
    bool guns =
        withoutGuns_.empty() || (!withGuns_.empty() && random.Percent(85));
    const std::vector<std::string>& names = guns ? withGuns_ : withoutGuns_;
    std::size_t& next = guns ? nextWithGuns_ : nextWithoutGuns_;
    return names[next++ % names.size()];
  }

 private:
  std::vector<std::string> withGuns_, withoutGuns_;
  std::size_t nextWithGuns_ = 0, nextWithoutGuns_ = 0;
};

// Writes objects_dp/<kind>_<i>.dp, for example bunker_17.dp, with 3 in 100 names fully
// upper-cased. Half the profiles carry guns. Each base name goes into the pool in the case used
// for its file.
bool WriteObjects(Random& random, Writer& writer, const Options& options,
                  NamePool& pool, Summary& summary) {
  fs::path folder = options.dir / "objects_dp";
  if (!writer.MakeFolder(folder)) return false;
  for (long i = 0; i < options.objects; ++i) {
    // The running number keeps names unique even ignoring case.
    std::string base = std::string(random.Pick(kObjectKinds)) + "_" + Number(i);
    std::string fileName = base + ".dp";
    if (random.Percent(3)) {
      base = Upper(base);
      fileName = Upper(fileName);
    }
    bool guns = random.Percent(50);
    long size = random.Between(kMinProfileBytes + 100, kMaxProfileBytes);
    if (!writer.Write(folder / fileName, MakeProfile(random, base, guns, size)))
      return false;
    pool.Add(base, guns);
    ++summary.objects;
    if (guns) ++summary.objectsWithGuns;
  }
  return true;
}

// Each ship folder gets profilesPerShip profiles plus a ship.cfg that lists them as FLTSIM
// sections. main calls this only for edition 2.
bool WriteShips(Random& random, Writer& writer, const Options& options,
                NamePool& pool, Summary& summary) {
  fs::path root = options.dir / "ships";
  if (!writer.MakeFolder(root)) return false;
  for (long i = 0; i < options.ships; ++i) {
    std::string shipName =
        std::string(random.Pick(kShipClasses)) + "_" + Number(i);
    // In 3 ships in 100, every SIM name and file name is upper-cased, while the folder name and
    // title stay lowercase.
    bool capitals = random.Percent(3);
    fs::path folder = root / shipName;
    if (!writer.MakeFolder(folder)) return false;

    std::string config;
    Line(config, "[General]");
    Line(config, "atc_type=SHIP");
    Line(config, "editable=0");
    for (long p = 0; p < options.profilesPerShip; ++p) {
      constexpr long kNamedParts = std::size(kShipParts);
      std::string sim = shipName + (p < kNamedParts ? std::string(kShipParts[p])
                                                    : "_part" + Number(p));
      if (capitals) sim = Upper(sim);
      Line(config, "[FLTSIM." + Number(p) + "]");
      Line(config, "title=" + shipName + " " + Number(p));
      Line(config, "SIM=" + sim);
      // Half the entries leave model empty.
      Line(config, "model=" + (random.Percent(50) ? std::string("") : sim));

      bool guns = random.Percent(50);
      long size = random.Between(kMinProfileBytes + 100, kMaxProfileBytes);
      if (!writer.Write(folder / (sim + ".dp"),
                        MakeProfile(random, sim, guns, size)))
        return false;
      pool.Add(sim, guns);
      ++summary.shipProfiles;
      if (guns) ++summary.shipProfilesWithGuns;
    }
    // ship.cfg collects its text inside the loop, so it is written only after all of that ship's
    // profiles.
    if (!writer.Write(folder / "ship.cfg", config)) return false;
    ++summary.ships;
  }
  return true;
}

// Most names begin with a profile's base name, in any letter case, so the
// swap has real matching work; the rest match nothing.
std::string TypeName(Random& random, NamePool& pool, long id) {
  // 15 in 100 names, and every name when the pool is empty, come from kOtherTypeNames with the id
  // appended. Otherwise a shape draw of 0 to 14 upper-cases the pool name, 15 to 54 keeps it as it
  // is, and 55 to 99 appends a suffix.
  if (pool.empty() || random.Percent(15))
    return std::string(random.Pick(kOtherTypeNames)) + " " + Number(id);
  std::string name = pool.Draw(random);
  long shape = random.Between(0, 99);
  if (shape < 15) return Upper(name);
  if (shape < 55) return name;
  return name + random.Pick(kTypeSuffixes);
}

bool WriteMissionAndIdList(Random& random, Writer& writer,
                           const Options& options, NamePool& pool,
                           Summary& summary) {
  // Distinct ids for the described types and, apart from them, one type in
  // ten that only units name and the id list has to describe.
  long undescribedCount =
      options.units > 0 ? std::max(1L, options.types / 10) : 0;
  long idCount = options.types + undescribedCount;
  // Ids are drawn from 1 to four times the number needed, then shuffled and cut into consecutive
  // slices, so all are distinct and scattered. With 1650 ids needed, the range is 1 to 6600.
  std::vector<long> ids(static_cast<std::size_t>(idCount * 4));
  for (std::size_t i = 0; i < ids.size(); ++i)
    ids[i] = static_cast<long>(i) + 1;
  random.Shuffle(ids);
  std::vector<long> described(ids.begin(), ids.begin() + options.types);
  std::vector<long> undescribed(ids.begin() + options.types,
                                ids.begin() + idCount);
  // A few types repeat an earlier id, as hand-edited missions do.
  for (std::size_t i = 1; i < described.size(); ++i)
    if (random.Percent(1))
      described[i] = described[static_cast<std::size_t>(
          random.Between(0, static_cast<long>(i) - 1))];

  // Done here, after WriteObjects and WriteShips have filled the pool, so the order of names
  // depends on the seed.
  pool.Shuffle(random);
  std::string mission;
  Line(mission, "[mission_header]");
  Line(mission, "title=Generated benchmark mission");
  Line(mission, "seed=" + Number(static_cast<long>(options.seed)));
  Line(mission, "time_of_day=" + Number(random.Between(0, 23)));
  // Sections are numbered by position, while type_id may repeat because of the copies made above.
  for (std::size_t i = 0; i < described.size(); ++i) {
    Line(mission, "[unit_type." + Number(static_cast<long>(i)) + "]");
    Line(mission, "type_id=" + Number(described[i]));
    Line(mission, "allegiance=" + Number(random.Between(-1, 4)));
    Line(mission, "name=" + TypeName(random, pool, described[i]));
    ++summary.types;
  }
  // One unit in ten is of an undescribed type, and each undescribed type has
  // a unit of its own somewhere when there are units enough.
  std::vector<std::size_t> unitTypes(static_cast<std::size_t>(options.units));
  // Each entry is an index: below described.size() it points into described, otherwise into
  // undescribed after subtracting described.size(). With 1500 described types, 1503 means
  // undescribed[3]. When described is empty, every unit takes an undescribed type.
  for (std::size_t& type : unitTypes) {
    bool own = described.empty() || random.Percent(10);
    type = static_cast<std::size_t>(random.Between(
        0, static_cast<long>(own ? undescribed.size() : described.size()) - 1));
    if (own) type += described.size();
  }
  // With 8000 units and 150 undescribed types, 8000 >= 300, so 150 random slots are overwritten,
  // one per type. Two types can land on the same slot, so a type may still go unused, which is why
  // used is tracked below.
  if (unitTypes.size() >= undescribed.size() * 2)
    for (std::size_t u = 0; u < undescribed.size(); ++u)
      unitTypes[static_cast<std::size_t>(random.Between(
          0, static_cast<long>(unitTypes.size()) - 1))] = described.size() + u;

  std::vector<bool> used(undescribed.size(), false);
  for (std::size_t i = 0; i < unitTypes.size(); ++i) {
    std::size_t type = unitTypes[i];
    if (type >= described.size()) used[type - described.size()] = true;
    Line(mission, "[unit." + Number(static_cast<long>(i)) + "]");
    Line(mission,
         "type_id=" + Number(type < described.size()
                                 ? described[type]
                                 : undescribed[type - described.size()]));
    Line(mission, "allegiance=" + Number(random.Between(-1, 4)));
    // Positions span -50000.00 to 50000.00 on each axis.
    Line(mission, "position=" + Point(random, 5000000));
    Line(mission, "heading=" + Number(random.Between(0, 359)));
    ++summary.units;
  }
  for (bool u : used)
    if (u) ++summary.undescribed;
  if (!writer.Write(options.dir / "multiplayer.mis", mission)) return false;

  // Every undescribed id, whether or not a unit happened to use it, and some
  // described ones, which the table never needs to look up.
  std::string entries;
  // The same entries are written under both [CFS] and [CFS2] whatever the edition. Undescribed ids
  // always appear, and 20 in 100 described ids are listed as well.
  for (long id : undescribed)
    Line(entries, Number(id) + "=" + TypeName(random, pool, id));
  for (long id : described)
    if (random.Percent(20))
      Line(entries, Number(id) + "=" + TypeName(random, pool, id));
  std::string idList;
  Line(idList, "[CFS]");
  idList += entries;
  Line(idList, "[CFS2]");
  idList += entries;
  fs::path work = options.dir / "tolvex";
  // The tolvex work folder is made only here, at the end, and idlist.txt is skipped if making it
  // fails.
  return writer.MakeFolder(work) && writer.Write(work / "idlist.txt", idList);
}

// The whole text must be a number that fits `value`.
template <typename T>
bool ParseNumber(const char* text, T& value) {
  // from_chars refuses leading whitespace and a plus sign, and it reports values that do not fit T
  // as out of range. Requiring stop == end refuses text like "12x" and the empty string.
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end;
}

// Anything starting with "--" is taken as an option that needs a value, so an unknown name fails
// through a null target. Any other argument is DIR, and a second one fails. It returns false for
// help, a missing value, a bad value, or no DIR.
bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return false;
    if (arg.rfind("--", 0) != 0) {
      if (!options.dir.empty()) return false;
      options.dir = arg;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    long number = 0;
    bool ok = true;
    if (arg == "--scale") {
      char* end = nullptr;
      // The whole value must be consumed, and the scale must be above 0 and at most 1000.
      options.scale = std::strtod(value, &end);
      ok = end != value && *end == '\0' && options.scale > 0 &&
           options.scale <= 1000;
    } else if (arg == "--seed") {
      ok = ParseNumber(value, options.seed);
    } else if (arg == "--edition") {
      ok = ParseNumber(value, number) && (number == 1 || number == 2);
      options.edition = static_cast<int>(number);
    } else {
      long* target = arg == "--objects"             ? &options.objects
                     : arg == "--ships"             ? &options.ships
                     : arg == "--profiles-per-ship" ? &options.profilesPerShip
                     : arg == "--units"             ? &options.units
                     : arg == "--types"             ? &options.types
                                                    : nullptr;
      // Zero is accepted for every count; negative counts are refused.
      ok = target != nullptr && ParseNumber(value, *target) && *target >= 0;
    }
    if (!ok) {
      // i has already moved to the value, so argv[i - 1] is the option's name.
      std::fprintf(stderr, "tolvex-gen-install: bad option %s %s\n",
                   argv[i - 1], value);
      return false;
    }
  }
  return !options.dir.empty();
}

// A count asked for stays at least one however small the scale.
long Scaled(long count, double scale) {
  if (count == 0) return 0;
  return std::max(1L,
                  static_cast<long>(static_cast<double>(count) * scale + 0.5));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // profilesPerShip is left unscaled, so each ship keeps the same number of profiles at any scale.
  options.objects = Scaled(options.objects, options.scale);
  options.ships = Scaled(options.ships, options.scale);
  options.units = Scaled(options.units, options.scale);
  options.types = Scaled(options.types, options.scale);

  // Leftovers of an earlier install would make the result depend on history.
  std::error_code error;
  // A missing folder or an empty one passes; anything in it ends the run before any write.
  if (fs::exists(options.dir, error) && !fs::is_empty(options.dir, error)) {
    std::fprintf(stderr, "tolvex-gen-install: %s is not empty\n",
                 options.dir.string().c_str());
    return 1;
  }

  Random random(options.seed);
  Writer writer;
  Summary summary;
  NamePool pool;
  // The order of these steps fixes the order of the random draws: objects, then ships, then
  // mission and id list. The executable is an empty file named for the edition, and edition 1 gets
  // no ships folder. The first failure stops the run and leaves what was already written.
  if (!writer.MakeFolder(options.dir) ||
      !writer.Write(
          options.dir / (options.edition == 1 ? "combatfs.exe" : "cfs2.exe"),
          "") ||
      !WriteObjects(random, writer, options, pool, summary) ||
      (options.edition == 2 &&
       !WriteShips(random, writer, options, pool, summary)) ||
      !WriteMissionAndIdList(random, writer, options, pool, summary))
    return 1;

  // Sizes are reported in MB of 1048576 bytes, and the file count includes the empty executable.
  std::printf(
      "%s: edition %d, seed %lu: %ld object profiles (%ld with guns), %ld "
      "ships with %ld profiles (%ld with guns), %ld unit types, %ld units "
      "(%ld undescribed types); %ld files, %.1f MB\n",
      options.dir.string().c_str(), options.edition,
      static_cast<unsigned long>(options.seed), summary.objects,
      summary.objectsWithGuns, summary.ships, summary.shipProfiles,
      summary.shipProfilesWithGuns, summary.types, summary.units,
      summary.undescribed, writer.files(),
      static_cast<double>(writer.bytes()) / (1024.0 * 1024.0));
  return 0;
}
