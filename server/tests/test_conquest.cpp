// What a move into a hut or an enemy city brings, on hand-made maps with
// scripted draws: the hut outcomes, conquest and destruction of cities
// with their loot, the transfer of a city with its units and wonders, and
// the civil war of a nation whose capital fell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "citytools.h"
#include "citytransfer.h"
#include "conquest.h"
#include "events.h"
#include "government.h"
#include "hut.h"
#include "unitmove.h"
#include "improvement.h"
#include "nation.h"
#include "rand_script.h"
#include "spaceship.h"
#include "units_fixture.h"

namespace {

using texts = std::vector<std::string>;

// Shared ground for the hut, conquest, transfer and civil war tests. Tests that loop over cases
// call world_renew to start each on a fresh world, so whatever a case needs, such as rules,
// players or units, has to be set up after that call.
class ConquestWorldTest : public UnitsTest {
public:
  // The base class must go first: the rules are applied to the players it has made.
  void SetUp() override
  {
    UnitsTest::SetUp();
    world_rules_set();
  }

  void world_renew()
  {
    UnitsTest::world_renew();
    // The fixture's ids stay clear of those the server issues.
    next_id = 30000;
    // Must follow the base's renewal, which would otherwise leave its own settings in place of
    // these.
    world_rules_set();
  }

  // A city as founded: its owner sees its area, which a transfer hands on.
  city *city_at(int owner, int x, int y, int size, const char *name)
  {
    city *pcity = make_city(owner, x, y, size, name);
    city_vision_add(pcity);
    return pcity;
  }

  // Two players of three nations: one nation is free for rebels.
  void third_player_drop()
  {
    // Empties slot 2 before lowering the player count, so that a civil war finds both a slot and a
    // nation and the rebel becomes players[2]. A world_renew brings the third player back, so this
    // has to be repeated after it.
    player_map_free(&game.players[2]);
    held_peers::peer_close(&game.players[2]);
    game.nplayers = 2;
  }

  static player *ann() { return &game.players[0]; }
  static player *bo() { return &game.players[1]; }

private:
  // Defaults that keep one effect from disturbing another: player i has nation i, treasuries are
  // empty so that loot adds up exactly, a threshold of 1000 cities rules out civil war on
  // conquest, and a raze chance of 0 leaves ordinary buildings standing. Tests override what they
  // are about.
  static void world_rules_set()
  {
    game.nations_playable = game.nations_loaded;
    for (int i = 0; i < game.nplayers; i++) {
      game.players[i].race = i;
      game.players[i].economic.gold = 0;
    }
    game.civilwarsize = 1000;
    game.razechance = 0;
  }
};

// ---- Huts -----------------------------------------------------------------

class HutEnterTest : public ConquestWorldTest {
public:
  unit *visitor = nullptr;

  // Ann's foot soldier at (5,5) on a hut, far from every city.
  void hut_visit_set()
  {
    // The soldier is put directly on the hut without a move, so nothing happens until the test
    // calls unit_hut_enter.
    tile_add_specials(5, 5, S_HUT);
    visitor = spawn(0, UW_FOOT, 5, 5);
  }
};

TEST_F(HutEnterTest, GoldComesInThreeAmounts)
{
  const struct {
    // The first draw picks the outcome. Across these tests 0, 1, 3 and 4 give gold, 5 and 7
    // scrolls, 8 mercenaries, 10 barbarians and 11 nomads.
    uint32_t draw;
    int gold;
  } cases[] = {{0, 25}, {1, 50}, {3, 50}, {4, 100}};
  for (const auto &c : cases) {
    world_renew();
    hut_visit_set();
    // Starting from 10 instead of 0 shows that the gold is added to the treasury: a draw of 4 must
    // leave 110.
    ann()->economic.gold = 10;
    // Scripted last, after the world is set up, so that the setup cannot use up the draw meant for
    // the hut.
    rand_script({c.draw});
    // A result of 1 means the visitor is still alive; the barbarian test has the case that returns
    // 0.
    EXPECT_EQ(unit_hut_enter(visitor), 1);
    EXPECT_EQ(ann()->economic.gold, 10 + c.gold) << c.draw;
    EXPECT_EQ(notices_to(0), texts{"Game: You found " + std::to_string(c.gold) + " gold."});
    EXPECT_FALSE(tile_specials_at(5, 5) & S_HUT);
    // The player's record went out.
    EXPECT_GT(take(0).count("player 0"), 0u);
  }
}

TEST_F(HutEnterTest, AStepOntoAHutEntersIt)
{
  tile_add_specials(5, 5, S_HUT);
  unit *walker = spawn(0, UW_FOOT, 4, 5);
  // Every scripted draw is 0, so the hut gives 25 gold no matter how many draws the move takes
  // first.
  rand_script({0, 0, 0, 0});
  ann()->economic.gold = 0;
  // The random partial move may draw first; whichever draw is the hut's,
  // it finds gold.
  ASSERT_EQ(unit_move_attempt(ann(), walker, 5, 5, false), 1);
  EXPECT_EQ(walker->x, 5);
  EXPECT_FALSE(tile_specials_at(5, 5) & S_HUT);
  EXPECT_EQ(ann()->economic.gold, 25);
}

TEST_F(HutEnterTest, ScrollsTeachAnAdvanceOrAFutureOne)
{
  hut_visit_set();
  game.freecost = 50;
  // Player 2 has an embassy with player 0, bit 0 of the mask, and is therefore told of the find;
  // player 1 has none and must hear nothing.
  game.players[2].embassy = 1u << 0;
  ann()->research = player_research{7, 1, T_NONE, -1, 0};
  // The 5 chooses the scrolls and the 2, counted from 0, the third advance within reach.
  rand_script({5, 2});
  EXPECT_EQ(unit_hut_enter(visitor), 1);
  // The third reachable advance.
  EXPECT_EQ(ann()->invs[T_FORT], TECH_KNOWN);
  EXPECT_EQ(notices_to(0), (texts{"Game: You found ancient scrolls of wisdom.",
                                  "Game: You gain knowledge about Construction."}));
  EXPECT_EQ(notices_to(2),
            texts{"Game: The Ardani have aquired Construction from ancient scrolls of wisdom"});
  EXPECT_EQ(notices_to(1), texts{});
  // The bulbs stay but for the free-advance penalty.
  EXPECT_EQ(ann()->research.researching, T_NONE);
  EXPECT_LT(ann()->research.researched, 7);

  // With every advance known, a future one.
  world_renew();
  hut_visit_set();
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    know(0, tech);
  }
  ann()->research = player_research{0, 4, T_NONE, -1, 0};
  // With nothing ordinary left to learn there is no advance to choose, so one draw is enough. The
  // future advance raises futuretech from 0 to 1 and researchpoints from 4 to 5.
  rand_script({7});
  EXPECT_EQ(unit_hut_enter(visitor), 1);
  EXPECT_EQ(ann()->futuretech, 1);
  EXPECT_EQ(ann()->research.researchpoints, 5);
  EXPECT_EQ(notices_to(0), (texts{"Game: You found ancient scrolls of wisdom.",
                                  "Game: You gain knowledge about Future Tech. 1."}));
}

TEST_F(HutEnterTest, MercenariesJoinWhenTheRulesHaveAny)
{
  // The round with the role comes first, so the second round also relies on world_renew having
  // taken the role away again.
  for (bool hut_role : {true, false}) {
    world_renew();
    if (hut_role) {
      // Roles are bits counted from L_FIRST. The cache is rebuilt after the change so that lookups
      // by role find the rider.
      unit_types[UW_RIDER].roles = 1u << (L_HUT - L_FIRST);
      role_cache_rebuild();
    }
    city *home = city_at(0, 1, 1, 1, "Home");
    hut_visit_set();
    visitor->homecity = home->id;
    rand_script({8, 0});
    EXPECT_EQ(unit_hut_enter(visitor), 1);
    EXPECT_EQ(notices_to(0), texts{"Game: A band of friendly mercenaries joins your cause."});
    genlist *square = &map_tile_at(5, 5)->units;
    // The visitor itself is always on the square. A hired rider makes two and stands at the head
    // of the list, hence index 0; without a unit of that role the notice is still sent but nobody
    // joins.
    ASSERT_EQ(unit_list_count(square), hut_role ? 2 : 1);
    if (hut_role) {
      const unit *hired = unit_list_item_at(square, 0);
      EXPECT_EQ(hired->type, UW_RIDER);
      // The newcomer takes over the visitor's home city, and arrives as no veteran but with all
      // its moves.
      EXPECT_EQ(hired->homecity, home->id);
      EXPECT_EQ(hired->veteran, 0);
      EXPECT_EQ(hired->moves_left, unit_types[UW_RIDER].move_rate);
    }
  }
}

TEST_F(HutEnterTest, BarbariansRiseOnlyFarFromCities)
{
  // What each row changes before the visit. With barbarians switched off the visitor dies,
  // although no barbarian player is needed for it; a city nearby or a full player table leaves the
  // village abandoned and the visitor alive.
  enum what { NEAR_CITY, NO_BARBARIANS_YET, NO_SLOT };
  const struct {
    const char *name;
    what setup;
    int result;
    const char *notice;
  } cases[] = {
    {"a city two squares away", NEAR_CITY, 1, "Game: An abandoned village is here."},
    {"barbarians switched off", NO_BARBARIANS_YET, 0,
     "Game: Your unit has been killed by barbarians."},
    {"no barbarian player can be made", NO_SLOT, 1, "Game: An abandoned village is here."},
  };
  for (const auto &c : cases) {
    world_renew();
    game.barbarians = c.setup == NO_BARBARIANS_YET ? 0 : 2;
    game.onsetbarbs = -4000;
    if (c.setup == NEAR_CITY) {
      city_at(1, 7, 4, 1, "Near");
    }
    hut_visit_set();
    // The id is kept because the unit may be gone after the visit, and its pointer must not be
    // used then.
    int id = visitor->id;
    int players = game.nplayers;
    if (c.setup == NO_SLOT) {
      // Pretends that every player slot is taken. The true count is put back right after the
      // visit, before anything else can walk over players that do not exist.
      game.nplayers = MAX_NUM_PLAYERS;
    }
    rand_script({10});
    EXPECT_EQ(unit_hut_enter(visitor), c.result) << c.name;
    game.nplayers = players;
    EXPECT_EQ(unit_lookup_id(id) != nullptr, c.result == 1) << c.name;
    EXPECT_EQ(notices_to(0), texts{c.notice}) << c.name;
  }
}

TEST_F(HutEnterTest, NomadsFoundACityOrJoin)
{
  // Lets the guard found cities, which makes it the unit that nomads arrive as. The flag is set
  // again after world_renew below.
  unit_types[UW_GUARD].flags |= 1u << F_CITIES;
  role_cache_rebuild();
  // Alone on grassland, with railroads known: a city on a road and rails.
  know(0, T_RAIL);
  hut_visit_set();
  rand_script({11});
  EXPECT_EQ(unit_hut_enter(visitor), 1);
  // The city is founded on the square where the visitor stands, and gets a name, a road and, as
  // Ann knows railroads, rails as well.
  city *founded = tile_city_at(5, 5);
  ASSERT_NE(founded, nullptr);
  EXPECT_EQ(founded->owner, 0);
  EXPECT_NE(founded->name[0], '\0');
  EXPECT_EQ(tile_specials_at(5, 5) & (S_ROAD | S_RAILROAD), S_ROAD | S_RAILROAD);

  // A city five squares away leaves no room: they join as founders.
  world_renew();
  unit_types[UW_GUARD].flags |= 1u << F_CITIES;
  role_cache_rebuild();
  // At (0,5), five squares from the hut at (5,5), this city is close enough to prevent a founding.
  // It is also the visitor's home, which the joining unit takes over.
  city *home = city_at(0, 0, 5, 1, "Home");
  hut_visit_set();
  visitor->homecity = home->id;
  rand_script({11});
  EXPECT_EQ(unit_hut_enter(visitor), 1);
  EXPECT_EQ(tile_city_at(5, 5), nullptr);
  EXPECT_EQ(notices_to(0), texts{"Game: Friendly nomads are impressed by you, and join you."});
  const unit *joined = unit_list_item_at(&map_tile_at(5, 5)->units, 0);
  EXPECT_EQ(joined->type, UW_GUARD);
  EXPECT_EQ(joined->homecity, home->id);
}

TEST_F(HutEnterTest, AirUnitsPassOverOrFrightenTheTribe)
{
  // Changes the whole unit type, so that each scout spawned here flies.
  unit_types[UW_SCOUT].move_type = AIR_MOVING;
  for (int overflight : {1, 2}) {
    tile_add_specials(5, 5, S_HUT);
    unit *plane = spawn(0, UW_SCOUT, 5, 5);
    game.hut_overflight = overflight;
    kept_notices.clear();
    // Remembers the generator's state to show that an overflight takes no random draw at all.
    // Setting 1 leaves the hut as it was; setting 2 removes it with a notice. The unit survives
    // both.
    rand_state_record before = rand_get_state();
    EXPECT_EQ(unit_hut_enter(plane), 1);
    EXPECT_EQ(rand_draws_since(before), 0) << overflight;
    EXPECT_EQ((tile_specials_at(5, 5) & S_HUT) != 0, overflight == 1) << overflight;
    texts expected;
    if (overflight == 2) {
      expected.push_back("Game: Your overflight frightens the tribe; they scatter in terror.");
    }
    EXPECT_EQ(notices_to(0), expected) << overflight;
  }
}

// ---- Conquest ---------------------------------------------------------------

class CityConquestTest : public ConquestWorldTest {
public:
  unit *attacker = nullptr;

  // Bo's city Fort at (5,4) with Ann's foot soldier standing in it.
  city *fort_set(int size, int bo_gold)
  {
    // Sets the treasury the loot comes from. The attacker is placed in the city without a move, so
    // the tests call city_conquest themselves.
    bo()->economic.gold = bo_gold;
    city *fort = city_at(1, 5, 4, size, "Fort");
    attacker = spawn(0, UW_FOOT, 5, 4);
    return fort;
  }
};

TEST_F(CityConquestTest, ASizeOneCityIsDestroyed)
{
  city *fort = fort_set(1, 100);
  // The record is gone after the conquest, so only its id can still be asked for.
  int id = fort->id;
  city_conquest(attacker, fort);
  EXPECT_EQ(city_lookup_id(id), nullptr);
  EXPECT_EQ(tile_city_at(5, 4), nullptr);
  EXPECT_EQ(notices_to(0), texts{"Game: You destroy Fort completely."});
  EXPECT_EQ(notices_to(1), texts{"Game: Fort has been destroyed by Ann."});
  EXPECT_EQ(event_of("Game: Fort has been destroyed by Ann."), E_CITY_LOST);
  // A destroyed city yields no loot: Bo keeps all 100.
  EXPECT_EQ(bo()->economic.gold, 100);
}

TEST_F(CityConquestTest, TheLootIsTakenFromTheCityAfterItsLoss)
{
  const struct {
    const char *name;
    int gold;
    bool liberated;
    uint32_t draw;
    // The 4 is the size after the loss of one citizen from 5. For 1000 gold that is 1000 * 4 / 200
    // = 20, so a draw of 7 gives 27 and a draw of 50 gives 70; an empty treasury gives 0.
    int loot;  // gold * 4 / 200 + draw
  } cases[] = {
    {"conquered", 1000, false, 7, 27},
    {"liberated", 1000, true, 50, 70},
    {"an empty treasury", 0, false, 0, 0},
  };
  for (const auto &c : cases) {
    world_renew();
    city *fort = fort_set(5, c.gold);
    if (c.liberated) {
      // Makes Ann the city's original owner, which turns the conquest into a liberation.
      fort->original = 0;
    }
    fort->improvements[B_TEMPLE] = 1;
    know(1, T_RAIL);
    int old_id = fort->id;
    rand_script({c.draw});
    city_conquest(attacker, fort);
    // The transfer makes a new city record with a new id, so the city is fetched from its tile
    // again and fort is not used any more.
    city *taken = tile_city_at(5, 4);
    ASSERT_NE(taken, nullptr) << c.name;
    EXPECT_NE(taken->id, old_id) << c.name;
    EXPECT_EQ(taken->owner, 0) << c.name;
    EXPECT_EQ(taken->size, 4) << c.name;
    EXPECT_EQ(ann()->economic.gold, c.loot) << c.name;
    EXPECT_EQ(bo()->economic.gold, c.gold - c.loot) << c.name;
    std::string loot = std::to_string(c.loot);
    texts to_ann = {c.liberated ? "Game: You have liberated Fort!! lootings accumulate to " + loot
                                      + " gold."
                                : "Game: You conquer Fort, your lootings accumulate to " + loot
                                      + " gold!"};
    std::string to_bo = "Game: Ann " + std::string(c.liberated ? "liberated" : "conquered")
                        + " Fort and looted " + loot + " gold from the city.";
    texts ann_told = notices_to(0);
    ASSERT_FALSE(ann_told.empty()) << c.name;
    // The loot notice must come first; the one about the gained advance may stand anywhere after
    // it.
    EXPECT_EQ(ann_told.front(), to_ann.front()) << c.name;
    EXPECT_EQ(event_of(to_bo), E_CITY_LOST) << c.name;
    // Buildings stand at a raze chance of 0; Ann's attacker is unharmed.
    EXPECT_TRUE(taken->improvements[B_TEMPLE]) << c.name;
    EXPECT_EQ(unit_lookup_id(attacker->id), attacker) << c.name;
    // The conqueror takes the one advance the city's owner knows.
    EXPECT_EQ(ann()->invs[T_RAIL], TECH_KNOWN) << c.name;
    EXPECT_NE(std::find(ann_told.begin(), ann_told.end(), "Game: You acquired Railroad from Bo."),
              ann_told.end())
        << c.name;
  }
}

TEST_F(CityConquestTest, NothingHappensWithoutWar)
{
  // The other conquest tests run without this call and succeed, so the peace alone is what stops
  // this one. The same record stays on the tile and no player is told anything.
  diplstate_both(0, 1, DS_PEACE);
  city *fort = fort_set(3, 100);
  city_conquest(attacker, fort);
  EXPECT_EQ(tile_city_at(5, 4), fort);
  EXPECT_EQ(fort->size, 3);
  EXPECT_TRUE(kept_notices.empty());
}

TEST_F(CityConquestTest, AFallenCapitalLosesTheSpaceshipButSplitsOnlyABigNation)
{
  for (int state : {SSHIP_NONE, SSHIP_STARTED, SSHIP_LAUNCHED, SSHIP_ARRIVED}) {
    world_renew();
    // Replaces the fixture's threshold of 1000. The chance is set to 100 below, so that only the
    // number of cities can prevent the split.
    game.civilwarsize = 2;  // Bo has one city: no civil war
    test_governments[G_MONARCHY].civil_war_chance = 100;
    city *fort = fort_set(3, 0);
    fort->improvements[B_CAPITAL] = 1;
    bo()->spaceship.state = state;
    city_conquest(attacker, fort);
    // Only a ship under way is lost; one that has arrived stays, as does the state of having none.
    bool lost = state == SSHIP_STARTED || state == SSHIP_LAUNCHED;
    EXPECT_EQ(bo()->spaceship.state, lost ? SSHIP_NONE : state) << state;
    EXPECT_EQ(game.nplayers, 3) << state;
    // The palace is razed with the conquest.
    EXPECT_FALSE(tile_city_at(5, 4)->improvements[B_CAPITAL]) << state;
  }
}

TEST_F(CityConquestTest, ACapitalTakenFromABigNationSplitsIt)
{
  // Frees the player slot and the nation that the rebels need.
  third_player_drop();
  game.civilwarsize = 3;
  test_governments[G_MONARCHY].civil_war_chance = 100;
  // Four cities in a row at x = 1, 3, 5 and 7. With Fort that makes five; the conquest leaves
  // four, and the split gives two to the rebels and two to Bo.
  for (int i = 0; i < 4; i++) {
    city_at(1, 1 + 2 * i, 1, 2, ("Bo" + std::to_string(i)).c_str());
  }
  city *fort = fort_set(3, 0);
  fort->improvements[B_CAPITAL] = 1;
  city_conquest(attacker, fort);
  ASSERT_EQ(game.nplayers, 3);
  EXPECT_EQ(city_list_count(&bo()->cities), 2);
  EXPECT_EQ(city_list_count(&game.players[2].cities), 2);
  EXPECT_EQ(tile_city_at(5, 4)->owner, 0);
}

// ---- Transfer ---------------------------------------------------------------

class TransferTest : public ConquestWorldTest {};

TEST_F(TransferTest, ACityGoesOnlyFromItsOwnerToAnother)
{
  // The first two arguments are the taker and the giver. Each call breaks one condition at least:
  // taker and giver are the same, the giver is not the owner, the giver is null or the city is
  // null. All return null and leave the city alone.
  city *pcity = city_at(1, 5, 4, 2, "Fort");
  EXPECT_EQ(city_give_to_player(bo(), bo(), pcity, 0, false, false, false), nullptr);
  EXPECT_EQ(city_give_to_player(ann(), ann(), pcity, 0, false, false, false), nullptr);
  EXPECT_EQ(city_give_to_player(ann(), nullptr, pcity, 0, false, false, false), nullptr);
  EXPECT_EQ(city_give_to_player(ann(), bo(), nullptr, 0, false, false, false), nullptr);
  EXPECT_EQ(tile_city_at(5, 4), pcity);
  EXPECT_EQ(pcity->owner, 1);
}

TEST_F(TransferTest, AWonderKeepsWorkingForTheNewOwner)
{
  impr_types[B_WONDER_LIBRARY].is_wonder = 1;
  impr_types[B_WONDER_LIBRARY].tech_req = T_NONE;
  city *pcity = city_at(1, 5, 4, 2, "Fort");
  pcity->improvements[B_WONDER_LIBRARY] = 1;
  // The game finds a wonder by the id of its city. As the transfer issues a new id, this entry has
  // to follow, or the wonder would have no holder.
  game.wonder_city_ids[B_WONDER_LIBRARY] = pcity->id;
  city *taken = city_give_to_player(ann(), bo(), pcity, -1, false, false, false);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(game.wonder_city_ids[B_WONDER_LIBRARY], taken->id);
  EXPECT_EQ(wonder_holder_city(B_WONDER_LIBRARY), taken);
  EXPECT_TRUE(city_gets_wonder_effect(taken, B_WONDER_LIBRARY));
  EXPECT_EQ(city_list_item_at(&ann()->cities, 0), taken);
  EXPECT_EQ(city_list_count(&bo()->cities), 0);
}

TEST_F(TransferTest, UnitsInsidePassAndThoseOutsideSurviveWithinTheDistance)
{
  // Fort at (5,4) supports a soldier inside it and soldiers 1, 2 and 4
  // squares away; another of Bo's cities holds one more.
  const struct {
    // How far from the city a soldier may be and still pass to the taker: 0 lets none outside
    // through, 2 those up to two squares away, and -1 sets no limit.
    int kill_outside;
    std::vector<int> survivors;  // distances of the soldiers outside that pass
  } cases[] = {{0, {}}, {2, {1, 2}}, {-1, {1, 2, 4}}};
  for (const auto &c : cases) {
    world_renew();
    city *fort = city_at(1, 5, 4, 3, "Fort");
    city *keep = city_at(1, 9, 0, 1, "Keep");
    add_supported(fort, UW_FOOT, 5, 4);
    for (int d : {1, 2, 4}) {
      // Distances 1, 2 and 4 put the riders at x = 4, 3 and 1 on the city's row.
      add_supported(fort, UW_RIDER, 5 - d, 4);
    }
    // Supported by Fort but standing in Bo's other city. It stays with Bo whatever the distance
    // allows, and only its home changes.
    add_supported(fort, UW_GUARD, 9, 0);
    for (unit *punit : genlist_items<unit>(&fort->supported_units)) {
      unit_vision_add(punit);
    }
    city *taken = city_give_to_player(ann(), bo(), fort, c.kill_outside, true, false, false);
    ASSERT_NE(taken, nullptr);
    const unit *inside = unit_list_item_at(&map_tile_at(5, 4)->units, 0);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->owner, 0);
    EXPECT_EQ(inside->homecity, taken->id);
    for (int d : {1, 2, 4}) {
      // Whether this distance is in the case's list; if not, the square must be empty.
      bool passes = std::find(c.survivors.begin(), c.survivors.end(), d) != c.survivors.end();
      genlist *square = &map_tile_at(5 - d, 4)->units;
      ASSERT_EQ(unit_list_count(square), passes ? 1 : 0) << c.kill_outside << " at " << d;
      if (passes) {
        EXPECT_EQ(unit_list_item_at(square, 0)->owner, 0);
      }
    }
    // The one in Keep stays Bo's, with Keep as its home.
    const unit *kept = unit_list_item_at(&map_tile_at(9, 0)->units, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->owner, 1);
    EXPECT_EQ(kept->homecity, keep->id);
    // The soldier inside and the survivors, without the guard in Keep: with no limit that is 1 + 3
    // = 4.
    EXPECT_EQ(unit_list_count(&taken->supported_units),
              1 + static_cast<int>(c.survivors.size()));
    texts to_bo = notices_to(1);
    EXPECT_NE(std::find(to_bo.begin(), to_bo.end(), "Game: Transfered Footman in Fort from Bo to Ann."),
              to_bo.end());
    EXPECT_NE(std::find(to_bo.begin(), to_bo.end(), "Game: Changed homecity of Guard in Keep."),
              to_bo.end());
  }
}

TEST_F(TransferTest, ATakerWithRailroadsLaysThemInTheCity)
{
  // Ann alone knows railroads in the first half, and the city gets them from its new owner. The
  // second half differs only in that Bo knows them too.
  know(0, T_RAIL);
  city *pcity = city_at(1, 5, 4, 2, "Fort");
  city *taken = city_give_to_player(ann(), bo(), pcity, 0, false, false, false);
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(tile_specials_at(5, 4) & S_RAILROAD);
  EXPECT_EQ(notices_to(0),
            texts{"Game: The people in Fort are stunned by your technological insight!\n"
                  "      Workers spontaneously gather and upgrade the city with railroads."});
  // A giver who knows them too gets no such gift from the taker.
  world_renew();
  know(0, T_RAIL);
  know(1, T_RAIL);
  pcity = city_at(1, 5, 4, 2, "Fort");
  city_give_to_player(ann(), bo(), pcity, 0, false, false, false);
  EXPECT_FALSE(tile_specials_at(5, 4) & S_RAILROAD);
  EXPECT_EQ(notices_to(0), texts{});
}

TEST_F(TransferTest, TradeRoutesAreOpenedAgainWithTheNewRecord)
{
  city *fort = city_at(1, 1, 4, 2, "Fort");
  city *far = city_at(2, 8, 4, 2, "Far");
  trade_route_open(fort, far);
  // Kept so that the old id can be searched for after the transfer has replaced the record.
  int fort_id = fort->id;
  ASSERT_EQ(far->traderoute[0], fort_id);
  city *taken = city_give_to_player(ann(), bo(), fort, 0, false, false, false);
  ASSERT_NE(taken, nullptr);
  // The route still passes the rules: it now names the new record.
  EXPECT_EQ(far->traderoute[0], taken->id);
  EXPECT_EQ(taken->traderoute[0], far->id);
  // The old id may not linger in any of the four slots, where it would name a city that no longer
  // exists.
  EXPECT_EQ(std::count(far->traderoute, far->traderoute + 4, fort_id), 0);
}

// ---- Civil war --------------------------------------------------------------

class CivilWarTest : public ConquestWorldTest {
public:
  void SetUp() override
  {
    ConquestWorldTest::SetUp();
    third_player_drop();
  }
};

TEST_F(CivilWarTest, AFiveCityNationLosesTwoCitiesButNeverThePalace)
{
  // Real seeds in place of scripted draws: which towns leave is up to chance, but the counts and
  // the palace's safety must hold for each seed.
  for (uint32_t seed : {1u, 2u, 3u}) {
    world_renew();
    third_player_drop();
    // An odd sum shows the rounding: 301 / 2 gives 150 to each side, and the odd coin is lost.
    bo()->economic.gold = 301;
    for (int i = 0; i < 4; i++) {
      // The towns alternate between rows 1 and 5: (1,1), (3,5), (5,1) and (7,5).
      city_at(1, 1 + 2 * i, 1 + 4 * (i % 2), 2, ("Town" + std::to_string(i)).c_str());
    }
    // The palace city comes first in Bo's list.
    city *palace = city_at(1, 5, 6, 3, "Palace");
    palace->improvements[B_CAPITAL] = 1;
    rand_seed_mixed(seed);
    // Called directly, so the fixture's threshold of 1000 cities does not hold it back; that limit
    // is applied before this call.
    civil_war_split(bo());
    ASSERT_EQ(game.nplayers, 3) << seed;
    player *rebel = &game.players[2];
    EXPECT_EQ(rebel->ai.control, 1);
    EXPECT_EQ(rebel->race, 2);
    EXPECT_EQ(city_list_count(&rebel->cities), 2) << seed;
    EXPECT_EQ(city_list_count(&bo()->cities), 3) << seed;
    EXPECT_EQ(tile_city_at(5, 6)->owner, 1) << seed;
    EXPECT_EQ(rebel->economic.gold, 150);
    EXPECT_EQ(bo()->economic.gold, 150);
    EXPECT_EQ(bo()->government, game.anarchy_government);
    EXPECT_EQ(bo()->revolution, 1);
    texts to_bo = notices_to(1);
    // Stops here if notices are missing, before the first and last are looked at.
    ASSERT_GE(to_bo.size(), 4u);
    EXPECT_EQ(to_bo[0], "Game: Your nation is thrust into civil war,  " + std::string(rebel->name)
                            + " is declared the leader of the rebel states.");
    EXPECT_EQ(to_bo.back(),
              "Game: The capture of Bo's capital and the destruction of the empire's "
              "administrative\n      structures have sparked a civil war.  Opportunists have "
              "flocked to the rebel cause,\n      and the upstart " + std::string(rebel->name)
                  + " now holds power in 2 rebel provinces.");
    // The closing notice goes to Ann as well, word for word.
    EXPECT_EQ(notices_to(0).back(), to_bo.back());
  }
}

TEST_F(CivilWarTest, NoFreeNationMeansNoCivilWar)
{
  // Both playable nations are in use, so there is none for the rebels. The split must then give up
  // before it changes or announces anything.
  game.players[1].race = 1;
  game.players[0].race = 0;
  game.nations_playable = 2;
  city_at(1, 1, 1, 2, "Town");
  city_at(1, 3, 1, 2, "Other");
  civil_war_split(bo());
  EXPECT_EQ(game.nplayers, 2);
  EXPECT_EQ(city_list_count(&bo()->cities), 2);
  EXPECT_TRUE(kept_notices.empty());
}

}  // namespace
