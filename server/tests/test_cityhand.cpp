// The city requests' rules on hand-made cities: the completion prices,
// production changes between the classes with their notices, the
// worklist, and the moves of citizens between squares and specialists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city_turn_fixture.h"
#include "cityhand.h"
#include "events.h"
#include "packets_request.h"

namespace {

// Calls the handlers directly as player 0, with no connection between, so a test reads the result
// from the city and player themselves and the notices from the fixture's record.
class CityHandTest : public CityTurnTest {
public:
  // Points at the slot in the game's own table, not at a copy, so gold set through it is the gold
  // the handlers spend.
  player *ann = &game.players[0];

  static city_request_packet request_for(const city *pcity)
  {
    city_request_packet request = {};
    request.city_id = pcity->id;
    worklist_set_empty(&request.worklist);
    return request;
  }

  // The target is an id in one of two separate tables, and is_unit says which: the same number can
  // name a unit type or an improvement.
  void change(city *pcity, int target, bool is_unit)
  {
    city_request_packet request = request_for(pcity);
    request.build_id = target;
    request.is_build_id_unit_id = is_unit ? 1 : 0;
    handle_city_change(ann, &request);
  }

  // The handler is a parameter so that one helper serves both directions of a citizen's move. The
  // coordinates are those of the city map, whose centre is (2, 2), not of the world.
  void square_request(city *pcity, void (*handler)(player *, const city_request_packet *), int cx,
                      int cy)
  {
    city_request_packet request = request_for(pcity);
    request.worker_x = cx;
    request.worker_y = cy;
    handler(ann, &request);
  }
};

// A unit's price is 2 x missing + missing squared / 20, doubled on an empty stock: for 30 missing,
// 60 + 45 = 105, doubled to 210. The improvement's 40 missing shields cost 2 each, 80; the empty
// wonder's 200 cost 8 each, 1600.
TEST_F(CityHandTest, TheCompletionPriceDependsOnTheKindAndTheStock)
{
  const struct {
    const char *name;
    bool is_unit;
    int target;
    int cost;
    int stock;
    int price;
  } cases[] = {
    {"a unit 10 of 30", true, U_SETTLERS, 30, 10, 60},
    {"a unit 0 of 30 costs double", true, U_SETTLERS, 30, 0, 210},
    {"an improvement 20 of 60", false, B_TEMPLE, 60, 20, 80},
    {"a wonder 0 of 200", false, B_WONDER_LIBRARY, 200, 0, 1600},
    {"nothing left to buy", true, U_SETTLERS, 30, 30, 0},
  };
  for (const auto &c : cases) {
    case_reset();
    city *pcity = make_city(0, 3, 3, 2, "Home");
    pcity->is_building_unit = c.is_unit ? 1 : 0;
    pcity->currently_building = c.target;
    pcity->shield_stock = c.stock;
    // More than the dearest case, 1600, so the treasury never decides the outcome in this table.
    ann->economic.gold = 5000;
    city_buy_now(ann, pcity);
    EXPECT_EQ(ann->economic.gold, 5000 - c.price) << c.name;
    EXPECT_EQ(pcity->shield_stock, c.price ? c.cost : c.stock) << c.name;
    // A price of zero counts as no purchase: the flag stays clear and the city may still buy this
    // turn.
    EXPECT_EQ(pcity->did_buy, c.price ? 1 : 0) << c.name;
    if (c.price) {
      std::string text = std::string("Game: ") + (c.is_unit ? "Settlers" : impr_types[c.target].name)
                         + " bought in Home for " + std::to_string(c.price) + " gold.";
      EXPECT_EQ(notices_to(0), std::vector<std::string>{text}) << c.name;
      EXPECT_EQ(event_of(text), c.is_unit ? E_UNIT_BUY : E_IMP_BUY) << c.name;
    }
  }
  // A price above the treasury is ignored without a word.
  case_reset();
  city *pcity = make_city(0, 3, 3, 2, "Home");
  unit_build_set(pcity, U_SETTLERS);
  // One gold short of the 210 that Settlers cost on an empty stock.
  ann->economic.gold = 209;
  city_buy_now(ann, pcity);
  EXPECT_EQ(ann->economic.gold, 209);
  EXPECT_EQ(pcity->did_buy, 0);
  EXPECT_TRUE(kept_notices.empty());
  // Coinage is not for sale, nor are units of a city in disorder.
  building_set(pcity, B_COINAGE);
  city_buy_now(ann, pcity);
  unit_build_set(pcity, U_SETTLERS);
  pcity->anarchy = 1;
  // The gold is still 209, too little for the Settlers, yet the notice comes: disorder is checked
  // before the treasury.
  city_buy_now(ann, pcity);
  EXPECT_EQ(notices_to(0), (std::vector<std::string>{
                               "Game: You don't buy Building 67!",
                               "Game: Can't buy units when city is in disorder."}));
}

TEST_F(CityHandTest, ChangingClassHalvesTheStockAndChangingBackRestoresIt)
{
  game.year = -3000;
  city *pcity = make_city(0, 3, 3, 2, "Home");
  unit_build_set(pcity, U_WARRIORS);
  pcity->shield_stock = 21;
  // As the turn began.
  pcity->before_change_shields = 21;
  // The penalty is worked out from this record of the turn's start, not from the current stock,
  // which is why a change of class can be undone without loss.
  pcity->changed_from_id = U_WARRIORS;
  pcity->changed_from_is_unit = 1;
  change(pcity, U_SETTLERS, true);
  EXPECT_EQ(pcity->shield_stock, 21) << "within the units";
  change(pcity, B_TEMPLE, false);
  // 21 / 2 in whole numbers is 10.
  EXPECT_EQ(pcity->shield_stock, 10) << "to an improvement";
  change(pcity, B_GRANARY, false);
  // A second halving would leave 5; the penalty is not taken again within the class.
  EXPECT_EQ(pcity->shield_stock, 10) << "within the improvements";
  change(pcity, U_WARRIORS, true);
  // Doubling the 10 would give only 20, so the 21 must come from the record.
  EXPECT_EQ(pcity->shield_stock, 21) << "back to the units";
  EXPECT_EQ(pcity->currently_building, U_WARRIORS);
  EXPECT_EQ(notices_to(0).back(), "Game: Home is building Warriors.");
  // A unit the city cannot build is no target: the change is ignored.
  kept_notices.clear();
  change(pcity, U_PIKEMEN, true);
  EXPECT_EQ(pcity->currently_building, U_WARRIORS);
  EXPECT_TRUE(kept_notices.empty());
}

TEST_F(CityHandTest, EverybodyHearsOfAWonderStartedAndStopped)
{
  city *pcity = make_city(0, 3, 3, 2, "Home");
  // Starting from an ordinary building means that the first change starts a wonder without
  // stopping another.
  building_set(pcity, B_TEMPLE);
  change(pcity, B_WONDER_LIBRARY, false);
  const std::string started =
      "Game: The Ardani have started building The Building 46(w) in Home.";
  for (int p = 0; p < game.nplayers; p++) {
    EXPECT_EQ(notices_to(p).back(), started) << p;
  }
  EXPECT_EQ(event_of(started), E_WONDER_STARTED);
  kept_notices.clear();
  change(pcity, B_TEMPLE, false);
  const std::string stopped =
      "Game: The Ardani have stopped building The Building 46(w) in Home.";
  for (int p = 0; p < game.nplayers; p++) {
    // The stop is announced before the city's new target, hence front() here, while a start is
    // announced last, hence back() above.
    EXPECT_EQ(notices_to(p).front(), stopped) << p;
  }
  EXPECT_EQ(event_of(stopped), E_WONDER_STOPPED);
  // The worklist's and the advisor's changes stop a wonder silently.
  city_switch_target(ann, pcity, B_WONDER_LIBRARY, false, E_NOEVENT);
  kept_notices.clear();
  // The last argument tells on whose behalf the target changes. It selects the wording of the
  // owner's notice and keeps the other players from hearing of the stop.
  city_switch_target(ann, pcity, B_TEMPLE, false, E_WORKLIST);
  EXPECT_EQ(notices_to(1), std::vector<std::string>{});
  EXPECT_EQ(notices_to(0),
            std::vector<std::string>{"Game: Home is building Temple from the worklist."});
}

TEST_F(CityHandTest, TheWorklistIsReplacedWhole)
{
  city *pcity = make_city(0, 3, 3, 2, "Home");
  // An old entry has to be there first, or replacing the list could not be told from appending to
  // it.
  worklist_fill(pcity, {B_GRANARY});
  city_request_packet request = request_for(pcity);
  request.worklist.ids[0] = B_TEMPLE;
  // One list holds both kinds: improvements by their bare id, units with WORKLIST_UNIT_BASE added,
  // and WORKLIST_END after the last entry.
  request.worklist.ids[1] = WORKLIST_UNIT_BASE + U_WARRIORS;
  request.worklist.ids[2] = WORKLIST_END;
  safe_strcpy_array(request.worklist.name, "plan");
  handle_city_worklist(ann, &request);
  EXPECT_EQ(pcity->worklist->ids[0], B_TEMPLE);
  EXPECT_EQ(pcity->worklist->ids[1], WORKLIST_UNIT_BASE + U_WARRIORS);
  EXPECT_EQ(pcity->worklist->ids[2], WORKLIST_END);
}

TEST_F(CityHandTest, CitizensMoveBetweenSquaresAndSpecialists)
{
  // Size 2, working (1,2) and (2,1).
  city *pcity = make_city(0, 3, 3, 2, "Home");
  square_request(pcity, handle_city_make_specialist, 1, 2);
  EXPECT_EQ(pcity->city_map[1][2], C_TILE_EMPTY);
  EXPECT_EQ(pcity->nelvis, 1);
  // Nobody works this corner, so the request changes nothing and only brings the notice.
  square_request(pcity, handle_city_make_specialist, 4, 4);
  EXPECT_EQ(notices_to(0), std::vector<std::string>{"Game: you don't have a worker here."});

  square_request(pcity, handle_city_make_worker, 3, 2);
  EXPECT_EQ(pcity->city_map[3][2], C_TILE_WORKER);
  EXPECT_EQ(pcity->nelvis, 0);
  // No specialist left: nothing to put to work.
  square_request(pcity, handle_city_make_worker, 2, 3);
  EXPECT_EQ(pcity->city_map[2][3], C_TILE_EMPTY);

  // The centre asks for a new arrangement of everybody.
  pcity->city_map[3][2] = C_TILE_EMPTY;
  // Taking a worker off by hand needs an entertainer in exchange, or the citizens would no longer
  // add up to the city's size.
  pcity->nelvis = 1;
  square_request(pcity, handle_city_make_specialist, 2, 2);
  int workers = 0;
  for (int cx = 0; cx < CITY_MAP_SIZE; cx++) {
    for (int cy = 0; cy < CITY_MAP_SIZE; cy++) {
      workers += pcity->city_map[cx][cy] == C_TILE_WORKER;
    }
  }
  // Which squares get chosen is left open; only the sum is fixed. The centre is worked without
  // using a citizen, so size 2 gives 3.
  EXPECT_EQ(workers + pcity->nelvis + pcity->nscientist + pcity->ntaxman, pcity->size + 1);
  EXPECT_EQ(pcity->city_map[2][2], C_TILE_WORKER);
}

TEST_F(CityHandTest, EntertainersChangeKindOnlyInABigCity)
{
  // The two sizes on either side of the limit: at 4 the entertainer stays, at 5 he becomes a
  // scientist.
  for (int size : {4, 5}) {
    case_reset();
    city *pcity = make_city(0, 3, 3, size, "Home");
    city_square_set_state(pcity, 1, 2, C_TILE_EMPTY);
    pcity->nelvis = 1;
    city_request_packet request = request_for(pcity);
    // The kinds are numbered 0 for entertainers, 1 for scientists and 2 for taxmen.
    request.specialist_from = 0;
    request.specialist_to = 1;
    handle_city_change_specialist(ann, &request);
    EXPECT_EQ(pcity->nscientist, size >= 5 ? 1 : 0) << size;
    EXPECT_EQ(pcity->nelvis, size >= 5 ? 0 : 1) << size;
  }
  // Scientists may become taxmen in any city; any other "to" entertains.
  case_reset();
  city *pcity = make_city(0, 3, 3, 2, "Home");
  city_square_set_state(pcity, 1, 2, C_TILE_EMPTY);
  pcity->nscientist = 1;
  city_request_packet request = request_for(pcity);
  request.specialist_from = 1;
  request.specialist_to = 2;
  handle_city_change_specialist(ann, &request);
  EXPECT_EQ(pcity->ntaxman, 1);
  request.specialist_from = 2;
  // 9 is no kind at all, so the taxman becomes an entertainer: ntaxman goes from 1 to 0 and nelvis
  // from 0 to 1.
  request.specialist_to = 9;
  handle_city_change_specialist(ann, &request);
  EXPECT_EQ(pcity->ntaxman, 0);
  EXPECT_EQ(pcity->nelvis, 1);
}

}  // namespace
