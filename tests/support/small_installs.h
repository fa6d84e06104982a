// The small installs most suites start from (the edition is the fixture's),
// written through anything with Write(relative, text): a TestGame or an
// InstallFixture.
#pragma once

#include <string>

#include "support/install_fixture.h"

namespace testing_support {

// The bunker and the ship kagero, both gun-carrying and on the Axis side in
// the mission; what else the install holds is chosen here.
struct KageroInstall {
  enum class Pillbox {
    kNone,             // no pillbox
    kNotInMission,     // a gun-carrying pillbox the mission does not list
    kAlliedInMission,  // one the mission puts on the Allied side
  };
  Pillbox pillbox = Pillbox::kAlliedInMission;
  bool tree = true;  // a tree that carries no guns
};

template <class Game>
void WriteKageroInstall(Game& game, KageroInstall parts = {}) {
  game.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  if (parts.pillbox != KageroInstall::Pillbox::kNone)
    game.Write("objects_dp/pillbox.dp", InstallFixture::Profile(true));
  if (parts.tree)
    game.Write("objects_dp/tree.dp", InstallFixture::Profile(false));
  game.Write("ships/kagero/ship.cfg", InstallFixture::ShipConfig({"kagero"}));
  game.Write("ships/kagero/kagero.dp", InstallFixture::Profile(true));
  std::string mission =
      "[unit_type.0]\ntype_id=1\nname=Bunker\nallegiance=2\n"
      "[unit_type.1]\ntype_id=2\nname=Kagero\nallegiance=2\n";
  if (parts.pillbox == KageroInstall::Pillbox::kAlliedInMission)
    mission += "[unit_type.2]\ntype_id=3\nname=Pillbox\nallegiance=1\n";
  game.Write("multiplayer.mis", mission);
}

// Two gun-carrying objects, the bunker and the flak; the mission puts the
// bunker on the Axis side and does not list the flak.
template <class Game>
void WriteBunkerFlakInstall(Game& game) {
  game.Write("objects_dp/bunker.dp", InstallFixture::Profile(true));
  game.Write("objects_dp/flak.dp", InstallFixture::Profile(true));
  game.Write("multiplayer.mis",
             "[unit_type.0]\ntype_id=1\nname=Bunker\nallegiance=2\n");
}

}  // namespace testing_support
