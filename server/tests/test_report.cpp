// The reports a player asks for, as the pages it receives: the wonders of
// the world, the five greatest cities and the demographics with their
// ranks and the best nation of each row.
#include <gtest/gtest.h>

#include <string>

#include "pages_fixture.h"
#include "report.h"

namespace {

using Report = Pages;

std::string padded(const std::string &text, size_t width)
{
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A demography row: the name in 18 columns, the value in 18 after a blank,
// the rank right-aligned in 6 after a blank.
std::string row(const std::string &name, const std::string &value, const std::string &rank = "",
                const std::string &best = "")
{
  std::string line = padded(name, 18);
  if (!value.empty()) {
    line += " " + padded(value, 18);
  }
  if (!rank.empty()) {
    line += " " + std::string(6 - rank.size(), ' ') + rank;
  }
  return line + best + "\n";
}

TEST_F(Report, WondersBuiltAndDestroyed)
{
  wonders_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Traveler's Report:\nWonders of the World\n");

  city *aaa = make_city(1, 3, 3, 2, "Aaa");
  aaa->improvements[B_WONDER_TRADE] = 1;
  game.wonder_city_ids[B_WONDER_TRADE] = aaa->id;
  game.wonder_city_ids[B_WONDER_HAPPY] = 29999;  // its city is gone
  wonders_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Traveler's Report:\nWonders of the World\n"
                        "Building 41(B) in Aaa (Belor)\n"
                        "Building 48 has been DESTROYED\n");
  EXPECT_TRUE(pages_to(1).empty());
}

// Value 5 x wonders + size; the five best, best first.
TEST_F(Report, TheFiveGreatestCities)
{
  top_cities_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Traveler's Report:\nThe Five Greatest Cities in the World!\n");

  make_city(0, 1, 1, 1, "Aaa");
  const struct {
    int owner, x, y, size;
    const char *name;
  } cities[] = {
      {1, 4, 1, 3, "Bbb"}, {2, 7, 1, 6, "Ccc"}, {0, 1, 4, 2, "Ddd"},
      {1, 4, 4, 8, "Eee"}, {2, 7, 4, 4, "Fff"}, {0, 1, 7, 5, "Ggg"},
  };
  for (const auto &c : cities) {
    make_city(c.owner, c.x, c.y, c.size, c.name);
  }
  city *ddd = game_city_by_name("Ddd");
  ddd->improvements[B_WONDER_TRADE] = 1;
  ddd->improvements[B_WONDER_HAPPY] = 1;
  top_cities_report(&game.players[2]);
  EXPECT_EQ(page_to(2), "Traveler's Report:\nThe Five Greatest Cities in the World!\n"
                        " 1: The Ardan City of Ddd of size 2, with 2 wonders\n"
                        " 2: The Belor City of Eee of size 8, with 0 wonders\n"
                        " 3: The Corven City of Ccc of size 6, with 0 wonders\n"
                        " 4: The Ardan City of Ggg of size 5, with 0 wonders\n"
                        " 5: The Corven City of Fff of size 4, with 0 wonders\n");
}

class Demographics : public Report {
protected:
  void SetUp() override
  {
    Report::SetUp();
    player_score &s = game.players[0].score;
    s.population = 1234567;
    s.landarea = 12000;
    s.settledarea = 3000;
    s.techout = 30;
    s.mfg = 42;
    s.bnp = 1000;
    s.units = 3;
    s.pollution = 7;
    // 40 bulbs an advance: 30 a turn is 75%.
    game.players[0].research.researchpoints = 4;
    game.techlevel = 10;
  }
};

// Every row in the table's order, each ranked first among one player; no
// best column, since nobody holds an embassy with itself.
TEST_F(Demographics, TheDefaultSettingInAOnePlayerGame)
{
  players_set(1);
  ASSERT_STREQ(game.demography, "NASRLPEMOqrb");
  demographics_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Demographics Report:\nThe Monarchy of the Ardani\n" +
                            row("Population", "1,234,567", "(1st)") +
                            row("Land Area", "12,000 sq. mi.", "(1st)") +
                            row("Settled Area", "3,000 sq. mi.", "(1st)") +
                            row("Research Speed", "75%", "(1st)") +
                            row("Literacy", "0%", "(1st)") +
                            row("Production", "42 M tons", "(1st)") +
                            row("Economics", "1,000 M goods", "(1st)") +
                            row("Military Service", "1,500 months", "(1st)") +
                            row("Pollution", "7 tons", "(1st)"));
}

TEST_F(Demographics, TheSettingChoosesRowsAndColumns)
{
  const struct {
    const char *setting;
    std::string page;
  } cases[] = {
      {"qrb", "Demographics Report:\nSorry, the Demographics report is unavailable.\n"},
      {"NASRLPEMO", "Demographics Report:\nSorry, the Demographics report is unavailable.\n"},
      {"", "Demographics Report:\nSorry, the Demographics report is unavailable.\n"},
      {"NAq", "Demographics Report:\nThe Monarchy of the Ardani\n" + row("Population", "1,234,567") +
                  row("Land Area", "12,000 sq. mi.")},
      // The table's order, whatever the setting's.
      {"rOqN", "Demographics Report:\nThe Monarchy of the Ardani\n" +
                   row("Population", "1,234,567", "(1st)") + row("Pollution", "7 tons", "(1st)")},
  };
  players_set(1);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    safe_strcpy_array(game.demography, c.setting);
    demographics_report(&game.players[0]);
    EXPECT_EQ(page_to(0), c.page);
  }
}

TEST_F(Demographics, OrdinalsOfTheRanks)
{
  const struct {
    int rank;
    const char *text;
  } cases[] = {{1, "(1st)"},   {2, "(2nd)"},   {3, "(3rd)"},   {4, "(4th)"}, {11, "(11th)"},
               {12, "(12th)"}, {13, "(13th)"}, {21, "(21th)"}, {0, "(??th)"}};
  for (const auto &c : cases) {
    EXPECT_EQ(demography_row_text(c.rank, true), c.text) << c.rank;
  }
  EXPECT_EQ(demography_row_text(22, false), "22th");
}

// Ranks count the live nations that do better (fewer months of service and
// fewer tons of pollution are better); the best nation is shown only to a
// player with an embassy there, the lower number winning a tie.
TEST_F(Demographics, RanksAndTheBestNationWithAnEmbassy)
{
  players_set(5);
  for (int i = 1; i < 5; i++) {
    game.players[i].race = i % 3;
    game.players[i].score = game.players[0].score;
  }
  game.players[1].score.population = 2000000;
  game.players[1].score.pollution = 3;
  game.players[2].score.pollution = 3;
  game.players[2].score.units = 0;
  game.players[3].is_alive = 0;
  game.players[3].score.population = 9000000;
  game.players[4].ai.is_barbarian = 1;
  game.players[4].score.population = 9000000;
  safe_strcpy_array(game.demography, "NMOrb");
  demographics_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Demographics Report:\nThe Monarchy of the Ardani\n" +
                            row("Population", "", "(2nd)") + row("Military Service", "", "(2nd)") +
                            row("Pollution", "", "(3rd)"));

  game.players[0].embassy = 1u << 1;
  demographics_report(&game.players[0]);
  EXPECT_EQ(page_to(0), "Demographics Report:\nThe Monarchy of the Ardani\n" +
                            row("Population", "", "(2nd)", "   Belori: 2,000,000") +
                            row("Military Service", "", "(2nd)") +
                            row("Pollution", "", "(3rd)", "   Belori: 3 tons"));
}

}  // namespace
