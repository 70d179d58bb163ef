// The unit life cycle on hand-made maps: creation and its record, removal
// with passengers lost at sea, the unit-info serial, upgrades, location
// texts, paradrops, and what a conquest does to advances, partisans and
// buildings.
#include <gtest/gtest.h>

#include "events.h"
#include "government.h"
#include "improvement.h"
#include "rand.h"
#include "units_fixture.h"
#include "unitturn.h"

namespace {

// Adds nothing to the common setup, but gives the life cycle tests a suite name of their own and a
// base for the fixtures below, which add boats at sea, a conquest, partisans or terrain work.
class UnitLifeTest : public UnitsTest {};

TEST_F(UnitLifeTest, CreationFillsTheRecordFromTheRequest)
{
  // A request of -1 means the type's full value, for moves and hit points alike. Any given number
  // of moves marks the unit as moved, even 0, and for a spy it sets foul as well: 3 of the agent's
  // 6 thirds give moved 1 and foul 1.
  const struct {
    const char *name;
    int type;
    int moves;
    int hp;
    int moves_left;
    int moved;
    int foul;
    int expected_hp;
  } cases[] = {
    {"full moves", UW_RIDER, -1, -1, 6, 0, 0, 10},
    {"no moves counts as moved", UW_RIDER, 0, -1, 0, 1, 0, 10},
    {"given moves and hit points", UW_RIDER, 2, 4, 2, 1, 0, 4},
    {"a spy with given moves is foul", UW_AGENT, 3, -1, 3, 1, 1, 10},
    {"a spy with full moves is not", UW_AGENT, -1, -1, 6, 0, 0, 10},
  };
  for (const auto &c : cases) {
    world_renew();
    // The type's fuel is set to a known value so that the check below shows it being copied into
    // the new unit.
    unit_types[c.type].fuel = 2;
    city *home = make_city(0, 3, 3);
    unit *first = spawn(0, UW_FOOT, 3, 3);
    // Column 13 on a map ten columns wide is 13 - 10 = 3, the square where the home city and the
    // first footman already are.
    unit *punit = unit_spawn_full(&game.players[0], 13, 3, c.type, true, home->id, c.moves, c.hp);
    EXPECT_EQ(punit->x, 3) << "x wraps once";
    EXPECT_EQ(punit->moves_left, c.moves_left) << c.name;
    EXPECT_EQ(punit->moved, c.moved) << c.name;
    EXPECT_EQ(punit->foul, c.foul) << c.name;
    EXPECT_EQ(punit->hp, c.expected_hp) << c.name;
    EXPECT_EQ(punit->veteran, 1);
    EXPECT_EQ(punit->fuel, 2);
    EXPECT_EQ(punit->bribe_cost, -1);
    EXPECT_EQ(punit->transported_by, -1);
    EXPECT_EQ(punit->activity, ACTIVITY_IDLE);
    EXPECT_EQ(unit_lookup_id(punit->id), punit);
    // The new unit is put at the head of the owner's list, the square's list and the home city's
    // list. The older footman on the square therefore moves to index 1.
    EXPECT_EQ(unit_list_item_at(&game.players[0].units, 0), punit);
    EXPECT_EQ(unit_list_item_at(&map_tile_at(3, 3)->units, 0), punit);
    EXPECT_EQ(unit_list_item_at(&map_tile_at(3, 3)->units, 1), first);
    EXPECT_EQ(unit_list_item_at(&home->supported_units, 0), punit);
  }
}

TEST_F(UnitLifeTest, CreationIsSentToWhoeverSeesTheSquare)
{
  game.players[1].ai.is_barbarian = 1;
  spawn(2, UW_FOOT, 5, 4);
  // Player 2's own footman was announced as well, and that packet is dropped before the raider
  // appears.
  take(2);
  unit *raider = spawn(1, UW_FOOT, 6, 4);
  EXPECT_EQ(raider->fuel, 5) << "barbarians get five turns of fuel";
  EXPECT_TRUE(sent_unit(1, raider));
  EXPECT_TRUE(sent_unit(2, raider));
  EXPECT_FALSE(sent_unit(0, raider));
  // The raider's sight is added at its creation: from (6, 4) it reaches column 7.
  EXPECT_EQ(tile_seen_count(7, 4, 1), 1);
}

TEST_F(UnitLifeTest, CreationOffTheMapIsLoggedAndClippedIntoIt)
{
  // The rows run from 0 to 7, so -3 and 8 lie just outside or beyond either edge. Creation does
  // not fail there: it logs the bad square and uses the nearest row, 0 or 7.
  for (int y : {-3, 8}) {
    captured.clear();
    unit *punit = spawn(0, UW_FOOT, 4, y);
    EXPECT_EQ(captured, std::vector<std::string>{"1: Whoa!  Creating Footman at illegal loc (4, " +
                                                 std::to_string(y) + ")"});
    EXPECT_EQ(punit->y, y < 0 ? 0 : 7);
    EXPECT_EQ(unit_list_item_at(&map_tile_at(4, punit->y)->units, 0), punit);
  }
}

TEST_F(UnitLifeTest, RemovalTellsEveryPlayerAndRefreshesTheCitiesConcerned)
{
  city *home = make_city(0, 2, 2, 1, "Home");
  city *host = make_city(0, 6, 4, 1, "Host");
  unit *punit = unit_spawn(&game.players[0], 6, 4, UW_FOOT, false, home->id, -1);
  // The id is copied now because the unit is gone after the wipe, and both the lookup and the
  // packet texts need it.
  int id = punit->id;
  take(0);
  take(1);
  take(2);
  unit_wipe(punit);
  EXPECT_EQ(unit_lookup_id(id), nullptr);
  EXPECT_EQ(unit_list_count(&home->supported_units), 0);
  EXPECT_EQ(unit_list_count(&map_tile_at(6, 4)->units), 0);
  // Neither city was given sight of its own here, so a count of 0 shows that the footman's sight
  // was taken back with it.
  EXPECT_EQ(tile_seen_count(7, 4, 0), 0);
  held_output::sent_log own = take(0);
  EXPECT_EQ(own.count("remove unit " + std::to_string(id)), 1);
  EXPECT_EQ(own.count("city " + std::to_string(home->id) + " size 1"), 1);
  EXPECT_EQ(own.count("city " + std::to_string(host->id) + " size 1"), 1);
  for (int other : {1, 2}) {
    // The other two players see none of this, yet they are told that the unit is gone. They get
    // that one packet and nothing about the cities.
    EXPECT_EQ(take(other).order, std::vector<std::string>{"remove unit " + std::to_string(id)});
  }
}

class StrandingTest : public UnitLifeTest {
public:
  unit *sinking = nullptr;
  std::vector<unit *> aboard;  // list order on the square
  unit *ally_foot = nullptr;

  // A barge with four footmen and another with two (two places free) on
  // one ocean square, and an ally's footman on its own barge there.
  void stranding_make()
  {
    // The ocean and the alliance come first, since the barges need water and the two players are
    // to share a square. New units go to the head of the list, so the finished order is the
    // sinking barge, six footmen, the other barge, then the ally's footman and barge: ten units.
    ocean_at(5, 4);
    diplstate_both(0, 2, DS_ALLIANCE);
    spawn(2, UW_BARGE, 5, 4);
    ally_foot = spawn(2, UW_FOOT, 5, 4);
    spawn(0, UW_BARGE, 5, 4);
    for (int i = 0; i < 6; i++) {
      spawn(0, UW_FOOT, 5, 4);
    }
    sinking = spawn(0, UW_BARGE, 5, 4);
    // Reading the square's list instead of keeping the spawned pointers gives the order in which
    // the passengers are met, so aboard[0] is the footman created last.
    for (unit *punit : genlist_items<unit>(&map_tile_at(5, 4)->units)) {
      if (is_ground_unit(punit) && punit->owner == 0) {
        aboard.push_back(punit);
      }
    }
    kept_notices.clear();
  }
};

TEST_F(StrandingTest, ABoatLostAtSeaTakesOnlyThePassengersTheOthersCannotHold)
{
  stranding_make();
  // These three units will be destroyed, so their ids are taken while the pointers are still good.
  // The survivors from aboard[2] on can be read through their pointers later.
  int lost_first = aboard[0]->id;
  int lost_second = aboard[1]->id;
  int sunk = sinking->id;
  // Six footmen need places and the remaining barge of the same owner holds four, so 6 - 4 = 2 are
  // lost, the first two in the list. The ally's barge is not counted as room for them.
  unit_wipe(sinking);
  for (int id : {lost_first, lost_second, sunk}) {
    EXPECT_EQ(unit_lookup_id(id), nullptr);
  }
  for (size_t i = 2; i < aboard.size(); i++) {
    EXPECT_EQ(unit_lookup_id(aboard[i]->id), aboard[i]);
  }
  EXPECT_EQ(unit_lookup_id(ally_foot->id), ally_foot);
  EXPECT_EQ(notices_to(0), std::vector<std::string>(2, "Game: You lost a Footman when Barge lost."));
  EXPECT_EQ(event_of("Game: You lost a Footman when Barge lost."), E_UNIT_LOST);
  EXPECT_TRUE(notices_to(2).empty());
}

TEST_F(StrandingTest, AWalkOfTheSquareGoesOnPastEveryRemovedUnit)
{
  stranding_make();
  genlist_cursor cursor;
  // The walk starts at the head of the list, which is the sinking barge, so the removal happens on
  // the very first round with the whole list still ahead.
  genlist_cursor_at(&cursor, &map_tile_at(5, 4)->units, 0);
  std::vector<int> walked;
  while (unit *punit = static_cast<unit *>(genlist_cursor_next(&cursor))) {
    walked.push_back(punit->id);
    if (punit == sinking) {
      // The cursor now points at the first passenger, which goes down too.
      unit_wipe_in_loop(punit, &cursor);
    }
  }
  EXPECT_EQ(walked.size(), 1u + 4 + 1 + 2);  // boat, four left, other boat, ally's two
  // Ten units less the barge and two footmen leave seven. The walk counts eight, because it had
  // already met the barge before it was wiped.
  EXPECT_EQ(unit_list_count(&map_tile_at(5, 4)->units), 7);
}

TEST_F(StrandingTest, WithoutTheStrandFlagOnlyTheBoatGoes)
{
  stranding_make();
  // The null cursor says that no walk is under way, and the false flag turns off the search for
  // stranded passengers. Ten units less one leave nine, though the other barge has just four
  // places for six footmen.
  wipe_unit_safe(sinking, nullptr, false);
  EXPECT_EQ(unit_list_count(&map_tile_at(5, 4)->units), 9);
  EXPECT_TRUE(notices_to(0).empty());
}

TEST_F(UnitLifeTest, TheInfoSerialWrapsToOneNeverZero)
{
  unit *punit = spawn(0, UW_FOOT, 3, 3);
  unit_info_packet packet;
  // The last argument asks for a new serial. With false the packet reports the current one, which
  // gives the loop below its starting point without using up a number.
  unit_info_pack(punit, &packet, false, false, 0, 0, false);
  // The serial has 16 bits, so 65536 rounds are enough to reach 0xffff from any start. The bound
  // keeps the test from running for ever if the value is never reached.
  for (int i = 0; i <= 0xffff && packet.serial_num != 0xffff; i++) {
    unit_info_pack(punit, &packet, false, false, 0, 0, true);
  }
  ASSERT_EQ(packet.serial_num, 0xffff);
  unit_info_pack(punit, &packet, true, true, 2, 77, true);
  // After 0xffff the next number would be 0, which is left out. The same packet also shows the
  // arguments arriving in their order: carried, selected, use 2 and city 77.
  EXPECT_EQ(packet.serial_num, 1);
  EXPECT_EQ(packet.carried, 1);
  EXPECT_EQ(packet.select_it, 1);
  EXPECT_EQ(packet.packet_use, 2);
  EXPECT_EQ(packet.info_city_id, 77);
  unit_info_pack(punit, &packet, false, false, 0, 0, false);
  EXPECT_EQ(packet.serial_num, 1) << "no new serial: the current one";
}

TEST_F(UnitLifeTest, AnUpgradeKeepsDamageAndWidensTheSight)
{
  // A unit at full strength gets the new type's full strength, 10 becoming 20. A damaged one keeps
  // its points as they are: 6 stays 6 and is not scaled up to 12.
  for (int hp : {10, 6}) {
    world_renew();
    unit *punit = spawn(0, UW_FOOT, 4, 4);
    punit->hp = hp;
    punit->veteran = 1;
    take(0);
    unit_upgrade_apply(punit, UW_GUARD);
    EXPECT_EQ(punit->type, UW_GUARD);
    EXPECT_EQ(punit->hp, hp == 10 ? 20 : 6);
    EXPECT_EQ(punit->veteran, 1);
    EXPECT_EQ(tile_seen_count(6, 4, 0), 1);
    // The footman already saw (5, 4) and the guard sees it too. A count of 1 and not 2 shows that
    // the old sight was removed when the wider one was added.
    EXPECT_EQ(tile_seen_count(5, 4, 0), 1);
    EXPECT_TRUE(sent_unit(0, punit));
  }
}

TEST_F(UnitLifeTest, AnUpgradeThatWouldStrandPassengersIsRefused)
{
  const struct {
    const char *name;
    int footmen;
    bool at_sea;
    bool strands;
  } cases[] = {
    {"four aboard a raft's one place", 4, true, true},
    {"one aboard", 1, true, false},
    {"in port", 4, false, false},
  };
  for (const auto &c : cases) {
    world_renew();
    if (c.at_sea) {
      ocean_at(5, 4);
    } else {
      make_city(0, 5, 4, 1, "Port");
    }
    unit *barge = spawn(0, UW_BARGE, 5, 4);
    for (int i = 0; i < c.footmen; i++) {
      spawn(0, UW_FOOT, 5, 4);
    }
    // A raft has one place, so four footmen at sea would lose theirs and one would not. In port
    // the same four stand on land in the city and need no boat at all.
    EXPECT_EQ(upgrade_would_strand(barge, UW_RAFT), c.strands) << c.name;
    // Changing to the same type keeps the four places, so it strands nobody in any of the cases.
    EXPECT_FALSE(upgrade_would_strand(barge, UW_BARGE)) << c.name;
  }
}

TEST_F(UnitLifeTest, TheLocationTextNamesTheNearestKnownCity)
{
  make_city(1, 3, 3, 1, "Oldtown");
  for (int i = 0; i < map.xsize * map.ysize; i++) {
    // This clears the square for all players at once. Player 0 gets the block back below and
    // player 2 does not, so the last check finds no known city and an empty text.
    map.tiles[i].known = 0;  // only the block below
  }
  for (int x = 2; x <= 8; x++) {
    for (int y = 2; y <= 5; y++) {
      tile_mark_known(x, y, &game.players[0]);
    }
  }
  player *viewer = &game.players[0];
  // The last argument is put in front of the text, as a blank or a comma. The words depend on
  // distance: the city's own square gives at or in, (4, 4) next to it gives outside, and (6, 3),
  // three columns away, gives near.
  EXPECT_STREQ(unit_location_at_text(viewer, 3, 3, " "), " at Oldtown");
  EXPECT_STREQ(unit_location_in_text(viewer, 3, 3, ", "), ", in Oldtown");
  EXPECT_STREQ(unit_location_in_text(viewer, 4, 4, " "), " outside Oldtown");
  EXPECT_STREQ(unit_location_in_text(viewer, 6, 3, " "), " near Oldtown");
  EXPECT_STREQ(unit_location_in_text(&game.players[2], 6, 3, " "), "") << "not known to it";
}

TEST_F(UnitLifeTest, AParadropIsCheckedBeforeTheUnitFlies)
{
  enum setup { READY, NOT_A_JUMPER, NO_AIRBASE, UNKNOWN, OCEAN, ENEMY };
  const struct {
    const char *name;
    setup what;
    int x;
    int y;
    const char *notice;
  } cases[] = {
    {"a plain unit", NOT_A_JUMPER, 5, 4, "Game: This unit type can not be paradropped."},
    {"away from a city or airbase", NO_AIRBASE, 5, 4, nullptr},
    {"west of the map", READY, -4, 4, "Game: The destination location is not known."},
    {"south of the map", READY, 3, 9, "Game: The destination location is not known."},
    {"an unknown square", UNKNOWN, 5, 4, "Game: The destination location is not known."},
    {"the ocean", OCEAN, 5, 4, "Game: Cannot paradrop into ocean."},
    {"too far", READY, 7, 4,
     "Game: The distance to the target (4) is greater than the unit's range (3)."},
    {"onto an enemy", ENEMY, 5, 4,
     "Game: Cannot paradrop because there are enemy units on the destination location."},
    {"a good drop", READY, 5, 4, nullptr},
  };
  for (const auto &c : cases) {
    world_renew();
    make_city(0, 3, 4, 1, "Base");
    unit *punit = spawn(0, c.what == NOT_A_JUMPER ? UW_FOOT : UW_JUMPER, 3, 4);
    if (c.what == NO_AIRBASE) {
      // The jumper at (3, 6) replaces the one in the base as the unit under test. It stands
      // outside the city, and that alone is refused without a notice.
      punit = spawn(0, UW_JUMPER, 3, 6);
    }
    for (int x = 0; x < 10; x++) {
      // The whole row is made known first, so that the ocean, distance and enemy cases get past
      // the check for unknown squares and fail for their own reason.
      tile_mark_known(x, 4, &game.players[0]);
    }
    if (c.what == UNKNOWN) {
      tile_unmark_known(5, 4, &game.players[0]);
    } else if (c.what == OCEAN) {
      ocean_at(5, 4);
    } else if (c.what == ENEMY) {
      spawn(1, UW_FOOT, 5, 4);
    }
    kept_notices.clear();
    int result = unit_paradrop_move(punit, c.x, c.y);
    // A missing notice does not mean success: the jumper away from a base is refused silently. A
    // drop is expected when the case is READY and has no notice.
    bool dropped = c.what == READY && c.notice == nullptr;
    EXPECT_EQ(result, dropped ? 1 : 0) << c.name;
    EXPECT_EQ(punit->paradropped, dropped ? 1 : 0) << c.name;
    std::vector<std::string> expected;
    if (c.notice) {
      expected.push_back(c.notice);
    }
    EXPECT_EQ(notices_to(0), expected) << c.name;
    if (dropped) {
      EXPECT_EQ(punit->x, 5);
      EXPECT_EQ(punit->moves_left, 2);
    }
  }
}

class ConquestTest : public UnitLifeTest {
public:
  player *conqueror = &game.players[0];
  player *victim = &game.players[1];
};

TEST_F(ConquestTest, TheConquerorTakesOneAdvanceTheVictimKnows)
{
  know(1, T_RAIL);
  know(1, T_FORT);
  // The bit for player 0 gives player 2 an embassy with the conqueror, and through it the news of
  // the stolen advance.
  game.players[2].embassy = 1u << 0;
  rand_seed(5);
  rand_state_record before = rand_get_state();
  // Two advances can be taken, so the choice is a draw from two. It is read ahead and the state
  // put back, so that get_a_tech makes the same draw; 0 stands for the railway and 1 for the fort.
  int pick = static_cast<int>(rand_next(2));
  rand_set_state(before);
  int taken = pick == 0 ? T_RAIL : T_FORT;
  const std::string name = advances[taken].name;
  get_a_tech(conqueror, victim);
  EXPECT_EQ(tech_state_of(conqueror, taken), TECH_KNOWN);
  // A conquest yields a single advance, so the one that was not drawn must stay unknown.
  EXPECT_NE(tech_state_of(conqueror, pick == 0 ? T_FORT : T_RAIL), TECH_KNOWN);
  EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: You acquired " + name + " from Bo."});
  EXPECT_EQ(notices_to(1), std::vector<std::string>{"Game: Ann discovered " + name +
                                                    " in the city."});
  EXPECT_EQ(notices_to(2), std::vector<std::string>{"Game: The Ardani have stolen " + name +
                                                    " from the Belori."});
}

TEST_F(ConquestTest, WithNothingNewTheConquerorMayTakeAFutureAdvance)
{
  // The victim knows no advance that the conqueror lacks but is two future advances ahead, 2
  // against 0. The conqueror gains one level, not both, and its research points go from 4 to 5.
  victim->futuretech = 2;
  conqueror->research.researchpoints = 4;
  game.players[2].embassy = 1u << 0;
  get_a_tech(conqueror, victim);
  EXPECT_EQ(conqueror->futuretech, 1);
  EXPECT_EQ(conqueror->research.researchpoints, 5);
  EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: You acquire Future Tech 1 from Bo."});
  EXPECT_EQ(notices_to(1),
            std::vector<std::string>{"Game: Ann discovered Future Tech. 1 in the city."});
  EXPECT_EQ(notices_to(2), std::vector<std::string>{
                               "Game: The Ardani discovered Future Tech 1 from the Belori (conq)"});
  kept_notices.clear();
  // With both at level 2 there is nothing to take: no level, no research point and no notice to
  // anybody.
  conqueror->futuretech = 2;
  get_a_tech(conqueror, victim);
  EXPECT_EQ(conqueror->futuretech, 2);
  EXPECT_EQ(conqueror->research.researchpoints, 5);
  EXPECT_TRUE(kept_notices.empty());
}

class PartisanTest : public ConquestTest {
public:
  city *town = nullptr;

  // The victim's own city of size 6 under a government that inspires
  // partisans, with the partisans' advance and requirements known.
  void partisans_ready(int x = 4, int y = 4)
  {
    test_governments[G_MONARCHY].flags |= 1 << G_INSPIRES_PARTISANS;
    // Three conditions are met here: the partisans' advance has a holder in the world, the victim
    // knows the listed requirement, and its government carries the flag. A_LAST ends the list of
    // requirements, so one advance is enough.
    game.partisan_unit_tech = T_GUNPOWDER;
    game.tech_holder_counts[T_GUNPOWDER] = 1;
    game.partisan_req[0] = T_GUNPOWDER;
    game.partisan_req[1] = A_LAST;
    know(1, T_GUNPOWDER);
    town = make_city(1, x, y, 6, "Stand");
  }

  static int partisans_at(int x, int y)
  {
    int n = 0;
    for (unit *punit : genlist_items<unit>(&map_tile_at(x, y)->units)) {
      n += punit->type == UW_IRREGULAR;
    }
    return n;
  }

  int partisans_total()
  {
    // This counts all units of the victim, not just irregulars. It equals the number of partisans
    // as long as a test gives player 1 no other units.
    return unit_list_count(&game.players[1].units);
  }
};

TEST_F(PartisanTest, PartisansRiseOnFreeLandAroundTheCity)
{
  for (uint32_t seed = 1; seed <= 8; seed++) {
    world_renew();
    partisans_ready();
    // One neighbour becomes ocean and another is held by an enemy. With the city's own square
    // these are the places where no partisan may appear, whatever the seed.
    ocean_at(3, 3);
    spawn(0, UW_FOOT, 5, 5);
    rand_seed(seed);
    partisans_create(town);
    int n = partisans_total();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4);  // 1 + 0..3 for size 6
    EXPECT_EQ(partisans_at(4, 4), 0);
    EXPECT_EQ(partisans_at(3, 3), 0);
    EXPECT_EQ(partisans_at(5, 5), 0);
    for (unit *punit : genlist_items<unit>(&game.players[1].units)) {
      // Partisans stay in the block of five by five squares around the city, with one to a square.
      // They belong to no home city and are not veterans.
      EXPECT_LE(map_step_dist(4, 4, punit->x, punit->y), 2);
      EXPECT_EQ(unit_list_count(&map_tile_at(punit->x, punit->y)->units), 1);
      EXPECT_EQ(punit->homecity, 0);
      EXPECT_EQ(punit->veteran, 0);
    }
  }
}

TEST_F(PartisanTest, PartisansNeedTheirAdvancesGovernmentAndFounder)
{
  enum missing { GOVERNMENT, REQUIREMENT, FOUNDER, ADVANCE_UNKNOWN };
  // Each round sets everything up again and then takes away a single condition, so a count of 0
  // can be put down to that one. In the last round the victim still knows the advance, but the
  // count of its holders is 0.
  for (missing what : {GOVERNMENT, REQUIREMENT, FOUNDER, ADVANCE_UNKNOWN}) {
    world_renew();
    partisans_ready();
    if (what == GOVERNMENT) {
      test_governments[G_MONARCHY].flags = 0;
    } else if (what == REQUIREMENT) {
      game.partisan_req[0] = T_RAIL;
    } else if (what == FOUNDER) {
      // The city still belongs to player 1 but was founded by player 2, and partisans do not rise
      // for a city their side did not found.
      town->original = 2;
    } else {
      game.tech_holder_counts[T_GUNPOWDER] = 0;
    }
    partisans_create(town);
    EXPECT_EQ(partisans_total(), 0) << what;
  }
}

TEST_F(PartisanTest, AtTheMapsEdgeNoTwoPartisansShareASquare)
{
  partisans_ready(4, 0);
  // Asking for 25 is more than the ground can take, so the placing has to end when the free
  // squares run out. A clipped square that was already used must not be used again.
  partisans_place(town, 25);
  // Rows -2 and -1 clip onto row 0: fourteen free squares in five columns
  // of rows 0 to 2, less the city.
  EXPECT_EQ(partisans_total(), 14);
  for (unit *punit : genlist_items<unit>(&game.players[1].units)) {
    EXPECT_EQ(unit_list_count(&map_tile_at(punit->x, punit->y)->units), 1);
  }
}

TEST_F(ConquestTest, RazingTakesThePalaceAndBuildingsAtTheRazeChance)
{
  // Chances of 0 and 100 leave nothing to luck, so no seed is needed. Land barbarians at 70 must
  // also succeed each time, which takes a bonus of at least 30. Sea barbarians at 0 get no such
  // bonus, or some buildings could fall.
  const struct {
    const char *name;
    int razechance;
    int barbarian;
    bool buildings_go;
  } cases[] = {
    {"no chance", 0, 0, false},
    {"certain", 100, 0, true},
    {"land barbarians raze more", 70, 1, true},
    {"sea barbarians do not", 0, 2, false},
  };
  for (const auto &c : cases) {
    world_renew();
    game.razechance = c.razechance;
    game.players[1].ai.is_barbarian = c.barbarian;
    city *pcity = make_city(1, 4, 4, 3, "Loot");
    pcity->improvements[B_CAPITAL] = 1;
    pcity->improvements[B_TEMPLE] = 1;
    pcity->improvements[B_GRANARY] = 1;
    pcity->improvements[B_WONDER_SPACE] = 1;
    pcity->shield_stock = 25;
    city_raze_buildings(pcity);
    // The palace goes in all four cases, even at a chance of 0, and the wonder stays in all four,
    // even at 100. The shield stock is emptied whatever happens to the buildings.
    EXPECT_EQ(pcity->improvements[B_CAPITAL], 0) << c.name;
    EXPECT_EQ(pcity->improvements[B_WONDER_SPACE], 1) << c.name;
    EXPECT_EQ(pcity->improvements[B_TEMPLE], c.buildings_go ? 0 : 1) << c.name;
    EXPECT_EQ(pcity->improvements[B_GRANARY], c.buildings_go ? 0 : 1) << c.name;
    EXPECT_EQ(pcity->shield_stock, 0) << c.name;
  }
}

}  // namespace

// Terrain work at the turn's end: each worker with moves adds its whole
// moves to its count, and the work is done when the counts of the square's
// workers reach the terrain's time (three moves for the quick works).
class TerrainWorkTest : public UnitLifeTest {
protected:
  void SetUp() override
  {
    // The base setup comes first because it builds the world, and the work rules are then written
    // over its terrain table.
    UnitLifeTest::SetUp();
    work_rules_set();
  }

  // Kept apart from SetUp so that a test can call it again: after world_renew the terrain times
  // have to be set once more.
  static void work_rules_set()
  {
    tile_type &grass = tile_types[T_GRASSLAND];
    grass.irrigation_time = 5;
    grass.road_time = 2;
    grass.mining_time = 10;
    tile_types[T_FOREST].irrigation_result = T_NO_RESULT;
  }
};

TEST_F(TerrainWorkTest, WorkIsDoneWhenTheWorkersMovesReachTheTerrainsTime)
{
  // A footman adds one move a turn and a rider two. Irrigation needs 5: two footmen reach 2, 4, 6,
  // and so does a lone rider, done on turn 3. The mine needs 10, which is five turns of a rider.
  // Fallout needs 3, so rider and footman together finish in one turn.
  struct work_case {
    const char *what;
    int activity;
    std::vector<int> workers;  // unit types, each with full moves
    int special_before;
    int turns;                 // turn ends until the work is done
    int terrain_after;
    int special_after;
  } cases[] = {
    {"two diggers share the irrigation", ACTIVITY_IRRIGATE, {UW_FOOT, UW_FOOT}, 0, 3,
     T_GRASSLAND, S_IRRIGATION},
    {"a faster digger alone", ACTIVITY_IRRIGATE, {UW_RIDER}, 0, 3, T_GRASSLAND, S_IRRIGATION},
    {"irrigation on irrigation is farmland", ACTIVITY_IRRIGATE, {UW_RIDER}, S_IRRIGATION, 3,
     T_GRASSLAND, S_IRRIGATION | S_FARMLAND},
    {"a road in its two moves", ACTIVITY_ROAD, {UW_FOOT}, 0, 2, T_GRASSLAND, S_ROAD},
    {"a railroad in three", ACTIVITY_RAILROAD, {UW_FOOT}, S_ROAD, 3, T_GRASSLAND,
     S_ROAD | S_RAILROAD},
    {"cleaning up pollution", ACTIVITY_POLLUTION, {UW_FOOT}, S_POLLUTION | S_ROAD, 3,
     T_GRASSLAND, S_ROAD},
    {"fallout", ACTIVITY_FALLOUT, {UW_RIDER, UW_FOOT}, S_FALLOUT, 1, T_GRASSLAND, 0},
    {"a fortress", ACTIVITY_FORTRESS, {UW_FOOT}, 0, 3, T_GRASSLAND, S_FORTRESS},
    {"a mine on grass grows a forest", ACTIVITY_MINE, {UW_RIDER}, S_IRRIGATION, 5, T_FOREST, 0},
  };
  for (const work_case &c : cases) {
    world_renew();
    work_rules_set();
    tile_add_specials(4, 4, c.special_before);
    std::vector<int> ids;
    for (int type : c.workers) {
      unit *worker = spawn(0, type, 4, 4);
      // The type must count as settlers before the unit is given its work, so the flag is set
      // ahead of the activity.
      unit_types[type].flags |= units_world_flag(F_SETTLERS);
      unit_set_activity(worker, c.activity);
      ids.push_back(worker->id);
    }
    for (int turn = 1; turn <= c.turns; turn++) {
      // Checked before each turn end, so the number of turns is exact: work finished a turn early
      // fails here, and work finished late fails after the loop.
      EXPECT_FALSE(map_get_terrain(4, 4) == c.terrain_after
                   && tile_specials_at(4, 4) == c.special_after)
          << c.what << ": done before turn " << turn;
      player_units_activity_step(&game.players[0]);
    }
    EXPECT_EQ(map_get_terrain(4, 4), c.terrain_after) << c.what;
    EXPECT_EQ(tile_specials_at(4, 4), c.special_after) << c.what;
    for (int id : ids) {
      EXPECT_EQ(unit_lookup_id(id)->activity, ACTIVITY_IDLE) << c.what;
    }
    // The owner, who sees the square, was shown the work.
    held_output::sent_log log = take(0);
    bool shown = false;
    for (const tile_info_packet &t : log.tiles) {
      // Several packets may have been sent for the square, and one that shows both the final
      // terrain and the final specials is enough.
      shown |= t.x == 4 && t.y == 4 && t.type == c.terrain_after && t.special == c.special_after;
    }
    EXPECT_TRUE(shown) << c.what;
  }
}

TEST_F(TerrainWorkTest, OnlyTheWorkOfTheSquaresActivityCountsAndTiredWorkersAddNothing)
{
  unit_types[UW_FOOT].flags |= units_world_flag(F_SETTLERS);
  unit *digger = spawn(0, UW_FOOT, 4, 4);
  unit *roadman = spawn(0, UW_FOOT, 4, 4);
  unit *railman = spawn(0, UW_FOOT, 4, 4);
  unit_set_activity(digger, ACTIVITY_IRRIGATE);
  unit_set_activity(roadman, ACTIVITY_ROAD);
  unit_set_activity(railman, ACTIVITY_RAILROAD);
  railman->moves_left = 0;  // tired this turn
  player_units_activity_step(&game.players[0]);
  EXPECT_EQ(railman->activity_count, 0);
  // Three workers stand on the square, but the total for irrigation takes in the digger alone: one
  // move of the five needed, so nothing is built yet.
  EXPECT_EQ(tile_activity_total(4, 4, ACTIVITY_IRRIGATE), 1);
  EXPECT_EQ(tile_specials_at(4, 4), 0);
  // The railroad worker's moves lay the road with the road worker's.
  player_units_activity_step(&game.players[0]);
  EXPECT_EQ(tile_specials_at(4, 4), S_ROAD);
  EXPECT_EQ(roadman->activity, ACTIVITY_IDLE);
  EXPECT_EQ(railman->activity, ACTIVITY_RAILROAD);
  // The finished road frees the road worker and leaves the others at their tasks. The digger has 2
  // of its 5 moves and keeps that count.
  EXPECT_EQ(digger->activity, ACTIVITY_IRRIGATE);
  EXPECT_EQ(digger->activity_count, 2);

  unit *guard = spawn(0, UW_GUARD, 5, 4);
  // The same step at the turn's end also finishes digging in: a fortifying unit is fortified after
  // one turn, with no terrain time involved.
  unit_set_activity(guard, ACTIVITY_FORTIFYING);
  player_units_activity_step(&game.players[0]);
  EXPECT_EQ(guard->activity, ACTIVITY_FORTIFIED);
}
