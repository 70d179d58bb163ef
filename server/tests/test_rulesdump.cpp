// The rules dump of the advances on the city rules fixture: each section's
// requirements and effects in their order, advances that cannot be had,
// and a plain file whatever the compress setting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "city_rules_fixture.h"
#include "registry.h"
#include "rulesdump.h"
#include "sectionfile_dump.h"
#include "test_process.h"

namespace {

class RulesDump : public CityRulesTest {
protected:
  void SetUp() override
  {
    CityRulesTest::SetUp();
    path = temp_dir_make() + "/techs.txt";
    for (impr_type &type : impr_types) {
      type.tech_req = A_LAST;
    }
    // Bridge Building: after Construction; brings the Warriors, a temple
    // that counts for more content, a wonder, and two flags.
    advances[T_BRIDGE].req1 = T_FORT;
    advances[T_BRIDGE].flags |= 1 << TF_RAILROAD;
    unit_types[U_WARRIORS].tech_req = T_BRIDGE;
    impr_types[B_TEMPLE].tech_req = T_BRIDGE;
    impr_types[B_WONDER_TRADE].tech_req = T_BRIDGE;
    game.temple_plus = T_BRIDGE;
    // Feudalism: its second requirement only; a government, two unit types,
    // and the Warriors (replaced by its Pikemen) and the city walls out of
    // date.
    advances[T_FEUDAL].req2 = T_BRIDGE;
    test_governments[G_MONARCHY].tech_req = T_FEUDAL;
    unit_types[U_DIPLOMAT].tech_req = T_FEUDAL;
    impr_types[B_CITY_WALLS].tech_req = T_NONE;
    impr_types[B_CITY_WALLS].obsolete_by = T_FEUDAL;
    // Radio can never be had.
    advances[T_AIR].req1 = A_LAST;
    game.compress = 6;
  }

  // The entries of one section of the written file.
  std::string section(const std::string &name)
  {
    sectionfile sf;
    EXPECT_EQ(sectionfile_read_strict(&sf, path.c_str()), 1);
    std::string all = sectionfile_dump(&sf);
    sectionfile_release(&sf);
    size_t start = all.find("[" + name + "]\n");
    if (start == std::string::npos) {
      return "";
    }
    start = all.find('\n', start) + 1;
    return all.substr(start, all.find('[', start) - start);
  }

  std::string path;
};

TEST_F(RulesDump, EachAdvanceWithItsRequirementsAndEffectsInOrder)
{
  ASSERT_EQ(rules_dump_techs(path.c_str()), 1);
  EXPECT_EQ(section("tech_0"), "name=\"None\"\n");
  EXPECT_EQ(section("tech_1"), "name=\"Bridge Building\"\n"
                               "req0=\"Construction\"\n"
                               "effect0=\"unit: Warriors\"\n"
                               "effect1=\"impr: Temple\"\n"
                               "effect2=\"wonder: Building 41\"\n"
                               "effect3=\"special: bridges\"\n"
                               "effect4=\"special: railroads\"\n"
                               "effect5=\"special: Temple +1\"\n");
  EXPECT_EQ(section("tech_5"), "name=\"Radio\"\nexists=0\n");
  EXPECT_EQ(section("tech_8"), "name=\"Feudalism\"\n"
                               "req1=\"Bridge Building\"\n"
                               "effect0=\"gov: Monarchy\"\n"
                               "effect1=\"unit: Pikemen\"\n"
                               "effect2=\"unit: Diplomat\"\n"
                               "effect3=\"obs-unit: Warriors\"\n"
                               "effect4=\"obs-impr: Building 7\"\n");
  // The Pikemen go out of date with the Musketeers' advance.
  EXPECT_EQ(section("tech_9"), "name=\"Gunpowder\"\n"
                               "effect0=\"unit: Musketeers\"\n"
                               "effect1=\"obs-unit: Pikemen\"\n");
  // Plain text under compress 6.
  EXPECT_NE(file_read_all(path).find("[tech_0]\nname=\"None\"\n"), std::string::npos);
}

TEST_F(RulesDump, NothingIsWrittenWithoutAdvancesOrAPlaceForTheFile)
{
  EXPECT_EQ(rules_dump_techs((temp_dir_make() + "/missing/techs.txt").c_str()), 0);
  game.num_tech_types = 0;
  EXPECT_EQ(rules_dump_techs(path.c_str()), 0);
  EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

}  // namespace
