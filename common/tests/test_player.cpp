/*
 * Exercises the rules about players: diplomacy, reputation, access levels, tax rates, name
 * lookups, ownership, sight of hidden units, wonders and the helpers for computer players. The
 * fixture builds a small world first, then a test writes straight into shared globals such as
 * game, unit_types or impr_types and checks what the query functions answer. Those globals outlive
 * a test, so tests that change rule tables put them back at their end. Within a test the order of
 * steps matters, because later checks build on the state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "government.h"
#include "player.h"
#include "rand.h"
#include "shared.h"
#include "tech.h"
#include "test_world.h"

namespace {

// Gives a test a fresh world with four players, numbers 0 to 3. Higher slots of game.players exist
// but are not in play, which the name lookups rely on.
class PlayerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    world_reset(10, 8, T_GRASSLAND);
    world_players(4);
  }
};

TEST_F(PlayerTest, DiplomaticStateTests)
{
  // The answers expected from the three predicates for one diplomatic state.
  struct state_case {
    int type;
    bool hostile;
    bool allied;
    bool no_attack;
  };
  // Two rows are easy to get wrong: no contact counts as hostile, just like war, and an alliance
  // does not count as no-attack, which holds only for neutral, cease-fire and peace.
  const state_case cases[] = {
    {DS_NEUTRAL, false, false, true},   {DS_WAR, true, false, false},
    {DS_CEASEFIRE, false, false, true}, {DS_PEACE, false, false, true},
    {DS_ALLIANCE, false, true, false},  {DS_NO_CONTACT, true, false, false},
  };
  player *a = &game.players[0];
  player *b = &game.players[1];
  for (const state_case &c : cases) {
    // Only a's record is written, through the returned pointer, so the queries must read the live
    // record from a's side.
    player_diplstate_toward(a, b)->type = c.type;
    EXPECT_EQ(players_hostile(a, b), c.hostile) << c.type;
    EXPECT_EQ(players_in_alliance(a, b), c.allied) << c.type;
    EXPECT_EQ(players_no_attack(a, b), c.no_attack) << c.type;
    EXPECT_EQ(players_hostile_by_number(0, 1), c.hostile) << c.type;
    EXPECT_EQ(players_in_alliance_by_number(0, 1), c.allied) << c.type;
    EXPECT_EQ(players_no_attack_by_number(0, 1), c.no_attack) << c.type;
  }
  // Compares addresses: the accessor has to return the entry itself, not an equal one.
  EXPECT_EQ(player_diplstate_toward_number(0, 1), &a->diplstates[1]);

  // A record toward oneself is ignored. Even with war written there, a player is their own ally,
  // and no-attack is false as it is for other allies.
  a->diplstates[0].type = DS_WAR;
  EXPECT_FALSE(players_hostile(a, a));
  EXPECT_TRUE(players_in_alliance(a, a));
  EXPECT_FALSE(players_no_attack(a, a));

  // A barbarian is everybody's enemy, whatever the records say.
  b->ai.is_barbarian = 1;
  // The two directions get different friendly records, so the barbarian flag is shown to override
  // both an alliance and a peace.
  a->diplstates[1].type = DS_ALLIANCE;
  b->diplstates[0].type = DS_PEACE;
  EXPECT_TRUE(players_hostile(a, b));
  EXPECT_TRUE(players_hostile(b, a));
  EXPECT_FALSE(players_in_alliance(a, b));
  EXPECT_FALSE(players_no_attack(b, a));
  EXPECT_TRUE(player_is_barbarian(b));
}

TEST_F(PlayerTest, StateTextsAndBadStates)
{
  EXPECT_STREQ(diplstate_text(DS_CEASEFIRE), "Cease-fire");
  EXPECT_STREQ(diplstate_text(DS_NO_CONTACT), "No Contact");
  // EXPECT_DEATH runs the call in a child process, so the abort does not end the test run. Its
  // second argument is a regular expression matched against the child's stderr, and here it must
  // contain the bad value.
  EXPECT_DEATH(diplstate_text(6), "Bad diplstate_type in diplstate_text: 6");
  EXPECT_DEATH(diplstate_text(-1), "Bad diplstate_type in diplstate_text: -1");
}

TEST_F(PlayerTest, ReputationLabels)
{
  const struct {
    int value;
    const char *label;
  } cases[] = {
    {-1, "-"}, {1000, "Spotless"}, {951, "Spotless"}, {950, "Excellent"},
    {851, "Excellent"}, {850, "Honorable"}, {750, "Questionable"},
    {550, "Dishonorable"}, {300, "Poor"}, {151, "Poor"}, {150, "Despicable"},
    {71, "Despicable"}, {70, "Atrocious"}, {0, "Atrocious"},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(reputation_label(c.value), c.label) << c.value;
  }
}

TEST_F(PlayerTest, AccessLevels)
{
  EXPECT_STREQ(access_level_name(ALLOW_NONE), "none");
  EXPECT_STREQ(access_level_name(ALLOW_HACK), "hack");
  // A token must be a prefix of a level name, in the same case: "in" finds info, while "hacks" is
  // longer than the name and "Ctrl" has a capital. The empty token means no access rather than an
  // unrecognized level.
  const struct {
    const char *token;
    int level;
  } cases[] = {{"c", ALLOW_CTRL}, {"", ALLOW_NONE}, {"x", ALLOW_UNRECOGNIZED},
               {"in", ALLOW_INFO}, {"hack", ALLOW_HACK}, {"hacks", ALLOW_UNRECOGNIZED},
               {"Ctrl", ALLOW_UNRECOGNIZED}};
  for (const auto &c : cases) {
    EXPECT_EQ(access_level_by_prefix(c.token), c.level) << c.token;
  }
  // ALLOW_NUM is one past the last valid level, so it must trip the assertion whose text is
  // expected here.
  EXPECT_DEATH(access_level_name(ALLOW_NUM), "lvl >= 0 && lvl < ALLOW_NUM");
}

TEST_F(PlayerTest, RatesAreClampedToTheGovernmentLimit)
{
  // The global table will point at this local array, so the pointer has to be cleared before the
  // test returns.
  government govs[1] = {};
  govs[0].max_single_rate = 60;
  governments = govs;
  game.government_count = 1;
  player *p = &game.players[0];
  p->government = 0;
  struct rate_case {
    int tax, lux, sci;
    int want_tax, want_lux, want_sci;
  };
  // With a limit of 60, 10/70/20 has 10 too much luxury; science (20) is not below tax (10), so
  // science rises to 30. In the last row luxury and science are equal at 0, and science takes the
  // 40. The rates in a row add up to 100 before and after.
  const rate_case cases[] = {
    {30, 70, 0, 40, 60, 0},   // luxury's excess to tax, science below it
    {10, 70, 20, 10, 60, 30}, // to science when science is not below tax
    {80, 0, 20, 60, 0, 40},   // tax's excess to science
    {80, 20, 0, 60, 40, 0},   // or to luxury when science is below it
    {20, 10, 70, 30, 10, 60}, // science's excess to tax
    {0, 30, 70, 0, 40, 60},   // or to luxury when tax is below it
    {100, 0, 0, 60, 0, 40},
  };
  for (const rate_case &c : cases) {
    p->economic.tax = c.tax;
    p->economic.luxury = c.lux;
    p->economic.science = c.sci;
    player_clamp_rates(p);
    EXPECT_EQ(p->economic.tax, c.want_tax) << c.tax << "/" << c.lux << "/" << c.sci;
    EXPECT_EQ(p->economic.luxury, c.want_lux) << c.tax << "/" << c.lux << "/" << c.sci;
    EXPECT_EQ(p->economic.science, c.want_sci) << c.tax << "/" << c.lux << "/" << c.sci;
  }
  // Computer players keep their rates; without a government the limit is
  // 100, and an unknown government allows 50.
  p->ai.control = 1;
  // Luxury is still 0 from the last row, so the rates again add up to 100, with tax well over the
  // limit of 60.
  p->economic.tax = 100;
  p->economic.science = 0;
  player_clamp_rates(p);
  EXPECT_EQ(p->economic.tax, 100);
  EXPECT_EQ(government_rate_limit(G_MAGIC), 100);
  EXPECT_EQ(government_rate_limit(5), 50);
  EXPECT_EQ(government_rate_limit(-1), 50);
  // The array it points to goes away with this function.
  governments = nullptr;
}

TEST_F(PlayerTest, LookupsByName)
{
  safe_strcpy_array(game.players[0].name, "Anna");
  safe_strcpy_array(game.players[1].name, "Anders");
  safe_strcpy_array(game.players[2].name, "Bo");
  safe_strcpy_array(game.players[3].name, "Carl");
  safe_strcpy_array(game.players[2].username, "bo42");
  // Slot 5 lies beyond the four players in play, so this name must not be found.
  safe_strcpy_array(game.players[5].name, "Hidden");
  EXPECT_EQ(player_by_name("ANNA"), &game.players[0]);
  EXPECT_EQ(player_by_name("Hidden"), nullptr);
  EXPECT_EQ(player_by_login("BO42"), &game.players[2]);
  // "Bo" is the player's name, not the login, and a mere prefix of a login is not enough.
  EXPECT_EQ(player_by_login("Bo"), nullptr);

  // The calls below share this variable. Each expects another outcome than the call before, so a
  // result left unwritten would show up.
  int result = -1;
  // "An" fits both Anna and Anders, so no player is returned. One more letter settles it, and case
  // does not matter.
  EXPECT_EQ(player_by_name_prefix("An", &result), nullptr);
  EXPECT_EQ(result, PREFIX_AMBIGUOUS);
  EXPECT_EQ(player_by_name_prefix("and", &result), &game.players[1]);
  EXPECT_EQ(result, PREFIX_ONLY);
  EXPECT_EQ(player_by_name_prefix("bo", &result), &game.players[2]);
  EXPECT_EQ(result, PREFIX_EXACT);
  EXPECT_EQ(player_by_name_prefix("Zed", &result), nullptr);
  EXPECT_EQ(result, PREFIX_NO_MATCH);
  // An empty prefix would fit every name, yet it is reported as empty, not as ambiguous.
  EXPECT_EQ(player_by_name_prefix("", &result), nullptr);
  EXPECT_EQ(result, PREFIX_EMPTY);
  EXPECT_STREQ(player_name_at(3), "Carl");
}

TEST_F(PlayerTest, CitiesAndUnitsOfAPlayer)
{
  player *p = &game.players[1];
  city *first = world_add_city(1, 101, 2, 2);
  city *capital = world_add_city(1, 102, 6, 6);
  world_add_city(2, 103, 8, 2);
  unit *punit = world_add_unit(1, 104, 3, 3);
  EXPECT_EQ(player_city_by_id(p, 101), first);
  // City 103 exists but belongs to player 2, and 104 is the id of a unit, so neither is a city of
  // this player.
  EXPECT_EQ(player_city_by_id(p, 103), nullptr);
  EXPECT_EQ(player_city_by_id(p, 104), nullptr);
  EXPECT_EQ(player_unit_by_id(p, 104), punit);
  EXPECT_EQ(player_unit_by_id(&game.players[0], 104), nullptr);
  EXPECT_TRUE(player_is_city_owner(p, first));
  EXPECT_FALSE(player_is_city_owner(p, nullptr));
  EXPECT_FALSE(player_is_city_owner(&game.players[2], first));

  // The building makes the capital: until it is set, neither city qualifies.
  EXPECT_EQ(player_capital_city(p), nullptr);
  capital->improvements[B_CAPITAL] = 1;
  EXPECT_EQ(player_capital_city(p), capital);

  // The 5 x 5 box without its corners.
  EXPECT_TRUE(player_city_within_box(p, 4, 3));
  EXPECT_TRUE(player_city_within_box(p, 0, 1));
  // This square is a corner for both cities, two steps diagonally from (2, 2) and from (6, 6). By
  // contrast (4, 3) is two across and one down from the first city, hence inside.
  EXPECT_FALSE(player_city_within_box(p, 4, 4));
  EXPECT_FALSE(player_city_within_box(p, 0, 0));
  EXPECT_FALSE(player_city_within_box(&game.players[0], 2, 2));

  punit->focus_state = FOCUS_WAIT;
  player_clear_unit_focus_flags(p);
  EXPECT_EQ(punit->focus_state, FOCUS_AVAIL);
}

TEST_F(PlayerTest, HiddenUnitsAreSeenFromNextDoor)
{
  // Flags belong to the unit type, so this affects the units of that type already placed or added
  // later.
  unit_types[TEST_LAND_UNIT].flags = 1u << F_PARTIAL_INVIS;
  unit *hidden = world_add_unit(0, 101, 4, 0);
  player *watcher = &game.players[1];
  EXPECT_TRUE(player_sees_unit(&game.players[0], hidden));
  EXPECT_FALSE(player_sees_unit(watcher, hidden));
  // (5, 1) touches (4, 0) diagonally, which is near enough to see the hidden unit.
  world_add_unit(1, 102, 5, 1, TEST_SEA_UNIT);
  EXPECT_TRUE(player_sees_unit(watcher, hidden));
  // Only the first unit of a square counts.
  world_add_unit(2, 103, 3, 1, TEST_SEA_UNIT);
  world_add_unit(3, 104, 3, 1, TEST_SEA_UNIT);
  // Player 3's unit stands next door too, but player 2's was added before it and is the first on
  // the square.
  EXPECT_FALSE(player_sees_unit(&game.players[3], hidden));
  EXPECT_TRUE(player_sees_unit(&game.players[2], hidden));
  // A neighbouring city gives sight as well, without help from a unit.
  world_add_city(3, 105, 4, 1);
  EXPECT_TRUE(player_sees_unit(&game.players[3], hidden));

  // A plain unit is seen by all.
  unit_types[TEST_LAND_UNIT].flags = 0;
  EXPECT_TRUE(player_sees_unit(&game.players[2], hidden));

  // A missile is hidden at sea by a hidden missile carrier on its square.
  unit_types[TEST_LAND_UNIT].flags = 1u << F_MISSILE;
  // The carrier needs both flags: it must be able to carry missiles and be hidden itself.
  unit_types[TEST_SEA_UNIT].flags = (1u << F_PARTIAL_INVIS) | (1u << F_MISSILE_CARRIER);
  tile_set_terrain(8, 5, T_OCEAN);
  unit *missile = world_add_unit(0, 106, 8, 5);
  EXPECT_FALSE(unit_is_hidden(missile));
  // Nothing about the missile changes here; the carrier's arrival on its square is what hides it.
  world_add_unit(0, 107, 8, 5, TEST_SEA_UNIT);
  EXPECT_TRUE(unit_is_hidden(missile));
  EXPECT_FALSE(player_sees_unit(watcher, missile));
  unit_types[TEST_LAND_UNIT].flags = 0;
  unit_types[TEST_SEA_UNIT].flags = 0;
}

TEST_F(PlayerTest, WondersAdvancesAndEmbassies)
{
  game.num_tech_types = 4;
  for (int t = 0; t < 4; t++) {
    advances[t] = advance{};
  }
  advances[2].flags = 1 << TF_BRIDGE;
  advances[3].flags = 1 << TF_BRIDGE;
  player *p = &game.players[0];
  player *other = &game.players[1];
  // One flagged advance is known and the other only reachable, so the count must be 1.
  tech_state_set(p, 2, TECH_KNOWN);
  tech_state_set(p, 3, TECH_REACHABLE);
  EXPECT_EQ(player_flagged_tech_count(p, TF_BRIDGE), 1);
  EXPECT_EQ(game.tech_holder_counts[2], 1);
  // Setting the same state again must not count the holder twice.
  tech_state_set(p, 2, TECH_KNOWN);
  EXPECT_EQ(game.tech_holder_counts[2], 1);

  impr_types[B_WONDER_EMBASSIES].is_wonder = 1;
  impr_types[B_WONDER_EMBASSIES].tech_req = 2;
  EXPECT_TRUE(player_has_impr_tech(p, B_WONDER_EMBASSIES));
  EXPECT_FALSE(player_has_impr_tech(other, B_WONDER_EMBASSIES));

  EXPECT_FALSE(player_embassy_with(p, other));
  // Embassies are a bit mask by player number, here bit 1 for player 1. It is cleared again below
  // so that later only the wonder can give the embassy.
  p->embassy = 1u << 1;
  EXPECT_TRUE(player_embassy_with(p, other));
  p->embassy = 0;

  city *holder = world_add_city(0, 101, 3, 3);
  // The building in the city is not enough; the game's record of wonder cities must name city 101
  // too.
  holder->improvements[B_WONDER_EMBASSIES] = 1;
  EXPECT_FALSE(player_has_active_wonder(p, B_WONDER_EMBASSIES));
  game.wonder_city_ids[B_WONDER_EMBASSIES] = 101;
  EXPECT_TRUE(player_has_active_wonder(p, B_WONDER_EMBASSIES));
  EXPECT_FALSE(player_has_active_wonder(other, B_WONDER_EMBASSIES));
  EXPECT_TRUE(player_embassy_with(p, other));
  // The wonder works one way: its owner has embassies with others, not they with the owner.
  EXPECT_FALSE(player_embassy_with(other, p));
  other->ai.is_barbarian = 1;
  EXPECT_FALSE(player_embassy_with(p, other));
  other->ai.is_barbarian = 0;

  // Outdated once anybody knows the advance that makes it obsolete.
  impr_types[B_WONDER_EMBASSIES].obsolete_by = 3;
  EXPECT_TRUE(player_has_active_wonder(p, B_WONDER_EMBASSIES));
  // The other player learns the advance, while the wonder's owner still has it only as reachable.
  tech_state_set(other, 3, TECH_KNOWN);
  EXPECT_FALSE(player_has_active_wonder(p, B_WONDER_EMBASSIES));
  EXPECT_FALSE(player_embassy_with(p, other));

  // Wonder 63 frees the choice of government; 60 and 65 only in variant 1.
  EXPECT_FALSE(player_has_active_gov_wonder(p));
  impr_types[60].is_wonder = 1;
  holder->improvements[60] = 1;
  game.wonder_city_ids[60] = 101;
  EXPECT_FALSE(player_has_active_gov_wonder(p));
  impr_types[60].variant = 1;
  EXPECT_TRUE(player_has_active_gov_wonder(p));

  impr_types[B_WONDER_EMBASSIES] = impr_type{};
  impr_types[60] = impr_type{};
  for (int t = 0; t < 4; t++) {
    advances[t] = advance{};
  }
}

TEST_F(PlayerTest, ComputerPlayerHelpers)
{
  player *human = &game.players[0];
  player *computer = &game.players[1];
  computer->ai.control = 1;
  computer->ai.handicap = 0x5;
  // For a human the answer is -1 whatever the mask; for a computer player the mask is applied, so
  // 0x5 and 0x6 give 0x4.
  EXPECT_EQ(ai_handicap_bits(human, 0x4), -1);
  EXPECT_EQ(ai_handicap_bits(computer, 0x6), 0x4);

  // Nothing is drawn unless a computer player has a fuzzy factor.
  rand_seed(1);
  // Comparing the generator's state before and after shows whether a number was drawn, even if the
  // returned answers look right.
  rand_state_record before = rand_get_state();
  EXPECT_TRUE(ai_fuzzy_flip(human, true));
  EXPECT_TRUE(ai_fuzzy_flip(computer, true));
  rand_state_record after = rand_get_state();
  EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
  // At 1000 the answer is expected to be reversed both ways.
  computer->ai.fuzzy = 1000;
  EXPECT_FALSE(ai_fuzzy_flip(computer, true));
  EXPECT_TRUE(ai_fuzzy_flip(computer, false));
}

}  // namespace
