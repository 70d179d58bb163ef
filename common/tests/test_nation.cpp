/*
 * Checks the nation table lookups before the table exists, with two nations loaded, and after
 * release. The fixture sets up a world with one player, and a test that needs nations calls
 * nations_make itself. A bad id has two outcomes: the name and leader check lookups log it and
 * return a default, while lookups whose result the caller must use stop the program, seen here as
 * a thrown fatal_stop.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game.h"
#include "mem.h"
#include "nation.h"
#include "test_fatal_capture.h"
#include "test_world.h"

namespace {

class NationTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    world_reset();
    world_players(1);
  }

  void TearDown() override
  {
    // The release takes the entry count, so it has to run before the count is zeroed.
    nations_release(game.nations_loaded);
    game.nations_loaded = 0;
    FatalCaptureTest::TearDown();
  }

  // Only entry 1 is filled in. The leader names are heap copies that the fixture never frees one
  // by one.
  void nations_make()
  {
    game.nations_loaded = 2;
    nations_allocate(2);
    safe_strcpy_array(nations[1].name, "Belor");
    safe_strcpy_array(nations[1].name_plural, "Belori");
    nations[1].leader_count = 2;
    nations[1].leader[0] = QEL_STRDUP("Ama");
    nations[1].leader_sex[0] = 0;
    nations[1].leader[1] = QEL_STRDUP("Boru");
    nations[1].leader_sex[1] = 1;
    nations[1].city_style = 3;
  }
};

TEST_F(NationTest, EmptyTableIsLoggedWithTheOperation)
{
  EXPECT_STREQ(get_nation_name(0), "");
  EXPECT_STREQ(get_nation_name_plural(0), "");
  EXPECT_EQ(get_nation_leader_sex(0, "Ama"), 0);
  EXPECT_EQ(check_nation_leader_name(0, "Ama"), 1);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: get_nation_name before nations setup",
                          "1: get_nation_name_plural before nations setup",
                          "1: get_nation_leader_sex before nations setup",
                          "1: check_nation_leader_name before nations setup",
                      }));
}

TEST_F(NationTest, LeadersAndNames)
{
  nations_make();
  EXPECT_STREQ(get_nation_name(1), "Belor");
  EXPECT_STREQ(get_nation_name_plural(1), "Belori");
  EXPECT_EQ(get_nation_leader_sex(1, "Ama"), 0);
  EXPECT_EQ(get_nation_leader_sex(1, "Boru"), 1);
  // A name that is not among the leaders gives 1, while the missing table above gives 0.
  EXPECT_EQ(get_nation_leader_sex(1, "Nobody"), 1);
  EXPECT_EQ(check_nation_leader_name(1, "Boru"), 1);
  // The comparison is case sensitive.
  EXPECT_EQ(check_nation_leader_name(1, "boru"), 0);
  int count = 0;
  char **names = get_nation_leader_names(1, &count);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(names[1], "Boru");
  EXPECT_EQ(get_nation_city_style(1), 3);
  game.players[0].race = 1;
  EXPECT_EQ(get_nation_by_plr(&game.players[0]), &nations[1]);
  EXPECT_TRUE(captured.empty());

  // With two entries the valid ids are 0 and 1, so 2 is the first one past the end.
  EXPECT_STREQ(get_nation_name(2), "");
  EXPECT_EQ(check_nation_leader_name(-1, "Ama"), 1);
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: Bad nation id 2 (count 2) in get_nation_name",
                          "1: Bad nation id -1 (count 2) in check_nation_leader_name",
                      }));
}

TEST_F(NationTest, BadNumbersEndTheProgramWhereCallersCannotGoOn)
{
  nations_make();
  EXPECT_THROW(get_nation_by_idx(2), fatal_stop);
  EXPECT_EQ(captured.back(), "0: Bad nation id 2 (count 2) in get_nation_by_idx");
  // NATION_NONE is logged as 63, far beyond the count of 2, so a player without a nation is
  // stopped by the same range check.
  game.players[0].race = NATION_NONE;
  EXPECT_THROW(get_nation_by_plr(&game.players[0]), fatal_stop);
  EXPECT_EQ(captured.back(), "0: Bad nation id 63 (count 2) in get_nation_by_plr");
  int count = 0;
  EXPECT_THROW(get_nation_leader_names(5, &count), fatal_stop);
  EXPECT_THROW(get_nation_city_style(-1), fatal_stop);
  EXPECT_EQ(captured.back(), "0: Bad nation id -1 (count 2) in get_nation_city_style");
}

TEST_F(NationTest, ReleaseFreesTheTable)
{
  nations_make();
  nations_release(2);
  EXPECT_EQ(nations, nullptr);
  nations_release(2); // nothing left to free
  // TearDown releases by this count, and the two entries are already gone.
  game.nations_loaded = 0;
}

}  // namespace
