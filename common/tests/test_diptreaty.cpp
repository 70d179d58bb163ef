/*
 * Exercises the clause list of a treaty between two players and the two acceptance flags kept
 * beside it. Each test starts from a treaty set up for players 0 and 1, edits it through the add
 * and drop calls, and compares the outcome with a flat text table. The calls return 1 when the
 * table changed, which also withdraws both acceptances, and 0 when the request left everything as
 * it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diptreaty.h"
#include "game.h"
#include "player.h"

namespace {

class Treaty : public testing::Test {
protected:
  treaty t;
  player *ann = &game.players[0];
  player *bo = &game.players[1];

  void SetUp() override { treaty_setup(&t, ann, bo); }
  void TearDown() override { treaty_clauses_free(&t); }

  // "type from value" of each clause, in order.
  std::vector<std::string> table()
  {
    std::vector<std::string> rows;
    // The giver is 0 for ann and 1 for anyone else, so "4 0 102" is a clause of type 4 given by
    // ann with value 102.
    for (const clause *c : genlist_items<clause>(&t.clauses)) {
      rows.push_back(std::to_string(c->type) + (c->from == ann ? " 0 " : " 1 ")
                     + std::to_string(c->value));
    }
    return rows;
  }

  void accept_both()
  {
    t.accept0 = 1;
    t.accept1 = 1;
  }

  // True while either side accepts, so expecting false demands that both flags were cleared.
  bool accepted() const { return t.accept0 || t.accept1; }
};

TEST_F(Treaty, SetupWorksOnZeroedMemoryAndStoresThePair)
{
  // This memory never went through a constructor, so setup alone has to make the clause list
  // usable for the add below.
  auto *raw = static_cast<treaty *>(calloc(1, sizeof(treaty)));
  treaty_setup(raw, bo, ann);
  EXPECT_EQ(raw->plr0, bo);
  EXPECT_EQ(raw->plr1, ann);
  EXPECT_EQ(raw->accept0, 0);
  EXPECT_EQ(raw->accept1, 0);
  EXPECT_EQ(treaty_add_clause(raw, bo, CLAUSE_MAP, 0), 1);
  treaty_clauses_free(raw);
  EXPECT_EQ(clause_list_count(&raw->clauses), 0);
  free(raw);
}

TEST_F(Treaty, ADuplicateChangesNothingAndKeepsTheAcceptances)
{
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_ADVANCE, 4), 1);
  accept_both();
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_ADVANCE, 4), 0);
  EXPECT_TRUE(t.accept0 && t.accept1);
  // Another giver or value is another clause.
  EXPECT_EQ(treaty_add_clause(&t, bo, CLAUSE_ADVANCE, 4), 1);
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_ADVANCE, 5), 1);
  EXPECT_EQ(table(), (std::vector<std::string>{"0 0 4", "0 1 4", "0 0 5"}));
}

TEST_F(Treaty, GoldOfOneGiverIsOneClauseOfTheLastAmount)
{
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_GOLD, 50), 1);
  accept_both();
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_GOLD, 80), 1);
  EXPECT_FALSE(accepted());
  EXPECT_EQ(treaty_add_clause(&t, bo, CLAUSE_GOLD, 30), 1);
  EXPECT_EQ(table(), (std::vector<std::string>{"1 0 80", "1 1 30"}));
}

TEST_F(Treaty, ANewPactTakesThePlaceOfTheOneOnTheTable)
{
  treaty_add_clause(&t, bo, CLAUSE_MAP, 0);
  treaty_add_clause(&t, bo, CLAUSE_CEASEFIRE, 0);
  treaty_add_clause(&t, ann, CLAUSE_SEAMAP, 0);
  accept_both();
  // Whoever offers the peace, the cease-fire's place and giver stay.
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_PEACE, 0), 1);
  EXPECT_FALSE(accepted());
  EXPECT_EQ(treaty_add_clause(&t, ann, CLAUSE_ALLIANCE, 0), 1);
  EXPECT_EQ(table(), (std::vector<std::string>{"2 1 0", "7 1 0", "3 0 0"}));
}

TEST_F(Treaty, DroppingNeedsAnEqualClause)
{
  treaty_add_clause(&t, ann, CLAUSE_CITY, 101);
  treaty_add_clause(&t, ann, CLAUSE_CITY, 102);
  accept_both();
  // Value 101 is on the table, but from ann; the next call has the right giver and a value nobody
  // offered.
  EXPECT_EQ(treaty_drop_clause(&t, bo, CLAUSE_CITY, 101), 0);
  EXPECT_EQ(treaty_drop_clause(&t, ann, CLAUSE_CITY, 103), 0);
  EXPECT_TRUE(t.accept0 && t.accept1);
  EXPECT_EQ(treaty_drop_clause(&t, ann, CLAUSE_CITY, 101), 1);
  EXPECT_FALSE(accepted());
  EXPECT_EQ(table(), (std::vector<std::string>{"4 0 102"}));
}

}  // namespace
