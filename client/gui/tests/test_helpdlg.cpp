// The help browser in the X start-up of this process: the shipped help
// file with small hand-made rules, opened the ways the menus and dialogs
// open it; the page of each kind with its figures, the technology tree
// with its colours, folded and unfolded with the pointer, rows picked with
// the pointer, the ways it closes; and the default rules of the real
// qelserver in a running game.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/Tree.h>

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "capability.h"
#include "citydlg_record.h"
#include "clinet.h"
#include "colors.h"
#include "game.h"
#include "government.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "gui_test_support.h"
#include "helpdlg.h"
#include "improvement.h"
#include "map.h"
#include "mem.h"
#include "menu.h"
#include "packets_request.h"
#include "qelclient.h"
#include "rand.h"
#include "real_game.h"
#include "server_process.h"
#include "support.h"
#include "tech.h"
#include "unit.h"
#include "unittype.h"
#include "widget_probe.h"

namespace {

// Each id is an index into advances[], so the order has to match the rows of the table in
// rules_make. Id 0 is the "None" entry, which is why TECHS is 6 for five real advances.
enum { BRONZE = 1, MASONRY = 2, MYSTICISM = 3, LOST_ART = 4, ASTRONOMY = 5, TECHS = 6 };
enum { WARRIORS = 0, PHALANX = 1, RELIC = 2 };
enum { GRASSLAND = 0, HILLS = 1, FOREST = 2 };

// Allocating a name again in the same colormap gives the pixel of the colour shown on the screen,
// so the result can be compared directly with a widget's background.
unsigned long colour_pixel(const char *name)
{
  XColor exact;
  XColor screen;
  XAllocNamedColor(display, colormap, name, &screen, &exact);
  return screen.pixel;
}

// A snapshot of one button of the technology tree. The parent is null for a node that stands at
// the top. The widgets belong to the dialog, so a node is good only until the tree drops it by
// folding or by showing another page.
struct tree_node {
  Widget widget;
  std::string label;
  Widget parent;
  unsigned long background;
};

class HelpDialog : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The connect dialog of pre-game would stand in front.
    ASSERT_TRUE(pre_game_reached());
    XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
    rules_make();
    // The flag is raised before the boot, so the topics are made with the hand-made rules. Those
    // rules must therefore be complete by now. HelpInAGame boots with the flag at 0 to get the
    // plain topics alone.
    help_texts_booted = 1;
    boot_help_texts();
  }
  void TearDown() override
  {
    // The browser goes first, while the rules its page was made from still exist.
    help_dialog_close();
    // The test on g covers a set-up that stopped before the governments were allocated. Monarchy's
    // help text is still null from the zeroed allocation, which free accepts.
    for (government *g = governments; g && g < governments + game.government_count; g++) {
      free(g->helptext);
    }
    free(governments);
    governments = nullptr;
    game.government_count = 0;
    help_texts_booted = 0;
    game.own_player = nullptr;
    MainWindowTest::TearDown();
  }

  // Fills the global rule tables by hand. The figures the tests expect are worked out from the
  // numbers here, so a change to one of them has to be followed into the expectations.
  void rules_make()
  {
    game.num_tech_types = TECHS;
    // Masonry needs Bronze Working, and Mysticism needs both, so Bronze Working turns up twice in
    // the tree of Mysticism. Lost Art has A_LAST for its requirements, which marks an advance that
    // cannot be had; Astronomy leans on it to bring a "Removed" node into its tree.
    const struct {
      const char *name;
      int req1, req2;
    } techs[TECHS] = {{"None", 0, 0},          {"Bronze Working", 0, 0},
                      {"Masonry", BRONZE, 0},  {"Mysticism", BRONZE, MASONRY},
                      {"Lost Art", A_LAST, A_LAST}, {"Astronomy", MYSTICISM, LOST_ART}};
    for (int t = 0; t < TECHS; t++) {
      advances[t] = advance{};
      safe_strcpy_array(advances[t].name, techs[t].name);
      advances[t].req1 = techs[t].req1;
      advances[t].req2 = techs[t].req2;
    }
    // The table is global, so every entry is blanked first. Only the two made below have a name
    // and an advance that can be reached.
    for (int id = 0; id < B_LAST; id++) {
      impr_types[id].name[0] = '\0';
      impr_types[id].tech_req = A_LAST;
    }
    improvement_make(B_TAX_2, "Bank", MASONRY, 80, 2, false);
    improvement_make(B_WONDER_HAPPY, "Colossus", BRONZE, 200, 0, true);
    // This has to follow improvement_make, which sets obsolete_by to A_NONE.
    impr_types[B_WONDER_HAPPY].obsolete_by = ASTRONOMY;

    game.num_unit_types = 3;
    unit_make(WARRIORS, "Warriors", A_NONE, PHALANX);
    unit_types[WARRIORS].uk_shield = 1;
    unit_types[WARRIORS].uk_food = 1;
    unit_make(PHALANX, "Phalanx", BRONZE, -1);
    // A_LAST as the required advance makes the page say "(Never)", where A_NONE, as for the
    // Warriors, gives "None".
    unit_make(RELIC, "Relic", A_LAST, -1);
    // Comes after the last unit_make, so that the cache is built from these three types.
    role_cache_rebuild();

    terrain_make(GRASSLAND, "Grassland", 1, 10, {2, 0, 0});
    // Only the first special gets a name and a yield here. The page then reads "Resources F/R/T:"
    // with 2/1/0 and leaves both labels of the second special empty.
    safe_strcpy_array(tile_types[GRASSLAND].special_1_name, "Resources");
    tile_types[GRASSLAND].food_special_1 = 2;
    tile_types[GRASSLAND].shield_special_1 = 1;
    // Covers four wordings at once: a road without gain shows "no extra / 2", irrigation that
    // keeps the terrain "+1 Food / 5", mining that changes it "Forest / 10", and no transformation
    // "n/a".
    terrain_work(GRASSLAND, 0, 2, {GRASSLAND, 1, 5}, {FOREST, 0, 10}, {T_NO_RESULT, 0});
    terrain_make(HILLS, "Hills", 2, 20, {1, 0, 0});
    // Irrigation names Hills itself but adds nothing, so the page says "n/a" in spite of the time
    // of 10. Mining keeps the terrain too and adds 3, which gives "+3 Res. / 10".
    terrain_work(HILLS, 1, 4, {HILLS, 0, 10}, {HILLS, 3, 10}, {GRASSLAND, 24});
    terrain_make(FOREST, "Forest", 2, 12, {1, 2, 0});
    terrain_work(FOREST, 0, 4, {GRASSLAND, 0, 5}, {T_NO_RESULT, 0, 0}, {GRASSLAND, 24});

    game.government_count = 2;
    // Zeroed memory matters here: Monarchy never gets a help text, and TearDown frees the pointer
    // of both entries.
    governments = static_cast<government *>(QEL_CALLOC(2, sizeof(government)));
    const char *gov_names[] = {"Despotism", "Monarchy"};
    for (int g = 0; g < 2; g++) {
      governments[g].index = g;
      safe_strcpy_array(governments[g].name, gov_names[g]);
    }
    governments[0].helptext = QEL_STRDUP("Rule by force.");

    game.nplayers = 1;
    game.own_player = player_by_number(0);
    // An earlier test's game may have left the player knowing more.
    for (int t = 0; t < A_LAST; t++) {
      tech_state_set(game.own_player, t, TECH_UNKNOWN);
    }
    tech_state_set(game.own_player, A_NONE, TECH_KNOWN);
    tech_state_set(game.own_player, BRONZE, TECH_KNOWN);
    // Comes after the known advances are set, since the other states follow from them. With Bronze
    // Working known, Masonry lacks nothing but itself and shows yellow, while Mysticism still
    // lacks Masonry and shows red.
    research_recompute_states(game.own_player);
  }

  // Fills one entry and leaves it never obsolete. A caller that wants it to become obsolete sets
  // obsolete_by afterwards.
  void improvement_make(int id, const char *name, int tech, int cost, int upkeep, bool wonder)
  {
    impr_type &b = impr_types[id];
    safe_strcpy_array(b.name, name);
    b.tech_req = tech;
    b.build_cost = cost;
    b.upkeep = upkeep;
    b.is_wonder = wonder;
    b.obsolete_by = A_NONE;
  }

  // Cost, attack and defence are derived from the type number so that the types differ. Phalanx is
  // type 1, so it costs 10 * 2 = 20, attacks with 2 and defends with 3.
  void unit_make(int type, const char *name, int tech, int obsolete_by)
  {
    // Clears what an earlier test left, the upkeep above all: only the Warriors are given one
    // afterwards, and the Phalanx page must show "0".
    unit_types[type] = unit_type{};
    unit_type &u = unit_types[type];
    safe_strcpy_array(u.name, name);
    u.tech_req = tech;
    u.obsolete_by = obsolete_by;
    u.build_cost = 10 * (type + 1);
    u.attack = type + 1;
    u.defense = type + 2;
    // Movement is kept in thirds of a move, so 3 appears on the page as "1 ".
    u.move_rate = 3;
    u.firepower = 1;
    u.hitpoints = 10;
    u.vision_range = 2;
  }

  struct output {
    int food, shield, trade;
  };
  // The defence is given in tenths: 10 is shown as 1.0 and 12 as 1.2. Specials are not touched
  // here.
  void terrain_make(int t, const char *name, int moves, int defense, output out)
  {
    tile_type &tt = tile_types[t];
    safe_strcpy_array(tt.terrain_name, name);
    tt.movement_cost = moves;
    tt.defense_bonus = defense;
    tt.food = out.food;
    tt.shield = out.shield;
    tt.trade = out.trade;
  }

  // What irrigating or mining does to a terrain. A result equal to the terrain's own id keeps it
  // and adds the bonus, another id turns it into that terrain, and T_NO_RESULT means it cannot be
  // done.
  struct work {
    int result, bonus, time;
  };
  // A transformation has no bonus, only the terrain it leads to and the time it takes.
  struct change {
    int result, time;
  };
  void terrain_work(int t, int road_bonus, int road_time, work irrigation, work mining,
                    change transform)
  {
    tile_type &tt = tile_types[t];
    tt.road_trade_incr = road_bonus;
    tt.road_time = road_time;
    tt.irrigation_result = irrigation.result;
    tt.irrigation_food_incr = irrigation.bonus;
    tt.irrigation_time = irrigation.time;
    tt.mining_result = mining.result;
    tt.mining_shield_incr = mining.bonus;
    tt.mining_time = mining.time;
    tt.transform_result = transform.result;
    tt.transform_time = transform.time;
  }

  // Looked up by name on each call and never kept, so it follows the browser through closing and
  // opening again. Null means that no browser is up.
  Widget shell() { return XtNameToWidget(toplevel, "helpdialog"); }
  // The asterisk finds the widget at any depth below the shell, so the tests don't depend on how
  // the forms are nested. The result is null when the page shown has no such part, as with the
  // tree on a government's page.
  Widget part(const char *name)
  {
    return shell() ? XtNameToWidget(shell(), (std::string("*") + name).c_str()) : nullptr;
  }
  std::string title() { return label_of(part("helptitle")); }
  std::string data(const char *name) { return label_of(part(name)); }
  // The page's figures: each data label by name with the text it shows.
  void expect_figures(std::initializer_list<std::pair<const char *, const char *>> figures)
  {
    for (const auto &[name, text] : figures) {
      // A wrong figure doesn't stop the loop, so one run reports all that differ, each with its
      // label's name. The blank at the end of many figures is part of the text compared.
      EXPECT_EQ(data(name), text) << name;
    }
  }
  std::string page_text() { return text_of(part("helptext")); }

  int highlighted_row() { return list_current_row(part("helplist")); }

  // Reads the tree afresh from the widgets, so the number of nodes returned is what is unfolded at
  // this moment. A page without a tree gives an empty list.
  std::vector<tree_node> tree_nodes()
  {
    std::vector<tree_node> nodes;
    Widget tree = part("helptree");
    if (!tree) {
      return nodes;
    }
    WidgetList children = nullptr;
    Cardinal count = 0;
    // Xt hands out its own array of children here, not a copy: it must not be freed, nor used
    // after the tree has changed.
    XtVaGetValues(tree, XtNchildren, &children, XtNnumChildren, &count, nullptr);
    // The tree keeps a hidden widget of its own as the parent of its roots.
    for (Cardinal i = 0; i < count; i++) {
      // Xt may finish a destruction later than it was asked for, so a folded node can still be
      // among the children. Counting it would spoil the sizes the tests compare.
      if (children[i]->core.being_destroyed || !XtIsSubclass(children[i], commandWidgetClass)) {
        continue;
      }
      tree_node node = {children[i], label_of(children[i]), nullptr, 0};
      XtVaGetValues(children[i], XtNtreeParent, &node.parent, XtNbackground, &node.background,
                    nullptr);
      // A parent that is not a button is the tree's hidden widget, so the node is a root and is
      // given a null parent.
      if (node.parent && !XtIsSubclass(node.parent, commandWidgetClass)) {
        node.parent = nullptr;
      }
      nodes.push_back(node);
    }
    return nodes;
  }

  // Finds a node by label and parent together, since one advance can stand in several places:
  // Bronze Working is both under Mysticism and under Masonry. A null parent asks for a root.
  tree_node node_labelled(const std::string &label, Widget parent)
  {
    std::string seen;
    for (const tree_node &node : tree_nodes()) {
      if (node.label == label && node.parent == parent) {
        return node;
      }
      seen += " [" + node.label + "]";
    }
    // The failure is recorded but the test goes on with an empty node. The labels seen are listed
    // with it to show what the tree held instead.
    ADD_FAILURE() << "no node " << label << " among" << seen;
    return {};
  }

  // Raises the browser and lets events run first, so that it is uncovered and drawn before the
  // picture is taken.
  void shot(const std::string &name)
  {
    XRaiseWindow(display, XtWindow(shell()));
    x_events_run(100);
    std::string path = test_output_file(name);
    EXPECT_GE(window_screenshot(test_display(), XtWindow(shell()), path, 4), 4) << path;
    RecordProperty("screenshot", path);
  }
};

}  // namespace

// The three ways are the Close button, the window's close request and a reload of the help texts.
// Between them the browser is asked for again while it is up, which must reuse the window.
TEST_F(HelpDialog, AboutOpensTheBrowserUnderTheVersionTitleAndItClosesThreeWays)
{
  help_dialog_open_string("About");
  ASSERT_NE(shell(), nullptr);
  const char *shell_title = nullptr;
  XtVaGetValues(shell(), XtNtitle, &shell_title, nullptr);
  EXPECT_STREQ(shell_title, "Marovan Help Browser");
  EXPECT_EQ(title(), "Marovan version 1.11.4");
  int row = -1;
  help_topic *about = help_topic_find("About", HT_ANY, &row);
  EXPECT_EQ(page_text(), about->text);
  EXPECT_EQ(highlighted_row(), row);
  EXPECT_EQ(label_of(part("helpclosecommand")), "Close");

  // A tenth of the main window in.
  Dimension width = widget_width(toplevel);
  Dimension height = widget_height(toplevel);
  Position x = 0;
  Position y = 0;
  // Shell positions count from the root window, so the point a tenth into the main window is
  // translated to root coordinates before it is compared.
  XtTranslateCoords(toplevel, static_cast<Position>(width / 10),
                    static_cast<Position>(height / 10), &x, &y);
  Position shell_x = 0;
  Position shell_y = 0;
  XtVaGetValues(shell(), XtNx, &shell_x, XtNy, &shell_y, nullptr);
  EXPECT_EQ(shell_x, x);
  EXPECT_EQ(shell_y, y);
  shot("qelclient-help-about.png");

  // Asked again while up: the same window, another page, its row in view.
  Widget first = shell();
  help_dialog_open_string("Chatline");
  EXPECT_EQ(shell(), first);
  EXPECT_EQ(title(), "Chatline");
  help_topic_find("Chatline", HT_ANY, &row);
  EXPECT_EQ(highlighted_row(), row);
  Position list_y = 0;
  XtVaGetValues(part("helplist"), XtNy, &list_y, nullptr);
  // The list is moved up by the row's share of its height, and so its y is negative. For example,
  // row 10 of 40 topics in a list 800 high gives 10 * 800 / 40 = 200, and y is -200.
  long expected = static_cast<long>(row) * widget_height(part("helplist")) / help_topics_count();
  EXPECT_EQ(-list_y, expected);
  // The program's own name leads to the version title too, just as "About" does.
  help_dialog_open_string("Marovan");
  EXPECT_EQ(title(), "Marovan version 1.11.4");

  simulate_button_click(part("helpclosecommand"));
  x_events_run(50);
  EXPECT_EQ(shell(), nullptr);

  help_dialog_open_string("Units");
  ASSERT_NE(shell(), nullptr);
  x_events_run(50);
  client_window_close(display, XtWindow(shell()));
  // The close request travels through the X server as an event, so the window goes only once
  // events have been run; hence the wait.
  EXPECT_TRUE(x_events_run_until([] { return XtNameToWidget(toplevel, "helpdialog") == nullptr; },
                                 2000));

  // Reloading the help closes the browser, whose list shows the old topics.
  help_dialog_open_string("Units");
  boot_help_texts();
  EXPECT_EQ(shell(), nullptr);
}

TEST_F(HelpDialog, HelpAboutFromTheMenuBarOpensTheVersionPage)
{
  // The real pointer: pressed on "Help", let go over "About".
  XtSetSensitive(toplevel, True);
  menu_record *help = menus[MENU_HELP];
  ASSERT_TRUE(XtIsSensitive(help->button));
  Widget about = nullptr;
  for (menu_entry *e = help->entries; e->id != MENU_END; e++) {
    if (e->id == MENU_HELP_ABOUT) {
      about = e->widget;
    }
  }
  ASSERT_NE(about, nullptr);
  XSync(display, False);
  x_events_run(50);
  Position x = 0;
  Position y = 0;
  XtTranslateCoords(help->button, static_cast<Position>(widget_width(help->button) / 2),
                    static_cast<Position>(widget_height(help->button) / 2), &x, &y);
  // The button is pressed and kept down. The menu stays up only while it is held, so the release
  // comes in a second call, over the entry.
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
  // Static so that the lambda below can use it without a capture.
  static Widget menu_shell;
  menu_shell = help->shell;
  // Waits until the menu can be seen on the screen. A release sent sooner could come before there
  // is an entry under the pointer.
  ASSERT_TRUE(x_events_run_until(
      [] {
        XWindowAttributes attributes;
        return XtIsRealized(menu_shell) && XGetWindowAttributes(display, XtWindow(menu_shell),
                                                                &attributes)
               && attributes.map_state == IsViewable;
      },
      3000));
  Position entry_x = 0;
  Position entry_y = 0;
  Dimension entry_height = 0;
  XtVaGetValues(about, XtNx, &entry_x, XtNy, &entry_y, XtNheight, &entry_height, nullptr);
  // Menu entries have no windows of their own. Their position is relative to the menu's shell, so
  // the shell is the widget to translate from.
  XtTranslateCoords(menu_shell, static_cast<Position>(entry_x + 10),
                    static_cast<Position>(entry_y + entry_height / 2), &x, &y);
  xdotool_run({"mousemove", std::to_string(x), std::to_string(y), "mouseup", "1"});
  ASSERT_TRUE(x_events_run_until([] { return XtNameToWidget(toplevel, "helpdialog") != nullptr; },
                                 3000));
  x_events_run(100);
  const char *shell_title = nullptr;
  XtVaGetValues(shell(), XtNtitle, &shell_title, nullptr);
  EXPECT_STREQ(shell_title, "Marovan Help Browser");
  EXPECT_EQ(title(), "Marovan version 1.11.4");
  int row = -1;
  EXPECT_EQ(page_text(), help_topic_find("About", HT_ANY, &row)->text);
  // Asks the display for a window of that title, where the checks above looked only at the widgets
  // of this process.
  EXPECT_TRUE(titled_window_present(display, "Marovan Help Browser"));
  shot("qelclient-help-about-menu.png");
}

TEST_F(HelpDialog, EachKindOfPageShowsItsFigures)
{
  help_dialog_open_typed("Phalanx", HT_UNITS);
  // A topic made from the rules has a blank before its name, and the title shows it. A name that
  // isn't found is shown as it was asked for, without the blank, as with Colossus below.
  EXPECT_EQ(title(), " Phalanx");
  expect_figures({
      {"helpunitcostdata", "20 "},
      {"helpunitattackdata", "2 "},
      {"helpunitdefdata", "3 "},
      {"helpunitmovedata", "1 "},
      {"helpunitfpdata", "1 "},
      {"helpunithpdata", "10 "},
      {"helpunitvisrangedata", "2 "},
      {"helpunitupkeepdata", "0"},
      {"helpimprreqdata", "Bronze Working"},
      {"helpwonderobsoletedata", "None"},
  });
  // Starts at None, so the check passes only if the label really has a picture of the unit.
  Pixmap picture = None;
  XtVaGetValues(part("helpunittile"), XtNbitmap, &picture, nullptr);
  EXPECT_NE(picture, static_cast<Pixmap>(None));
  shot("qelclient-help-unit.png");

  help_dialog_open_typed("Warriors", HT_UNITS);
  expect_figures({
      {"helpunitupkeepdata", "1 shield, 1 food"},
      {"helpwonderobsoletedata", "Phalanx"},
      {"helpimprreqdata", "None"},
  });

  help_dialog_open_typed("Bank", HT_IMPROVEMENTS);
  expect_figures({
      {"helpimprcostdata", "80 "},
      {"helpimprupkeepdata", "2 "},
      {"helpimprvariantdata", "0 "},
      {"helpimprreqdata", "Masonry"},
  });

  // A wonder asked for as an improvement is not found, and the reverse.
  help_dialog_open_typed("Colossus", HT_IMPROVEMENTS);
  EXPECT_EQ(title(), "Colossus");
  expect_figures({
      {"helpimprcostdata", "0 "},
      {"helpimprupkeepdata", "0 "},
      {"helpimprvariantdata", "0 "},
      {"helpimprreqdata", "(Never)"},
  });
  EXPECT_EQ(page_text(), "Sorry, no help topic for Colossus.\nThis page was auto-generated.\n\n");
  std::vector<tree_node> nodes = tree_nodes();
  // The page for a name that isn't found still builds a tree, of a single node with an empty name
  // and the count 0.
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].label, ":0");
  // The search by kind fails here as well, so the figures are those of an empty page and not the
  // Bank's.
  help_dialog_open_typed("Bank", HT_WONDERS);
  expect_figures({
      {"helpwondervariantdata", "0 "},
      {"helpwonderobsoletedata", "None"},
  });
  help_dialog_open_typed("Colossus", HT_WONDERS);
  expect_figures({
      {"helpimprcostdata", "200 "},
      {"helpwonderobsoletedata", "Astronomy"},
  });

  help_dialog_open_typed("Grassland", HT_TERRAIN);
  expect_figures({
      {"help_terrain_movement_defense_data", "1/1.0"},
      {"help_terrain_food_shield_trade_data", "2/0/0"},
      {"help_terrain_special_1", "Resources F/R/T:"},
      {"help_terrain_special_1_data", "2/1/0"},
      {"help_terrain_special_2", ""},
      {"help_terrain_special_2_data", ""},
      {"help_terrain_road_result_time_data", "no extra / 2"},
      {"help_terrain_irrigation_result_time_data", "+1 Food / 5"},
      {"help_terrain_mining_result_time_data", "Forest / 10"},
      {"help_terrain_transform_result_time_data", "n/a"},
  });
  shot("qelclient-help-terrain.png");
  help_dialog_open_typed("Hills", HT_TERRAIN);
  expect_figures({
      {"help_terrain_movement_defense_data", "2/2.0"},
      {"help_terrain_road_result_time_data", "+1 Trade / 4"},
      {"help_terrain_irrigation_result_time_data", "n/a"},
      {"help_terrain_mining_result_time_data", "+3 Res. / 10"},
      {"help_terrain_transform_result_time_data", "Grassland / 24"},
  });
  help_dialog_open_typed("Forest", HT_TERRAIN);
  expect_figures({
      {"help_terrain_movement_defense_data", "2/1.2"},
      {"help_terrain_irrigation_result_time_data", "Grassland / 5"},
      {"help_terrain_mining_result_time_data", "n/a"},
  });

  help_dialog_open_typed("Despotism", HT_GOVERNMENTS);
  EXPECT_EQ(page_text(), "Rule by force.\n\n");
  // A government's page has no technology tree, so the part is missing altogether and not merely
  // empty.
  EXPECT_EQ(part("helptree"), nullptr);
  help_dialog_open_typed("Republic", HT_GOVERNMENTS);
  EXPECT_EQ(page_text(), "Sorry, no help topic for Republic.\nThis page was auto-generated.\n\n");

  help_dialog_open_string("No Such Topic");
  EXPECT_EQ(title(), "No Such Topic");
  // Opened without a kind, a missing topic gets the first sentence alone. The line about a page
  // made automatically belongs to the typed pages, such as Republic above.
  EXPECT_EQ(page_text(), "Sorry, no help topic for No Such Topic.\n");
  // With no row of its own to mark, an unknown topic leaves the first row highlighted.
  EXPECT_EQ(highlighted_row(), 0);
}

// The number in a label counts the advances still to be learnt, the node's own included. Only
// Bronze Working is known, so it has 0, Masonry 1, and Mysticism 2, for Masonry and itself.
TEST_F(HelpDialog, TheTreeShowsWhatAnAdvanceNeedsAndFoldsUnderThePointer)
{
  help_dialog_open_typed("Mysticism", HT_TECHS);
  EXPECT_EQ(title(), " Mysticism");
  // Two levels below the advance: its requirements and theirs.
  std::vector<tree_node> nodes = tree_nodes();
  // The four are Mysticism, Bronze Working and Masonry below it, and Bronze Working once more
  // below Masonry.
  ASSERT_EQ(nodes.size(), 4u);
  tree_node root = node_labelled("Mysticism:2", nullptr);
  tree_node bronze = node_labelled("Bronze Working:0", root.widget);
  tree_node masonry = node_labelled("Masonry:1", root.widget);
  node_labelled("Bronze Working:0", masonry.widget);
  EXPECT_EQ(root.background, colour_pixel("red"));
  EXPECT_EQ(bronze.background, colour_pixel("green"));
  EXPECT_EQ(masonry.background, colour_pixel("yellow"));
  // The text looks the other way from the tree, at what the advance leads to, and names the other
  // requirement in brackets.
  EXPECT_NE(page_text().find("Allows Astronomy (with Lost Art)."), std::string::npos)
      << page_text();
  shot("qelclient-help-tree.png");

  // A click folds what stands under a node, the next unfolds one level.
  pointer_click(root.widget);
  x_events_run(100);
  EXPECT_EQ(tree_nodes().size(), 1u);
  pointer_click(root.widget);
  x_events_run(100);
  // Three and not four: the root comes back with its two requirements, while Masonry stays folded
  // until it is clicked itself.
  EXPECT_EQ(tree_nodes().size(), 3u);
  // Looked up again because folding the root took the earlier Masonry node out of the tree. The
  // root itself stays, so its widget can be clicked each time.
  masonry = node_labelled("Masonry:1", root.widget);
  pointer_click(masonry.widget);
  x_events_run(100);
  EXPECT_EQ(tree_nodes().size(), 4u);
  node_labelled("Bronze Working:0", masonry.widget);
  pointer_click(masonry.widget);
  x_events_run(100);
  EXPECT_EQ(tree_nodes().size(), 3u);

  // A requirement that names no advance stands beside the tree.
  help_dialog_open_typed("Astronomy", HT_TECHS);
  // Astronomy, Mysticism, and below that Bronze Working and Masonry make four, and "Removed" for
  // Lost Art is the fifth. The Bronze Working under Masonry would be a third level down and is not
  // shown.
  EXPECT_EQ(tree_nodes().size(), 5u);
  tree_node removed = node_labelled("Removed", nullptr);
  EXPECT_EQ(removed.background, colour_pixel("magenta"));
  node_labelled("Mysticism:2", node_labelled("Astronomy:3", nullptr).widget);
  help_dialog_open_typed("Relic", HT_UNITS);
  EXPECT_EQ(data("helpimprreqdata"), "(Never)");
  nodes = tree_nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].label, "Removed");
}

TEST_F(HelpDialog, APickInTheListShowsThatTopic)
{
  help_dialog_open_string("Connecting");
  x_events_run(100);
  Widget list = part("helplist");
  XFontStruct *font = nullptr;
  Dimension internal = 0;
  Dimension spacing = 0;
  XtVaGetValues(list, XtNfont, &font, XtNinternalHeight, &internal, XtNrowSpacing, &spacing,
                nullptr);
  // The height of a row is worked out from the list's own font and spacing, so the click lands
  // right whatever font is in use.
  int row_height = font->max_bounds.ascent + font->max_bounds.descent + spacing;
  Position list_y = 0;
  XtVaGetValues(list, XtNy, &list_y, nullptr);
  // The third row below the top of the view.
  int row = -list_y / row_height + 3;
  // The y is counted from the top of the whole list, not of the visible part: the rows before it,
  // the inner margin, then half a row to hit the middle.
  pointer_click(list, -1, row * row_height + internal + row_height / 2);
  x_events_run(100);
  EXPECT_EQ(highlighted_row(), row);
  // Rows of the list and topics share one numbering, so the row picked is also the index of the
  // topic.
  EXPECT_EQ(title(), get_help_item(row)->name);
}

TEST_F(HelpDialog, AListBeyondItsRoomOrAnEmptyOneStillOpensOnTheTopic)
{
  // A help file of the test's own, found before the shipped one.
  std::string file = test_data_path_set() + "/helpdata.txt";
  // Removes the file when the test ends, by whatever path it leaves. Left behind, it would be
  // found before the shipped help by later tests.
  struct removal {
    std::string path;
    ~removal() { unlink(path.c_str()); }
  } removed_at_end{file};
  std::string text;
  // Topic i is the i-th section of the file, so its number is also its row, as the check on row
  // 1000 relies on.
  for (int i = 0; i < 1100; i++) {
    text += "[help_" + std::to_string(i) + "]\nname = \"Topic " + std::to_string(i) +
            "\"\ntext = \"Page " + std::to_string(i) + ".\"\n";
  }
  file_write_all(file, text);
  boot_help_texts();
  EXPECT_EQ(help_topics_count(), 1100);

  // The list holds the first 1023; a topic past them shows without a row.
  help_dialog_open_string("Topic 1050");
  int rows = 0;
  XtVaGetValues(part("helplist"), XtNnumberStrings, &rows, nullptr);
  EXPECT_EQ(rows, 1023);
  EXPECT_EQ(title(), "Topic 1050");
  EXPECT_EQ(page_text(), "Page 1050.");
  // Starts at 1 so that the 0 expected below has to come from the widget.
  Position list_y = 1;
  XtVaGetValues(part("helplist"), XtNy, &list_y, nullptr);
  EXPECT_EQ(list_y, 0);
  help_dialog_open_string("Topic 1000");
  // The last row is 1022, so topic 1000 still has one and is highlighted as usual.
  EXPECT_EQ(highlighted_row(), 1000);

  // No topics at all: the page says so and the list stays at its top.
  file_write_all(file, "; nothing but a comment\n");
  boot_help_texts();
  EXPECT_EQ(help_topics_count(), 0);
  help_dialog_open_string("About");
  // The version title doesn't depend on a topic being found; only the text below it reports that
  // there is none.
  EXPECT_EQ(title(), "Marovan version 1.11.4");
  EXPECT_EQ(page_text(), "Sorry, no help topic for About.\n");
  XtVaGetValues(part("helplist"), XtNy, &list_y, nullptr);
  EXPECT_EQ(list_y, 0);
}

// The real server's default rules in a running game, the browser opened
// as the change-production dialog opens it.
class HelpInAGame : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    capability_setup();
    // The nation dialog draws a nation at random.
    rand_seed(47);
    // As the client's start-up does: the plain topics.
    help_texts_booted = 0;
    boot_help_texts();
    server = server_start({});
  }
  void TearDown() override
  {
    help_dialog_close();
    // The client leaves before the server is told to quit, and process_finish comes after the
    // command so that the child is not left running past the test.
    server_disconnect();
    process_send(server.child, "quit\n");
    process_finish(server.child);
    help_texts_booted = 0;
    ruleset_texts_free();
    MainWindowTest::TearDown();
  }
  running_server server;
};

TEST_F(HelpInAGame, TheDefaultRulesHaveTheirPagesOnceTheGameRuns)
{
  ASSERT_TRUE(pre_game_reached());
  XtDestroyWidget(XtNameToWidget(toplevel, "connectdialog"));
  char reason[256];
  ASSERT_EQ(server_connect("yuki", "127.0.0.1", server.port, reason, sizeof(reason)), 0) << reason;
  ASSERT_TRUE(wait_line(server, "1: <yuki@127.0.0.1> has joined the game.")) << server.child.out;
  // Opened before the game starts, so that there is a browser for the arrival of the rules to
  // close.
  help_dialog_open_string("Connecting");
  process_send(server.child, "start\n");
  ASSERT_TRUE(x_events_run_until([] { return client_state_get() == CLIENT_SELECT_RACE_STATE; },
                                 20000));
  alloc_nation_packet choice = {0, "Yuki", 0, 0};
  // The choice of nation is sent straight to the server instead of being clicked together in the
  // nation dialog.
  write_packet_alloc_nation(&server_connection, &choice);
  ASSERT_TRUE(x_events_run_until([] { return client_state_get() == CLIENT_GAME_RUNNING_STATE; },
                                 20000));
  // The help was made again for the rules, and the browser closed.
  EXPECT_EQ(XtNameToWidget(toplevel, "helpdialog"), nullptr);

  help_dialog_open_typed(impr_name_of(B_CITY_WALLS), HT_IMPROVEMENTS);
  // Fetched once and used for all the pages below, since a browser that is already up keeps its
  // window and only changes the page.
  Widget help = XtNameToWidget(toplevel, "helpdialog");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(label_of(XtNameToWidget(help, "*helptitle")), std::string(" ") + impr_name_of(B_CITY_WALLS));
  std::string walls_help = impr_types[B_CITY_WALLS].helptext;
  // Only the beginning is compared, so the test doesn't depend on how the rest of the page goes
  // on.
  EXPECT_EQ(text_of(XtNameToWidget(help, "*helptext")).substr(0, 20), walls_help.substr(0, 20));

  help_dialog_open_typed(impr_name_of(B_WONDER_LIBRARY), HT_WONDERS);
  EXPECT_EQ(label_of(XtNameToWidget(help, "*helptitle")),
            std::string(" ") + impr_name_of(B_WONDER_LIBRARY));
  EXPECT_NE(label_of(XtNameToWidget(help, "*helpimprreqdata")), "(Never)");

  // The unit is found by its ability to found cities and not by name, so the test doesn't tie
  // itself to what the server's rules call it.
  int founders = role_unit_at(F_CITIES, 0);
  help_dialog_open_typed(unit_types[founders].name, HT_UNITS);
  EXPECT_EQ(label_of(XtNameToWidget(help, "*helptitle")), std::string(" ") + unit_types[founders].name);
  EXPECT_NE(text_of(XtNameToWidget(help, "*helptext")).find("* Can build new cities."),
            std::string::npos);
  x_events_run(100);
  std::string path = test_output_file("qelclient-help-default-unit.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(help), path, 4), 4) << path;

  help_dialog_open_string("Terrain");
  std::string terrain = text_of(XtNameToWidget(help, "*helptext"));
  // The line break before the name means that Grassland has to begin a line of its own; a mention
  // within a sentence would not do.
  EXPECT_NE(terrain.find("\nGrassland "), std::string::npos) << terrain;
}

// The Help button of the city dialog's change of production in a real
// game: the page of the row picked, or the improvements' topic.
class HelpFromTheCityDialog : public RealGameTest {
protected:
  // The browser and the city dialogs are closed while the game they show is still there; the base
  // class takes that down last.
  void TearDown() override
  {
    help_dialog_close();
    city_dialogs_close_all();
    RealGameTest::TearDown();
  }
};

TEST_F(HelpFromTheCityDialog, TheChangeDialogsHelpOpensThePageOfTheRowPicked)
{
  city *pcity = static_cast<city *>(genlist_item_at(&game.own_player->cities, 0));
  ASSERT_NE(pcity, nullptr);
  // The id is kept and not the pointer, and the city is looked up again on each try, because the
  // events run in between may change the cities. It is static so that the lambda can reach it
  // without a capture.
  static int city_id;
  city_id = pcity->id;
  city_dialog_open(pcity, 0);
  x_events_run(100);
  citydlg_record *d = city_dialog_find(pcity);
  ASSERT_NE(d, nullptr);
  pointer_click(d->change_command);
  ASSERT_TRUE(x_events_run_until(
      [] {
        city *c = city_lookup_id(city_id);
        citydlg_record *r = c ? city_dialog_find(c) : nullptr;
        // The list must exist and be realized, as the rows are picked and the Help button is
        // clicked right after this.
        return r && r->change_list && XtIsRealized(r->change_list);
      },
      3000));
  Widget change = XtNameToWidget(d->shell, "changedialog");
  ASSERT_NE(change, nullptr);
  Widget help_button = XtNameToWidget(change, "*buttonhelp");
  ASSERT_NE(help_button, nullptr);
  ASSERT_GT(d->change_num_improvements, 0);
  // The rows hold the improvements first and the units after them, so the number of improvements
  // is also the row of the first unit. With 5 improvements, rows 0 to 4 are theirs and row 5 is a
  // unit.
  ASSERT_NE(d->change_rows[d->change_num_improvements], nullptr);

  struct pick {
    int row;  // -1: none
    std::string title;
  };
  int improvement = d->change_ids[0];
  int unit_type_id = d->change_ids[d->change_num_improvements];
  // One pick of each sort: no row, which leads to the general topic, then the first improvement
  // and the first unit. The unit has to stay last, because the check after the loop reads its
  // page.
  std::vector<pick> picks = {
      {-1, "City Improvements"},
      {0, std::string(" ") + impr_name_of(improvement)},
      {d->change_num_improvements, std::string(" ") + unit_types[unit_type_id].name},
  };
  for (const pick &p : picks) {
    SCOPED_TRACE(p.title);
    // The browser of the last pick would stand over the button.
    help_dialog_close();
    // The highlight is set through the list widget itself; only the Help button is pressed with
    // the pointer.
    if (p.row < 0) {
      XawListUnhighlight(d->change_list);
    } else {
      XawListHighlight(d->change_list, p.row);
    }
    pointer_click(help_button);
    static const char *wanted;
    // Points into the string of the current pick, which lives in the vector, so it stays good for
    // the whole wait.
    wanted = p.title.c_str();
    EXPECT_TRUE(x_events_run_until(
        [] {
          Widget help = XtNameToWidget(toplevel, "helpdialog");
          return help && label_of(XtNameToWidget(help, "*helptitle")) == wanted;
        },
        3000));
    Widget help = XtNameToWidget(toplevel, "helpdialog");
    ASSERT_NE(help, nullptr);
    // Compares once more after the wait, so that a failure shows the title that was really there.
    EXPECT_EQ(label_of(XtNameToWidget(help, "*helptitle")), p.title);
    std::string page = text_of(XtNameToWidget(help, "*helptext"));
    EXPECT_EQ(page.find("Sorry, no help topic"), std::string::npos) << page;
  }
  // The unit's page with its figures.
  Widget help = XtNameToWidget(toplevel, "helpdialog");
  char cost[16];
  // The blank after the number is part of what the label shows, as in "20 " for the hand-made
  // Phalanx.
  safe_snprintf(cost, sizeof(cost), "%d ", unit_types[unit_type_id].build_cost);
  EXPECT_EQ(label_of(XtNameToWidget(help, "*helpunitcostdata")), cost);
  x_events_run(100);
  std::string path = test_output_file("qelclient-help-from-change.png");
  EXPECT_GE(window_screenshot(test_display(), XtWindow(help), path, 4), 4) << path;
}
