/*
 * Builds and runs the help window: a list of topics and, beside it, a page that is torn down and
 * made anew for the topic shown. Opening a topic creates the shell if there is none, finds the
 * topic, and dispatches on its kind to a page function, which first builds the widgets and then
 * fills in text, figures and a tree of required advances. The widgets live in globals, so a page
 * function must build before it sets anything, and one help window exists at a time. The tree
 * needs care when it goes: its nodes are removed leaves first, while helptree is still alive.
 */
#include "helpdlg.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/AsciiText.h>
#include <X11/Xaw/Command.h>
#include <X11/Xaw/Form.h>
#include <X11/Xaw/Label.h>
#include <X11/Xaw/List.h>
#include <X11/Xaw/XawInit.h>
#include <X11/Xaw/TreeP.h>
#include <X11/Xaw/Viewport.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "colors.h"
#include "dialogs.h"
#include "game.h"
#include "government.h"
#include "graphics.h"
#include "gui_iface.h"
#include "gui_main.h"
#include "gui_stuff.h"
#include "improvement.h"
#include "map.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "tilespec.h"
#include "unittype.h"

namespace {

// The list shows at most this many topics; one more entry ends the names.
constexpr int HELP_TOPIC_NAMES_SIZE = 1024;
constexpr int TREE_NODE_LABEL_SIZE = 35;  // 34 characters
constexpr int PAGE_LEVELS = 3;            // the advance, its requirements and theirs
constexpr int FIGURE_SIZE = 64;

// Not null means the dialog exists. It is cleared by help_dialog_close at once, and by
// shell_forget_on_destroy when something else destroys the shell.
Widget help_shell = nullptr;
Widget helpform = nullptr;
Widget helpviewport = nullptr;
Widget helplist = nullptr;
Widget helprightform = nullptr;
Widget helptitle = nullptr;
Widget helpclosecommand = nullptr;

// The widgets of the page shown: none where the page has no such part.
Widget helptext = nullptr;
Widget helptreeviewport = nullptr;
Widget helptree = nullptr;
Widget helpunittile = nullptr;

// Static because the list widget reads this array in place for as long as it lives. The last used
// entry is null, so at most 1023 topics fit.
String help_topic_names[HELP_TOPIC_NAMES_SIZE];
int help_topic_rows = 0;

// A name label and its data label, made side by side; the data labels
// show the figures.
struct figure_pair {
  // Both are widget names, by which the resources find the label texts and positions; renaming one
  // here cuts it off from its resources.
  const char *name;
  const char *data;
};

const figure_pair impr_cost = {"helpimprcost", "helpimprcostdata"};
const figure_pair impr_upkeep = {"helpimprupkeep", "helpimprupkeepdata"};
const figure_pair impr_variant = {"helpimprvariant", "helpimprvariantdata"};
// Shared by improvement, wonder and unit pages, so page_impr_req is the requirement row whichever
// of the three is shown.
const figure_pair impr_req = {"helpimprreq", "helpimprreqdata"};
const figure_pair wonder_obsolete = {"helpwonderobsolete", "helpwonderobsoletedata"};
const figure_pair wonder_variant = {"helpwondervariant", "helpwondervariantdata"};
const figure_pair unit_cost = {"helpunitcost", "helpunitcostdata"};
const figure_pair unit_attack = {"helpunitattack", "helpunitattackdata"};
const figure_pair unit_defense = {"helpunitdef", "helpunitdefdata"};
const figure_pair unit_move = {"helpunitmove", "helpunitmovedata"};
const figure_pair unit_firepower = {"helpunitfp", "helpunitfpdata"};
const figure_pair unit_hitpoints = {"helpunithp", "helpunithpdata"};
const figure_pair unit_vision = {"helpunitvisrange", "helpunitvisrangedata"};
const figure_pair unit_upkeep = {"helpunitupkeep", "helpunitupkeepdata"};

// The terrain page's eight pairs in their order of layout.
enum terrain_figure {
  TF_MOVEMENT_DEFENSE,
  TF_FOOD_SHIELD_TRADE,
  TF_SPECIAL_1,
  TF_SPECIAL_2,
  TF_ROAD,
  TF_IRRIGATION,
  TF_MINING,
  TF_TRANSFORM,
  TF_COUNT,
};

// Indexed by terrain_figure, so the rows must stay in the order of the enum.
const figure_pair terrain_pairs[TF_COUNT] = {
    {"help_terrain_movement_defense", "help_terrain_movement_defense_data"},
    {"help_terrain_food_shield_trade", "help_terrain_food_shield_trade_data"},
    {"help_terrain_special_1", "help_terrain_special_1_data"},
    {"help_terrain_special_2", "help_terrain_special_2_data"},
    {"help_terrain_road_result_time", "help_terrain_road_result_time_data"},
    {"help_terrain_irrigation_result_time", "help_terrain_irrigation_result_time_data"},
    {"help_terrain_mining_result_time", "help_terrain_mining_result_time_data"},
    {"help_terrain_transform_result_time", "help_terrain_transform_result_time_data"},
};

// The name label is kept as well as the data label because later rows and the tree are placed
// under it, and the terrain specials change its text.
struct figure_widgets {
  Widget name;
  Widget data;
};

// The labels of the page shown, by pair.
figure_widgets page_impr_cost, page_impr_upkeep, page_impr_variant, page_impr_req;
// A pair is valid only while the page that created it is shown. page_widgets_forget does not clear
// the pairs, so set only those that help_page_build makes for the current kind.
figure_widgets page_wonder_obsolete, page_wonder_variant;
figure_widgets page_unit_cost, page_unit_attack, page_unit_defense, page_unit_move;
figure_widgets page_unit_firepower, page_unit_hitpoints, page_unit_vision, page_unit_upkeep;
figure_widgets page_terrain[TF_COUNT];

// Called right after the page's form or the shell is destroyed. Other code tests helptext,
// helptree and helptreeviewport for null to learn whether the page has that part.
void page_widgets_forget()
{
  helptext = nullptr;
  helptreeviewport = nullptr;
  helptree = nullptr;
  helpunittile = nullptr;
}

// The fromHoriz and most fromVert constraints come from the resources;
// above, when given, places the pair under another row in code, for the
// rows whose place differs between kinds of page.
figure_widgets figure_pair_create(const figure_pair &pair, Widget above = nullptr)
{
  figure_widgets made;
  if (above) {
    // Both labels hang under the same widget, which keeps the pair on one row; the data label's
    // place to the right comes from the resources.
    made.name = unwrap_label(XtVaCreateManagedWidget(pair.name, labelWidgetClass, helprightform,
                                                     XtNfromVert, above, nullptr));
    made.data = unwrap_label(XtVaCreateManagedWidget(pair.data, labelWidgetClass, helprightform,
                                                     XtNfromVert, above, nullptr));
  } else {
    made.name = labelled_widget_create(pair.name, labelWidgetClass, helprightform);
    made.data = labelled_widget_create(pair.data, labelWidgetClass, helprightform);
  }
  return made;
}

void figure_set(const figure_widgets &pair, const char *text)
{
  label_text_set(pair.data, text);
}

// The text ends in a space, as do the "0 " literals of the pages for names not found: 40 becomes
// "40 ".
void figure_number_set(const figure_widgets &pair, int value)
{
  char text[FIGURE_SIZE];
  safe_snprintf(text, sizeof(text), "%d ", value);
  figure_set(pair, text);
}

// Names by an index the server sent: one that names nothing gives an
// empty name. The table past the loaded advances may still hold an
// earlier game's names.
const char *advance_name_at(int tech)
{
  return tech >= 0 && tech < game.num_tech_types && tech < A_LAST ? advances[tech].name : "";
}

const char *requirement_text(int tech)
{
  // A_LAST has to be tested first: advance_name_at would turn it into an empty name, the same as
  // for an unknown index.
  return tech == A_LAST ? "(Never)" : advance_name_at(tech);
}

// The requirements of a node of the tree; an advance past the loaded ones
// has none.
void advance_requirements(int tech, int *req1, int *req2)
{
  if (tech >= 0 && tech < game.num_tech_types && tech < A_LAST) {
    *req1 = advances[tech].req1;
    *req2 = advances[tech].req2;
  } else {
    *req1 = A_NONE;
    *req2 = A_NONE;
  }
}

const char *tree_node_colour(int tech)
{
  // With no player of our own nothing is known, so the nodes all take the default colour, red.
  int state = game.own_player ? tech_state_of(game.own_player, tech) : TECH_UNKNOWN;
  switch (state) {
  case TECH_KNOWN:
    return "green";
  case TECH_REACHABLE:
    return "yellow";
  default:
    return "red";
  }
}

// The few colours of the tree, allocated once: the toolkit's conversion
// of a colour name keeps a copy of every value it converts.
Pixel tree_colour_pixel(const char *name)
{
  struct named_pixel {
    const char *name;
    Pixel pixel;
  };
  // Lives as long as the program, so rebuilding pages allocates nothing new. It holds at most four
  // entries: green, yellow, red and magenta. The name pointer is stored, not the text, so callers
  // must pass string literals.
  static std::vector<named_pixel> allocated;
  for (const named_pixel &known : allocated) {
    if (strcmp(known.name, name) == 0) {
      return known.pixel;
    }
  }
  XColor screen = {};
  XColor exact = {};
  // A colour that can't be allocated becomes white, and that answer is cached too, so the
  // allocation is not tried again.
  Pixel pixel = XAllocNamedColor(display, colormap, name, &screen, &exact)
                    ? screen.pixel
                    : standard_pixels[COLOR_STD_WHITE];
  allocated.push_back({name, pixel});
  return pixel;
}

// The tree widget keeps each node's list of children when the node goes,
// and a node that goes before its children hands them to its own parent.
// Nodes are therefore taken away leaves first (help_tree_remove_subtree),
// and each frees its list, empty by then, on its way out.
void tree_node_destroy_callback(Widget w, XtPointer, XtPointer)
{
  TreeConstraints node = TREE_CONSTRAINT(w);
  // A node that still has children keeps its list, because the tree widget reads it when handing
  // them on.
  if (node->tree.n_children == 0) {
    XtFree(reinterpret_cast<char *>(node->tree.children));
    // The pointer and both counts must agree that there is no list, since the tree's own clean-up
    // for this node runs after this callback.
    node->tree.children = nullptr;
    node->tree.max_children = 0;
  }
}

// A tree that goes whole (with its page or the dialog) takes every node
// with it, leaves or not: Xt runs all their destroy callbacks, then this
// one, before any widget's own clean-up. So each node's list, the hidden
// root's among them, is freed and emptied here, and the tree's clean-up
// finds nothing to hand on.
void tree_destroy_callback(Widget tree, XtPointer, XtPointer)
{
  const CompositePart &nodes = reinterpret_cast<CompositeWidget>(tree)->composite;
  for (Cardinal i = 0; i < nodes.num_children; i++) {
    TreeConstraints node = TREE_CONSTRAINT(nodes.children[i]);
    // A leaf's own callback has already freed and nulled its list by now. XtFree accepts null, so
    // nothing is freed twice.
    XtFree(reinterpret_cast<char *>(node->tree.children));
    node->tree.children = nullptr;
    node->tree.n_children = 0;
    node->tree.max_children = 0;
  }
}

// The nodes must be made here, because this is where they get the callback that frees their list
// of children. A null parent leaves XtNtreeParent unset, which puts the node under the tree's
// hidden root.
Widget tree_command_create(Widget tree, Widget parent, const char *label, const char *colour)
{
  Arg args[3];
  Cardinal n = 0;
  XtSetArg(args[n], XtNlabel, label);
  n++;
  XtSetArg(args[n], XtNbackground, tree_colour_pixel(colour));
  n++;
  if (parent) {
    XtSetArg(args[n], XtNtreeParent, parent);
    n++;
  }
  Widget node = XtCreateManagedWidget("treenode", commandWidgetClass, tree, args, n);
  XtAddCallback(node, XtNdestroyCallback, tree_node_destroy_callback, nullptr);
  return node;
}

void help_tree_node_callback(Widget w, XtPointer client_data, XtPointer call_data);

// Adds the advance and, while levels last, its requirements by recursion. With levels 3 that is at
// most 1 + 2 + 4 = 7 nodes; with 1 it is the node alone. An advance needed along two branches
// appears twice. The caller must force the layout afterwards.
void help_tree_add_node(Widget tree, Widget parent, int tech, int levels)
{
  int req1 = A_NONE;
  int req2 = A_NONE;
  advance_requirements(tech, &req1, &req2);
  // An advance counts as removed only when both its requirements are A_LAST; a single A_LAST
  // requirement gets its own "Removed" node from the recursion.
  if (tech == A_LAST || (req1 == A_LAST && req2 == A_LAST)) {
    // A root of its own, beside the tree.
    tree_command_create(tree, nullptr, "Removed", "magenta");
    // The parent is ignored and no click callback is added, so this node neither folds nor
    // unfolds.
    return;
  }
  char label[TREE_NODE_LABEL_SIZE];
  // The number after the colon is the count of research steps to the advance, so one three steps
  // away ends in ":3". Without a player it is 0.
  int steps = game.own_player ? research_steps_to_goal(game.own_player, tech) : 0;
  safe_snprintf(label, sizeof(label), "%s:%d", advance_name_at(tech), steps);
  Widget node = tree_command_create(tree, parent, label, tree_node_colour(tech));
  // The advance's number travels inside the callback's data pointer; help_tree_node_callback casts
  // it back the same way. Nothing is allocated, so nothing has to be freed with the node.
  XtAddCallback(node, XtNcallback, help_tree_node_callback,
                reinterpret_cast<XtPointer>(static_cast<intptr_t>(tech)));
  levels--;
  if (levels > 0) {
    // A_NONE marks an absent requirement, so a node can have none, one or two children.
    if (req1 != A_NONE) {
      help_tree_add_node(tree, node, req1, levels);
    }
    if (req2 != A_NONE) {
      help_tree_add_node(tree, node, req2, levels);
    }
  }
}

// The nodes whose tree parent is the node; nodes on their way out are
// no longer part of the tree.
std::vector<Widget> tree_children_of(Widget node)
{
  // XtNchildren hands out the tree's own array, which changes as nodes are destroyed. Collecting
  // the matches in a vector first lets callers destroy them while looping.
  std::vector<Widget> found;
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(helptree, XtNchildren, &children, XtNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count; i++) {
    // During a callback Xt only marks a destroyed widget and removes it later, so nodes just
    // folded away can still be in the array. Counting them would make a folded node look unfolded
    // and destroy nodes twice.
    if (children[i]->core.being_destroyed) {
      continue;
    }
    Widget parent = nullptr;
    XtVaGetValues(children[i], XtNtreeParent, &parent, nullptr);
    if (parent == node) {
      found.push_back(children[i]);
    }
  }
  return found;
}

void help_tree_remove_subtree(Widget node)
{
  // Children are destroyed before their parent at each depth. Xt carries out postponed destroys in
  // the order they were asked for, so the leaves-first order holds inside callbacks too.
  for (Widget child : tree_children_of(node)) {
    help_tree_remove_subtree(child);
  }
  XtDestroyWidget(node);
}

// Every node, before the page with the tree goes; the tree's own hidden
// root is the parent of the nodes that stand alone.
void help_tree_clear()
{
  // Pages without a tree, such as text and terrain, have nothing to clear.
  if (!helptree) {
    return;
  }
  // The hidden root itself is not removed here; it belongs to the tree widget and goes with it.
  for (Widget root : tree_children_of(reinterpret_cast<TreeWidget>(helptree)->tree.tree_root)) {
    help_tree_remove_subtree(root);
  }
}

// Folds an unfolded node, and unfolds a folded one by one level.
void help_tree_node_callback(Widget w, XtPointer client_data, XtPointer)
{
  // Whether the node is folded is read from the tree itself, not from a flag: no children means
  // folded. An advance without requirements therefore stays as it is when clicked.
  std::vector<Widget> children = tree_children_of(w);
  if (!children.empty()) {
    for (Widget child : children) {
      help_tree_remove_subtree(child);
    }
  } else {
    int req1 = A_NONE;
    int req2 = A_NONE;
    advance_requirements(static_cast<int>(reinterpret_cast<intptr_t>(client_data)), &req1,
                         &req2);
    if (req1 != A_NONE) {
      // One level adds the requirement without its own requirements; a click on the new node opens
      // those.
      help_tree_add_node(helptree, w, req1, 1);
    }
    if (req2 != A_NONE) {
      help_tree_add_node(helptree, w, req2, 1);
    }
  }
  XawTreeForceLayout(helptree);
}

// The y of the first row below the widget. X leaves the border out of the height, so it is added
// for top and bottom: y 100, height 20 and border 1 give 122.
Dimension widget_bottom(Widget w)
{
  Position y = 0;
  Dimension height = 0;
  Dimension border = 0;
  XtVaGetValues(w, XtNy, &y, XtNheight, &height, XtNborderWidth, &border, nullptr);
  return static_cast<Dimension>(y + height + 2 * border);
}

// Dimension is unsigned, so a negative size cast directly would turn huge: -5 would become 65531.
// Zero is no valid window size either, so the least result is 1.
Dimension at_least_one(int size)
{
  return static_cast<Dimension>(size > 0 ? size : 1);
}

// The tree's viewport fills the page below the widget.
void tree_viewport_create(Widget above, Dimension width, Dimension page_height)
{
  // On a page 400 high with the widget above ending at 150, the tree gets 400 - 150 - 10 = 240.
  // The result can be negative on a short page, which at_least_one catches.
  int height = page_height - widget_bottom(above) - 10;
  helptreeviewport = XtVaCreateManagedWidget(
      "helptreeviewport", viewportWidgetClass, helprightform, XtNfromVert, above, XtNwidth,
      width, XtNheight, at_least_one(height), nullptr);
  helptree = XtVaCreateManagedWidget("helptree", treeWidgetClass, helptreeviewport, nullptr);
  // The tree widget makes its hidden root itself, not through tree_command_create, so the root
  // gets the node callback here.
  XtAddCallback(reinterpret_cast<TreeWidget>(helptree)->tree.tree_root, XtNdestroyCallback,
                tree_node_destroy_callback, nullptr);
  XtAddCallback(helptree, XtNdestroyCallback, tree_destroy_callback, nullptr);
  XawTreeForceLayout(helptree);
}

// The order of creation matters: a resource constraint names a sibling, which has to exist by the
// time the name is looked up. The two rows at the end are the ones placed in code, side by side
// under the upkeep row.
void unit_figures_create()
{
  page_unit_cost = figure_pair_create(unit_cost);
  page_unit_attack = figure_pair_create(unit_attack);
  page_unit_defense = figure_pair_create(unit_defense);
  page_unit_move = figure_pair_create(unit_move);
  helpunittile = XtVaCreateManagedWidget("helpunittile", labelWidgetClass, helprightform,
                                         XtNwidth, normal_tile_width, XtNheight,
                                         normal_tile_height, nullptr);
  XtAddCallback(helpunittile, XtNdestroyCallback, unit_select_destroy_callback, nullptr);
  page_unit_firepower = figure_pair_create(unit_firepower);
  page_unit_hitpoints = figure_pair_create(unit_hitpoints);
  page_unit_vision = figure_pair_create(unit_vision);
  page_unit_upkeep = figure_pair_create(unit_upkeep);
  page_impr_req = figure_pair_create(impr_req, page_unit_upkeep.name);
  page_wonder_obsolete = figure_pair_create(wonder_obsolete, page_unit_upkeep.name);
}

// The page's frame for a kind of topic, made anew from the sizes of the
// one before: the title, the text, the figures of the kind and the tree.
void help_page_build(help_topic_type type)
{
  Dimension form_width = 0;
  Dimension page_height = 0;
  Dimension title_width = 0;
  Dimension title_height = 0;
  // The sizes must be read before the old form is destroyed. The page height comes from the list's
  // viewport, so the new page is as tall as the list beside it.
  XtVaGetValues(helprightform, XtNwidth, &form_width, nullptr);
  XtVaGetValues(helpviewport, XtNheight, &page_height, nullptr);
  XtVaGetValues(helptitle, XtNwidth, &title_width, XtNheight, &title_height, nullptr);
  // Must come while helptree is still alive, since it asks the tree for its children.
  help_tree_clear();
  // From a callback the destroy is carried out later. Unmanaging takes the old form out of the
  // layout now, so the new form is not laid out together with it.
  XtUnmanageChild(helprightform);
  XtDestroyWidget(helprightform);
  page_widgets_forget();
  helprightform = XtVaCreateManagedWidget("helprightform", formWidgetClass, helpform, XtNwidth,
                                          form_width, XtNheight, page_height, nullptr);
  // Made without a text of its own; help_page_show sets it once the page is complete.
  helptitle = XtVaCreateManagedWidget("helptitle", labelWidgetClass, helprightform, XtNwidth,
                                      title_width, nullptr);

  int text_height = 0;
  switch (type) {
  case HT_ANY:
  case HT_TEXT:
    // Text pages give the text all the room below the title: 400 high with a title of 20 leaves
    // 365.
    text_height = page_height - title_height - 15;
    break;
  case HT_UNITS:
  case HT_IMPROVEMENTS:
  case HT_WONDERS:
    text_height = 70;
    break;
  case HT_TECHS:
    text_height = 95;
    break;
  case HT_TERRAIN:
    text_height = 140;
    break;
  default:
    // A kind with no layout here keeps just the title, and helptext stays null, which
    // page_text_set allows for.
    return;
  }
  Arg args[4];
  Cardinal n = 0;
  XtSetArg(args[n], XtNwidth, title_width);
  n++;
  XtSetArg(args[n], XtNheight, at_least_one(text_height));
  n++;
  XtSetArg(args[n], XtNscrollVertical, XawtextScrollAlways);
  n++;
  // Only a page with nothing below the text ties its bottom edge to the form's; elsewhere the
  // figures or the tree come underneath.
  if (type == HT_ANY || type == HT_TEXT) {
    XtSetArg(args[n], XtNbottom, XawChainBottom);
    n++;
  }
  helptext = XtCreateManagedWidget("helptext", asciiTextWidgetClass, helprightform, args, n);
  XtVaSetValues(helptext, XtNeditType, XawtextRead, XtNdisplayCaret, False, nullptr);

  // A second switch, because the rows and the tree are placed below helptext and so can be made
  // only once it exists.
  switch (type) {
  case HT_IMPROVEMENTS:
    page_impr_cost = figure_pair_create(impr_cost);
    page_impr_req = figure_pair_create(impr_req, page_impr_cost.name);
    page_impr_upkeep = figure_pair_create(impr_upkeep);
    page_impr_variant = figure_pair_create(impr_variant);
    tree_viewport_create(page_impr_req.name, title_width, page_height);
    break;
  case HT_WONDERS:
    page_impr_cost = figure_pair_create(impr_cost);
    page_impr_req = figure_pair_create(impr_req, page_impr_cost.name);
    page_wonder_obsolete = figure_pair_create(wonder_obsolete, page_impr_cost.name);
    page_wonder_variant = figure_pair_create(wonder_variant);
    tree_viewport_create(page_impr_req.name, title_width, page_height);
    break;
  case HT_UNITS:
    unit_figures_create();
    // page_impr_req was made a moment ago by unit_figures_create; the tree goes under that row,
    // the lowest of the unit page.
    tree_viewport_create(page_impr_req.name, title_width, page_height);
    break;
  case HT_TECHS:
    // The advance page has no rows of figures, so the tree comes straight after the text.
    tree_viewport_create(helptext, title_width, page_height);
    break;
  case HT_TERRAIN:
    for (int i = 0; i < TF_COUNT; i++) {
      page_terrain[i] = figure_pair_create(terrain_pairs[i]);
    }
    break;
  default:
    break;
  }
}

void page_text_set(const char *text)
{
  if (helptext) {
    XtVaSetValues(helptext, XtNstring, text, nullptr);
  }
}

// Needs a page that has a tree. The layout is forced once, after the nodes have all been added.
void page_tree_show(int root)
{
  help_tree_add_node(helptree, nullptr, root, PAGE_LEVELS);
  XawTreeForceLayout(helptree);
}

void improvement_page_show(const help_topic *topic, int id, bool wonder)
{
  help_page_build(wonder ? HT_WONDERS : HT_IMPROVEMENTS);
  const figure_widgets &variant = wonder ? page_wonder_variant : page_impr_variant;
  // B_LAST means the name was not found or is of the other kind. It must be handled before
  // impr_types is indexed; the page then shows zeros and the topic's own text.
  if (id == B_LAST) {
    figure_set(page_impr_cost, "0 ");
    figure_set(variant, "0 ");
    figure_set(page_impr_req, "(Never)");
    if (wonder) {
      figure_set(page_wonder_obsolete, "None");
    } else {
      figure_set(page_impr_upkeep, "0 ");
    }
    page_text_set(topic->text);
    // One past the loaded advances: it has no requirements to follow, so the tree is a single
    // node.
    page_tree_show(game.num_tech_types);
    return;
  }
  const impr_type &b = impr_types[id];
  figure_number_set(page_impr_cost, b.build_cost);
  figure_number_set(variant, b.variant);
  figure_set(page_impr_req, requirement_text(b.tech_req));
  if (wonder) {
    figure_set(page_wonder_obsolete, advance_name_at(b.obsolete_by));
    // help_text_buffer is shared by the page functions, so a text has to be put on the page before
    // another is composed.
    help_text_wonder(help_text_buffer, sizeof(help_text_buffer), id, topic->text);
  } else {
    figure_number_set(page_impr_upkeep, b.upkeep);
    help_text_improvement(help_text_buffer, sizeof(help_text_buffer), id, topic->text);
  }
  page_text_set(help_text_buffer);
  page_tree_show(b.tech_req);
}

const char *unit_obsolete_text(int obsolete_by)
{
  // Any index outside the loaded unit types reads as "None", so the table is indexed only within
  // both limits.
  if (obsolete_by < 0 || obsolete_by >= game.num_unit_types || obsolete_by >= U_LAST) {
    return "None";
  }
  return unit_types[obsolete_by].name;
}

void unit_page_show(const help_topic *topic, int type)
{
  help_page_build(HT_UNITS);
  // Must stay in step with the values array below: the loop pairs the two by position.
  const figure_widgets *numbers[] = {&page_unit_cost,      &page_unit_attack,
                                     &page_unit_defense,   &page_unit_move,
                                     &page_unit_firepower, &page_unit_hitpoints,
                                     &page_unit_vision};
  if (type == U_LAST) {
    for (const figure_widgets *pair : numbers) {
      figure_set(*pair, "0 ");
    }
    figure_set(page_impr_req, "(Never)");
    figure_set(page_wonder_obsolete, "None");
    page_text_set(topic->text);
    page_tree_show(game.num_tech_types);
    return;
  }
  const unit_type &u = unit_types[type];
  // The page shows a third of move_rate, so 3 reads as 1 and 6 as 2; integer division drops a
  // remainder.
  const int values[] = {u.build_cost, u.attack,    u.defense,      u.move_rate / 3,
                        u.firepower,  u.hitpoints, u.vision_range};
  for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++) {
    figure_number_set(*numbers[i], values[i]);
  }
  figure_set(page_unit_upkeep, help_unit_upkeep_text(type));
  figure_set(page_impr_req, requirement_text(u.tech_req));
  figure_set(page_wonder_obsolete, unit_obsolete_text(u.obsolete_by));
  help_text_unit(help_text_buffer, sizeof(help_text_buffer), type, topic->text);
  page_text_set(help_text_buffer);
  // Set only for a known unit type; for a name not found the tile label stays without a picture.
  label_bitmap_set(helpunittile, unit_type_pixmap_build(type));
  page_tree_show(u.tech_req);
}

// What the advance gives: its rules' lines, then what it allows or makes
// obsolete, then its ruleset text.
void advance_text_compose(const help_topic *topic, int tech)
{
  help_text_tech(help_text_buffer, sizeof(help_text_buffer), tech, topic->text);
  // Continues after what help_text_tech wrote into the same buffer, with the same size limit, so
  // the lines below are appended rather than overwriting it.
  help_text_writer w = help_writer_resume(help_text_buffer, sizeof(help_text_buffer));
  for (int id = 0; id < B_LAST; id++) {
    if (impr_types[id].tech_req == tech) {
      help_writer_add(&w, "Allows %s.\n", impr_types[id].name);
    }
    if (impr_types[id].obsolete_by == tech) {
      help_writer_add(&w, "Obsoletes %s.\n", impr_types[id].name);
    }
  }
  for (int type = 0; type < game.num_unit_types && type < U_LAST; type++) {
    if (unit_types[type].tech_req == tech) {
      help_writer_add(&w, "Allows %s.\n", unit_types[type].name);
    }
  }
  for (int j = 0; j < game.num_tech_types && j < A_LAST; j++) {
    const advance &a = advances[j];
    // With only this advance required the line is "Allows X."; with a second requirement it
    // becomes "Allows X (with Y).", where Y is the other one. The test of req2 below covers
    // advances that name this one second.
    if (a.req1 == tech) {
      if (a.req2 == A_NONE) {
        help_writer_add(&w, "Allows %s.\n", a.name);
      } else {
        help_writer_add(&w, "Allows %s (with %s).\n", a.name, advance_name_at(a.req2));
      }
    }
    if (a.req2 == tech) {
      help_writer_add(&w, "Allows %s (with %s).\n", a.name, advance_name_at(a.req1));
    }
  }
  // A blank line sets the ruleset text apart, but not when nothing stands before it.
  if (w.len > 0) {
    help_writer_add(&w, "\n");
  }
  if (advances[tech].helptext) {
    help_writer_add(&w, "%s\n", advances[tech].helptext);
  }
  // Wrapping works on the buffer in place, so it comes last, when the whole text is there.
  help_text_wrap(help_text_buffer);
}

void advance_page_show(const help_topic *topic, int tech)
{
  help_page_build(HT_TECHS);
  if (tech == A_LAST) {
    // The topic's text is copied first because wrapping changes the text it is given, and the
    // topic must keep its own unchanged.
    safe_strlcpy(help_text_buffer, topic->text, sizeof(help_text_buffer));
    help_text_wrap(help_text_buffer);
    page_text_set(help_text_buffer);
    page_tree_show(game.num_tech_types);
    return;
  }
  advance_text_compose(topic, tech);
  page_text_set(help_text_buffer);
  // The root is the advance itself; on improvement, wonder and unit pages it is the advance they
  // require.
  page_tree_show(tech);
}

void special_figure_set(const figure_widgets &pair, const char *name, int food, int shield,
                        int trade)
{
  // A terrain without this special has an empty name, and then both labels are blanked so that the
  // row shows nothing.
  if (name[0] == '\0') {
    label_text_set(pair.name, "");
    figure_set(pair, "");
    return;
  }
  char text[FIGURE_SIZE];
  // The name label carries the special's name here, and the data label its three yields, such as
  // "2/0/1".
  safe_snprintf(text, sizeof(text), "%s F/R/T:", name);
  label_text_set(pair.name, text);
  safe_snprintf(text, sizeof(text), "%d/%d/%d", food, shield, trade);
  figure_set(pair, text);
}

// Irrigation and mining: a bonus on the terrain itself, or another
// terrain, with the time the work takes.
void terrain_work_text(char *text, size_t size, int terrain, int result, int bonus,
                       const char *bonus_format, int time)
{
  // A result equal to the terrain means the work leaves it as it is and may add a bonus: 1 with a
  // time of 5 reads "+1 Food / 5". bonus_format must take two ints, the bonus first and the time
  // second.
  if (result == terrain) {
    if (bonus > 0) {
      safe_snprintf(text, size, bonus_format, bonus, time);
    } else {
      safe_strlcpy(text, "n/a", size);
    }
  } else if (result >= 0 && result < T_LAST) {
    // The work turns the terrain into another one, so that terrain's name and the time are shown.
    // A result outside the table falls through to "n/a".
    safe_snprintf(text, size, "%s / %d", tile_types[result].terrain_name, time);
  } else {
    safe_strlcpy(text, "n/a", size);
  }
}

void terrain_figures_set(int t)
{
  const tile_type &tt = tile_types[t];
  char text[FIGURE_SIZE];
  // The defence bonus is held in tenths: movement cost 2 with a bonus of 15 reads "2/1.5".
  safe_snprintf(text, sizeof(text), "%d/%d.%d", tt.movement_cost, tt.defense_bonus / 10,
                tt.defense_bonus % 10);
  figure_set(page_terrain[TF_MOVEMENT_DEFENSE], text);
  safe_snprintf(text, sizeof(text), "%d/%d/%d", tt.food, tt.shield, tt.trade);
  figure_set(page_terrain[TF_FOOD_SHIELD_TRADE], text);
  special_figure_set(page_terrain[TF_SPECIAL_1], tt.special_1_name, tt.food_special_1,
                     tt.shield_special_1, tt.trade_special_1);
  special_figure_set(page_terrain[TF_SPECIAL_2], tt.special_2_name, tt.food_special_2,
                     tt.shield_special_2, tt.trade_special_2);
  // Extra trade is shown with the time; a road that takes time but adds no trade reads "no extra";
  // with neither it is "n/a".
  if (tt.road_trade_incr > 0) {
    safe_snprintf(text, sizeof(text), "+%d Trade / %d", tt.road_trade_incr, tt.road_time);
  } else if (tt.road_time > 0) {
    safe_snprintf(text, sizeof(text), "no extra / %d", tt.road_time);
  } else {
    safe_strlcpy(text, "n/a", sizeof(text));
  }
  figure_set(page_terrain[TF_ROAD], text);
  terrain_work_text(text, sizeof(text), t, tt.irrigation_result, tt.irrigation_food_incr,
                    "+%d Food / %d", tt.irrigation_time);
  figure_set(page_terrain[TF_IRRIGATION], text);
  terrain_work_text(text, sizeof(text), t, tt.mining_result, tt.mining_shield_incr,
                    "+%d Res. / %d", tt.mining_time);
  figure_set(page_terrain[TF_MINING], text);
  if (tt.transform_result >= 0 && tt.transform_result < T_LAST) {
    safe_snprintf(text, sizeof(text), "%s / %d", tile_types[tt.transform_result].terrain_name,
                  tt.transform_time);
  } else {
    safe_strlcpy(text, "n/a", sizeof(text));
  }
  figure_set(page_terrain[TF_TRANSFORM], text);
}

void terrain_page_show(const help_topic *topic, int t)
{
  help_page_build(HT_TERRAIN);
  // Catches a name that was not found before tile_types is indexed; the page then has the topic's
  // text and no figures.
  if (t < 0 || t >= T_LAST) {
    page_text_set(topic->text);
    return;
  }
  help_text_terrain(help_text_buffer, sizeof(help_text_buffer), t, topic->text);
  page_text_set(help_text_buffer);
  terrain_figures_set(t);
}

void text_page_show(const char *text)
{
  help_page_build(HT_TEXT);
  page_text_set(text);
}

void government_page_show(const help_topic *topic, const char *name)
{
  government *gov = government_by_name(name);
  // A topic whose name is no government still gets a page, with its own text alone.
  if (!gov) {
    text_page_show(topic->text);
    return;
  }
  help_text_government(help_text_buffer, sizeof(help_text_buffer), gov->index, topic->text);
  text_page_show(help_text_buffer);
}

void help_page_show(const help_topic *topic)
{
  const char *name = topic->name;
  // Topic names may start with spaces, which the lookups by name must not see. The title further
  // down uses topic->name as it is.
  while (*name == ' ') {
    name++;
  }
  switch (topic->type) {
  case HT_IMPROVEMENTS:
  case HT_WONDERS: {
    bool wonder = topic->type == HT_WONDERS;
    int id = impr_by_name(name);
    // A topic of the other kind counts as not found.
    if (id != B_LAST && impr_is_wonder(id) != wonder) {
      id = B_LAST;
    }
    improvement_page_show(topic, id, wonder);
    break;
  }
  case HT_UNITS:
    unit_page_show(topic, unit_type_by_name(name));
    break;
  case HT_TECHS:
    advance_page_show(topic, tech_by_name(name));
    break;
  case HT_TERRAIN:
    terrain_page_show(topic, terrain_by_name(name));
    break;
  case HT_GOVERNMENTS:
    government_page_show(topic, name);
    break;
  default:
    text_page_show(topic->text);
    break;
  }
  bool program_topic = strcmp(topic->name, "Marovan") == 0 || strcmp(topic->name, "About") == 0;
  // Has to follow the page function, because building a page replaces helptitle with a new,
  // unnamed label.
  label_text_set(helptitle, program_topic ? MAROVAN_NAME_VERSION : topic->name);
  // Null on text and terrain pages. The viewport is asked to keep its bars only now, when the tree
  // has its nodes.
  if (helptreeviewport) {
    XtVaSetValues(helptreeviewport, XtNforceBars, True, nullptr);
  }
}

void help_select_item(const char *name, help_topic_type type)
{
  int row = 0;
  help_topic *topic = help_topic_find(name, type, &row);
  if (row < 0) {
    row = 0;
  }
  // A topic past the ones the list holds is shown without a row.
  bool listed = row < help_topic_rows;
  Dimension list_height = 0;
  XtVaGetValues(helplist, XtNheight, &list_height, nullptr);
  // Scrolls to the row in proportion: row 30 of 120 in a list 2400 high gives 30 * 2400 / 120 =
  // 600. With an empty list no row counts as listed, so there is no division by zero.
  long y = listed ? static_cast<long>(row) * list_height / help_topic_rows : 0;
  XawViewportSetCoordinates(helpviewport, 0, static_cast<Position>(y));
  if (listed) {
    XawListHighlight(helplist, row);
  }
  help_page_show(topic);
}

void help_list_callback(Widget, XtPointer, XtPointer call_data)
{
  auto *selected = static_cast<XawListReturnStruct *>(call_data);
  int row = selected->list_index;
  // The list reports a negative index when no row is selected.
  if (row < 0) {
    return;
  }
  // The row doubles as the topic's index, so the list must keep the order in which
  // topic_names_fill walked the topics.
  help_topic *topic = get_help_item(row);
  if (topic) {
    help_page_show(topic);
  }
  XawListHighlight(helplist, row);
}

void help_close_callback(Widget, XtPointer, XtPointer)
{
  help_dialog_close();
}

// Runs once per dialog built, before the list widget is created, so the rows stay fixed while that
// window exists. The names are pointers into the topics, not copies.
void topic_names_fill()
{
  help_topic_rows = 0;
  help_topics_iter_start();
  for (help_topic *topic = help_topics_iter_next();
       topic && help_topic_rows < HELP_TOPIC_NAMES_SIZE - 1; topic = help_topics_iter_next()) {
    help_topic_names[help_topic_rows++] = topic->name;
  }
  help_topic_names[help_topic_rows] = nullptr;
}

// The viewport takes the list's width before its scroll bar is counted:
// widened by the bar, the longest name shows whole.
void list_width_fit()
{
  // "vertical" is the name the Athena viewport gives its scroll bar; there may be none, and then
  // the width is left alone.
  Widget bar = XtNameToWidget(helpviewport, "vertical");
  if (!bar) {
    return;
  }
  Dimension list_width = 0;
  Dimension bar_width = 0;
  Dimension bar_border = 0;
  XtVaGetValues(helplist, XtNwidth, &list_width, nullptr);
  XtVaGetValues(bar, XtNwidth, &bar_width, XtNborderWidth, &bar_border, nullptr);
  // A list 180 wide with a bar of 14 and a border of 1 makes the viewport 195 wide.
  XtVaSetValues(helpviewport, XtNwidth, list_width + bar_width + bar_border, nullptr);
}

void help_dialog_build()
{
  topic_names_fill();
  help_shell = unwrap_shell_title(
      XtCreatePopupShell("helpdialog", topLevelShellWidgetClass, toplevel, nullptr, 0));
  shell_forget_on_destroy(help_shell, &help_shell);
  helpform = XtVaCreateManagedWidget("helpform", formWidgetClass, help_shell, nullptr);
  helpviewport = XtVaCreateManagedWidget("helpviewport", viewportWidgetClass, helpform, nullptr);
  helplist = XtVaCreateManagedWidget("helplist", listWidgetClass, helpviewport, XtNlist,
                                     help_topic_names, XtNnumberStrings, help_topic_rows,
                                     nullptr);
  list_width_fit();
  helprightform = XtVaCreateManagedWidget("helprightform", formWidgetClass, helpform, nullptr);
  helptitle = XtVaCreateManagedWidget("helptitle", labelWidgetClass, helprightform, nullptr);
  helpclosecommand = labelled_widget_create("helpclosecommand", commandWidgetClass, helpform);
  XtAddCallback(helpclosecommand, XtNcallback, help_close_callback, nullptr);
  XtAddCallback(helplist, XtNcallback, help_list_callback, nullptr);
  // XSetWMProtocols needs the shell's window, which exists only once the shell is realized.
  XtRealizeWidget(help_shell);
  // With this protocol set, the window manager sends a message instead of cutting the connection,
  // and the translation below turns it into the msg-close-help action.
  XSetWMProtocols(display, XtWindow(help_shell), &wm_delete_window, 1);
  // Parsed once: the toolkit keeps every table it parses.
  static XtTranslations close_message =
      XtParseTranslationTable("<Message>WM_PROTOCOLS: msg-close-help()");
  XtOverrideTranslations(help_shell, close_message);
  // Replaces the bare form and title made above, which serve as the "page before" whose sizes
  // help_page_build reads. It comes after realizing, when those sizes have been settled.
  help_page_build(HT_TEXT);
}

}  // namespace

void help_dialog_open_typed(const char *name, help_topic_type type)
{
  if (!help_shell) {
    help_dialog_build();
    // Placed only when newly made, so a window the user has moved stays where it is when another
    // topic is opened.
    place_popup_relative(toplevel, help_shell, 10, 10);
  }
  XtPopup(help_shell, XtGrabNone);
  help_select_item(name, type);
}

void help_dialog_open_string(const char *name)
{
  help_dialog_open_typed(name, HT_ANY);
}

void help_dialog_close()
{
  if (!help_shell) {
    return;
  }
  // The nodes go before the shell, so the tree is emptied leaves first and not taken down whole.
  help_tree_clear();
  XtDestroyWidget(help_shell);
  // From a callback the shell is destroyed only later. Clearing the global now lets a help window
  // opened in the meantime be built afresh instead of using the dying one.
  help_shell = nullptr;
  // The widgets went with the shell; without this a later help_tree_clear would ask a destroyed
  // tree for its nodes.
  page_widgets_forget();
}

void help_dialog_destroy(Widget)
{
  help_dialog_close();
}
