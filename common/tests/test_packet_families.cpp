// The packet catalogue and the layouts built on the wire format: every type
// decodes, and each layout reads back what its encoder wrote, between two
// connection records on a loopback pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capability.h"
#include "government.h"
#include "packets.h"
#include "packets_catalogue.h"
#include "packets_generic.h"
#include "packets_request.h"
#include "packets_ruleset.h"
#include "unit.h"
#include "wire_fixture.h"
#include "world_packet_samples.h"

namespace {

using bytes = std::vector<unsigned char>;

// A type of the catalogue: how to send one, and what its record must hold.
struct catalogue_case {
  // Serves as the index into packet_decoders and as the type the decoder must report for the
  // packet.
  int type;
  // Builds a record and encodes it on the given connection. The record lives only for the call, so
  // the encoder has to be done with it on return.
  std::function<void(connection *)> write;
  // Gets the decoded record untyped and casts it to the struct that belongs to the type. It must
  // not free the record, because the test loop does that afterwards.
  std::function<void(const void *)> check;
};

worklist worklist_sample(const char *name)
{
  worklist wl;
  wl.is_valid = 1;
  strcpy(wl.name, name);
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    // The ids run 68, 81, 94, then the end marker at index 3, then on from 120 at index 4. Entries
    // behind the marker are filled on purpose of the comparison below, which expects the whole
    // array to arrive and not just the part before the marker.
    wl.ids[i] = i == 3 ? WORKLIST_END : 68 + i * 13;
  }
  return wl;
}

// Compares every slot, including those after WORKLIST_END. The index is added to the failure text,
// since the ids alone would not tell which slot went wrong.
void expect_worklist(const worklist &got, const worklist &sent)
{
  EXPECT_EQ(got.is_valid, sent.is_valid);
  EXPECT_STREQ(got.name, sent.name);
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    EXPECT_EQ(got.ids[i], sent.ids[i]) << i;
  }
}

void add_message_cases(std::vector<catalogue_case> &cases)
{
  // These types share one record layout, so one sample serves them and the type number is the only
  // thing that varies. A new type with this layout belongs in the list, or the completeness check
  // in the catalogue test fails.
  for (int type : {PKT_SERVER_SHUTDOWN, PKT_TURN_DONE, PKT_UNUSED_10, PKT_CHAT_MSG,
                   PKT_PAGE_MSG}) {
    // The type is captured by value because the function runs long after the loop variable is
    // gone. A reference capture would dangle.
    cases.push_back({type,
                     [type](connection *pc) {
                       // The two -1 values return differently: x has one unsigned byte on the wire
                       // and comes back as 255, while event has four bytes and keeps its sign.
                       generic_message_packet m = {"Game: a notice\nwith lines", -1, 7, -1};
                       write_packet_generic_message(pc, type, &m);
                     },
                     [](const void *record) {
                       auto *m = static_cast<const generic_message_packet *>(record);
                       EXPECT_STREQ(m->message, "Game: a notice\nwith lines");
                       EXPECT_EQ(m->x, 255);  // no tile
                       EXPECT_EQ(m->y, 7);
                       EXPECT_EQ(m->event, -1);
                     }});
  }
}

void add_integer_cases(std::vector<catalogue_case> &cases)
{
  for (int type : {PKT_REMOVE_UNIT, PKT_REMOVE_CITY, PKT_GAME_STATE, PKT_REPORT_REQUEST,
                   PKT_REMOVE_PLAYER, PKT_CITY_REFRESH, PKT_INCITE_BRIBE_INQUIRY,
                   PKT_PLAYER_CANCEL_PACT, PKT_CITY_NAME_SUGGEST_REQUEST,
                   PKT_ADVANCE_FOCUS}) {
    // The values lie below -65536, so they need the sign and more than 16 bits to survive. A type
    // numbered 20 would carry -70020, and since the type is part of the number, two types never
    // share a value here.
    int value = type == PKT_GAME_STATE ? 4 : -70000 - type;
    cases.push_back({type,
                     [type, value](connection *pc) {
                       // The address is that of the copy held in the lambda, which stays valid for
                       // as long as the catalogue entry does.
                       write_packet_generic_integer(pc, type, &value);
                     },
                     [value](const void *record) {
                       EXPECT_EQ(static_cast<const generic_integer_packet *>(record)->value,
                                 value);
                     }});
  }
}

void add_values_cases(std::vector<catalogue_case> &cases)
{
  // The id travels in 16 bits and the two values in 32 bits, so 0xffff has to come back as 65535
  // and not as -1. PKT_SELECT_NATION uses id 0, and the check repeats the same choice because it
  // cannot see the record that was sent.
  for (int type : {PKT_SELECT_NATION, PKT_INCITE_BRIBE_COST, PKT_CITY_OPTIONS}) {
    cases.push_back({type,
                     [type](connection *pc) {
                       generic_values_packet v = {type == PKT_SELECT_NATION ? 0 : 4242, 1,
                                                  0xffff};
                       write_packet_generic_values(pc, type, &v);
                     },
                     [type](const void *record) {
                       auto *v = static_cast<const generic_values_packet *>(record);
                       EXPECT_EQ(v->id, type == PKT_SELECT_NATION ? 0 : 4242);
                       EXPECT_EQ(v->value1, 1);
                       EXPECT_EQ(v->value2, 0xffff);
                     }});
  }
  // This packet has no body, and the encoder already has the signature of `write`, so it is stored
  // directly. The decoder must still return a record: a null result means that no packet is ready,
  // and server_next would go on waiting.
  cases.push_back({PKT_END_OF_TURN_NOTICE, write_packet_end_of_turn_notice,
                   [](const void *record) { EXPECT_NE(record, nullptr); }});
}

void add_join_cases(std::vector<catalogue_case> &cases)
{
  cases.push_back({PKT_JOIN_REQUEST,
                   [](connection *pc) {
                     // The initialiser follows the order of the struct, which puts the capability
                     // before the long name and the version label. The last two come at the end of
                     // the packet and may be absent, as a later test shows.
                     join_request_packet r = {"short", 1, 11, 4, "+1.11 game_ruleset",
                                              "A Longer Name", "beta"};
                     write_packet_join_request(pc, &r);
                   },
                   [](const void *record) {
                     auto *r = static_cast<const join_request_packet *>(record);
                     EXPECT_STREQ(r->short_name, "short");
                     EXPECT_EQ(r->major_version, 1);
                     EXPECT_EQ(r->minor_version, 11);
                     EXPECT_EQ(r->patch_version, 4);
                     EXPECT_STREQ(r->capability, "+1.11 game_ruleset");
                     EXPECT_STREQ(r->name, "A Longer Name");
                     EXPECT_STREQ(r->version_label, "beta");
                   }});
  cases.push_back({PKT_JOIN_REPLY,
                   [](connection *pc) {
                     join_reply_packet r = {1, "Welcome Ann.", "+1.11"};
                     write_packet_join_reply(pc, &r);
                   },
                   [](const void *record) {
                     auto *r = static_cast<const join_reply_packet *>(record);
                     EXPECT_EQ(r->accepted, 1);
                     EXPECT_STREQ(r->message, "Welcome Ann.");
                     EXPECT_STREQ(r->capability, "+1.11");
                   }});
  cases.push_back({PKT_ALLOC_NATION,
                   [](connection *pc) {
                     // Nation 62 is one below NATION_NONE, which is 63, so a high but real number
                     // is what makes the trip.
                     alloc_nation_packet r = {62, "Leader", 1, 3};
                     write_packet_alloc_nation(pc, &r);
                   },
                   [](const void *record) {
                     auto *r = static_cast<const alloc_nation_packet *>(record);
                     EXPECT_EQ(r->nation_no, 62);
                     EXPECT_STREQ(r->name, "Leader");
                     EXPECT_EQ(r->is_male, 1);
                     EXPECT_EQ(r->city_style, 3);
                   }});
}

void add_request_cases(std::vector<catalogue_case> &cases)
{
  // The loop relies on every number from PKT_CITY_SELL to PKT_CITY_RENAME being a city request. If
  // a type with another layout were numbered into this range and also had its own case, the
  // duplicate check in the catalogue test would report it.
  for (int type = PKT_CITY_SELL; type <= PKT_CITY_RENAME; type++) {
    cases.push_back({type,
                     [type](connection *pc) {
                       // City id 40001 is above 32767, so reading it as a signed 16-bit number
                       // would give -25535. The 7 is sent in a flag field and must come back as 1,
                       // so the check cannot simply compare the two records.
                       city_request_packet r = {40001, 67, 7, 4, 3, 2, 1,
                                                worklist_sample("queue"), "Newtown"};
                       write_packet_city_request(pc, &r, type);
                     },
                     [](const void *record) {
                       auto *r = static_cast<const city_request_packet *>(record);
                       EXPECT_EQ(r->city_id, 40001);
                       EXPECT_EQ(r->build_id, 67);
                       EXPECT_EQ(r->is_build_id_unit_id, 1);  // a flag on the wire
                       EXPECT_EQ(r->worker_x, 4);
                       EXPECT_EQ(r->worker_y, 3);
                       EXPECT_EQ(r->specialist_from, 2);
                       EXPECT_EQ(r->specialist_to, 1);
                       expect_worklist(r->worklist, worklist_sample("queue"));
                       EXPECT_STREQ(r->name, "Newtown");
                     }});
  }
  for (int type : {PKT_PLAYER_RATES, PKT_PLAYER_REVOLUTION, PKT_PLAYER_GOVERNMENT,
                   PKT_PLAYER_RESEARCH, PKT_PLAYER_WORKLIST, PKT_PLAYER_TECH_GOAL}) {
    cases.push_back({type,
                     [type](connection *pc) {
                       // The record is the same for all these types, including the worklist, even
                       // where a request is about something else such as the rates. What arrives
                       // then depends on the type, which is why the check captures it.
                       player_request_packet r = {30, 10, 60, 5, 199,
                                                  worklist_sample("plan"), 15};
                       write_packet_player_request(pc, &r, type);
                     },
                     [type](const void *record) {
                       auto *r = static_cast<const player_request_packet *>(record);
                       EXPECT_EQ(r->tax, 30);
                       EXPECT_EQ(r->luxury, 10);
                       EXPECT_EQ(r->science, 60);
                       EXPECT_EQ(r->government, 5);
                       EXPECT_EQ(r->tech, 199);
                       // Only the worklist request keeps the name.
                       expect_worklist(r->worklist, worklist_sample(
                                                        type == PKT_PLAYER_WORKLIST ? "plan" : ""));
                       // The index follows the worklist in the record, so a worklist read with the
                       // wrong length would probably show up here as well as in its own
                       // comparison.
                       EXPECT_EQ(r->wl_idx, 15);
                     }});
  }
  for (int type : {PKT_UNIT_BUILD_CITY, PKT_UNIT_DISBAND, PKT_UNIT_CHANGE_HOMECITY,
                   PKT_UNIT_ESTABLISH_TRADE, PKT_UNIT_HELP_BUILD_WONDER, PKT_UNIT_GOTO_TILE,
                   PKT_UNIT_AUTO, PKT_UNIT_UNLOAD, PKT_UNIT_UPGRADE, PKT_UNIT_NUKE,
                   PKT_UNIT_PARADROP}) {
    cases.push_back({type,
                     [type](connection *pc) {
                       // 65535 is the largest unsigned 16-bit number. A signed read would turn it
                       // into -1, so the check also pins the signedness of the unit id.
                       unit_request_packet r = {65535, 101, 79, 49, "Port"};
                       write_packet_unit_request(pc, &r, type);
                     },
                     [](const void *record) {
                       auto *r = static_cast<const unit_request_packet *>(record);
                       EXPECT_EQ(r->unit_id, 65535);
                       EXPECT_EQ(r->city_id, 101);
                       EXPECT_EQ(r->x, 79);
                       EXPECT_EQ(r->y, 49);
                       EXPECT_STREQ(r->name, "Port");
                     }});
  }
}

void add_negotiation_cases(std::vector<catalogue_case> &cases)
{
  cases.push_back({PKT_UNIT_CONNECT,
                   [](connection *pc) {
                     // The destination 300 is 0x012c and needs two bytes. If it were cut to one
                     // byte, as the coordinates of the message packet are, it would come back as
                     // 44.
                     unit_connect_packet r = {8, 3000, 300, 40};
                     write_packet_unit_connect(pc, &r);
                   },
                   [](const void *record) {
                     auto *r = static_cast<const unit_connect_packet *>(record);
                     EXPECT_EQ(r->activity, 8);
                     EXPECT_EQ(r->unit_id, 3000);
                     EXPECT_EQ(r->dest_x, 300);  // 16 bits here
                     EXPECT_EQ(r->dest_y, 40);
                   }});
  // Here the encoder takes two plain numbers instead of a record, and no type argument, so it
  // supplies PKT_UNIT_UPGRADE_ALL itself. The decoder still produces a record.
  cases.push_back({PKT_UNIT_UPGRADE_ALL,
                   [](connection *pc) { write_packet_unittype_info(pc, 17, 52); },
                   [](const void *record) {
                     auto *r = static_cast<const unittype_info_packet *>(record);
                     EXPECT_EQ(r->unit_type, 17);
                     EXPECT_EQ(r->action, 52);
                   }});
  cases.push_back({PKT_DIPLOMAT_ACTION,
                   [](connection *pc) {
                     // The two ids and the value all differ, so a decoder that read the fields in
                     // the wrong order would fail at least one comparison.
                     diplomat_action_packet r = {ACTION_SABOTAGE_LIST, 501, 502, 68};
                     write_packet_diplomat_action(pc, &r);
                   },
                   [](const void *record) {
                     auto *r = static_cast<const diplomat_action_packet *>(record);
                     EXPECT_EQ(r->action_type, ACTION_SABOTAGE_LIST);
                     EXPECT_EQ(r->diplomat_id, 501);
                     EXPECT_EQ(r->target_id, 502);
                     EXPECT_EQ(r->value, 68);
                   }});
  // Like the city requests, this is a range and not a list: every type number up to PKT_UNUSED_48
  // must use the diplomacy layout. The unused number is included because it too has to have a
  // decoder and a case.
  for (int type = PKT_DIPLOMACY_INIT_MEETING; type <= PKT_UNUSED_48; type++) {
    cases.push_back({type,
                     [type](connection *pc) {
                       // The clause value is negative to show that it is read as signed, while
                       // player number 0 shows that zero is an ordinary number and not a missing
                       // one.
                       diplomacy_info_packet r = {0, 31, 31, 6, -5};
                       write_packet_diplomacy_info(pc, type, &r);
                     },
                     [](const void *record) {
                       auto *r = static_cast<const diplomacy_info_packet *>(record);
                       EXPECT_EQ(r->plrno0, 0);
                       EXPECT_EQ(r->plrno1, 31);
                       EXPECT_EQ(r->plrno_from, 31);
                       EXPECT_EQ(r->clause_type, 6);
                       EXPECT_EQ(r->value, -5);
                     }});
  }
}

// The rules, one sample each; their exact bytes are tested beside the
// layouts.
void add_ruleset_cases(std::vector<catalogue_case> &cases)
{
  cases.push_back({PKT_RULESET_CONTROL,
                   [](connection *pc) {
                     ruleset_control_packet c = {};
                     c.city_style_count = 4;
                     // Only slot 0 is set, and the rest of the list is sent as 0. The check finds
                     // A_LAST in slot 9, so what lies behind the first end marker is not delivered
                     // as it was stored by the sender.
                     c.partisan_req[0] = A_LAST;
                     write_packet_ruleset_control(pc, &c);
                   },
                   [](const void *record) {
                     auto *c = static_cast<const ruleset_control_packet *>(record);
                     EXPECT_EQ(c->city_style_count, 4);
                     EXPECT_EQ(c->partisan_req[9], A_LAST);
                   }});
  cases.push_back({PKT_RULESET_TECH,
                   [](connection *pc) {
                     // The help text is a local array because the record holds only a pointer to
                     // it. It has to outlive the encoder call, and nothing more, since the
                     // receiving side gets its own text.
                     char help[] = "Knowing it.";
                     ruleset_tech_packet t = {87, 3, 4, 1, "Writing", help};
                     write_packet_ruleset_tech(pc, &t);
                   },
                   [](const void *record) {
                     auto *t = static_cast<const ruleset_tech_packet *>(record);
                     EXPECT_EQ(t->id, 87);
                     EXPECT_STREQ(t->name, "Writing");
                     EXPECT_STREQ(t->helptext, "Knowing it.");
                   }});
  cases.push_back({PKT_RULESET_UNIT,
                   [](connection *pc) {
                     ruleset_unit_packet u = {};
                     u.id = 51;
                     // The -1 stands in a field of ids, so the check makes sure it comes back
                     // negative and not as a large unsigned number. The help text is left null,
                     // and must come back as null rather than as an empty string.
                     u.obsoleted_by = -1;
                     strcpy(u.name, "Scout");
                     write_packet_ruleset_unit(pc, &u);
                   },
                   [](const void *record) {
                     auto *u = static_cast<const ruleset_unit_packet *>(record);
                     EXPECT_EQ(u->id, 51);
                     EXPECT_EQ(u->obsoleted_by, -1);
                     EXPECT_STREQ(u->name, "Scout");
                     EXPECT_EQ(u->helptext, nullptr);
                   }});
  cases.push_back({PKT_RULESET_BUILDING,
                   [](connection *pc) {
                     ruleset_building_packet b = {};
                     b.id = 67;
                     // The list has no separate count: T_NO_RESULT ends it, and the encoder
                     // depends on finding it. The effect list is left zeroed, yet the decoded
                     // record must have EFT_LAST in its first slot, so a reader can always look
                     // for the marker.
                     int gate[] = {2, 7, T_NO_RESULT};
                     b.terr_gate = gate;
                     strcpy(b.name, "Wall");
                     write_packet_ruleset_building(pc, &b);
                   },
                   [](const void *record) {
                     auto *b = static_cast<const ruleset_building_packet *>(record);
                     EXPECT_EQ(b->id, 67);
                     EXPECT_EQ(b->terr_gate[1], 7);
                     EXPECT_EQ(b->terr_gate[2], T_NO_RESULT);
                     EXPECT_EQ(b->effect[0].type, EFT_LAST);
                     EXPECT_STREQ(b->name, "Wall");
                   }});
  cases.push_back({PKT_RULESET_TERRAIN,
                   [](connection *pc) {
                     ruleset_terrain_packet t = {};
                     t.id = 11;
                     // The second special is used instead of the first, so the text must land in
                     // the right element of the array and not just at its start.
                     strcpy(t.special[1].graphic_alt, "alt");
                     write_packet_ruleset_terrain(pc, &t);
                   },
                   [](const void *record) {
                     auto *t = static_cast<const ruleset_terrain_packet *>(record);
                     EXPECT_EQ(t->id, 11);
                     EXPECT_STREQ(t->special[1].graphic_alt, "alt");
                   }});
  cases.push_back({PKT_RULESET_TERRAIN_CONTROL,
                   [](connection *pc) {
                     // Fields that are not set are sent as zero, and the river help text as a null
                     // pointer. As with units, a missing text must come back as null.
                     ruleset_terrain_control_packet t = {};
                     t.pollution_trade_penalty = 50;
                     write_packet_ruleset_terrain_control(pc, &t);
                   },
                   [](const void *record) {
                     auto *t = static_cast<const ruleset_terrain_control_packet *>(record);
                     EXPECT_EQ(t->pollution_trade_penalty, 50);
                     EXPECT_EQ(t->river_help_text, nullptr);
                   }});
  cases.push_back({PKT_RULESET_GOVERNMENT,
                   [](connection *pc) {
                     ruleset_government_packet g = {};
                     g.id = 5;
                     // A negative modifier shows that this field keeps its sign.
                     g.empire_size_mod = -3;
                     write_packet_ruleset_government(pc, &g);
                   },
                   [](const void *record) {
                     auto *g = static_cast<const ruleset_government_packet *>(record);
                     EXPECT_EQ(g->id, 5);
                     EXPECT_EQ(g->empire_size_mod, -3);
                   }});
  cases.push_back({PKT_RULESET_RULER_TITLE,
                   [](connection *pc) {
                     // RULER_TITLE_ALL_NATIONS takes the place of a nation number, so the value
                     // must survive the field that normally holds such numbers.
                     ruleset_ruler_title_packet t = {2, 1, RULER_TITLE_ALL_NATIONS, "King",
                                                     "Queen"};
                     write_packet_ruleset_ruler_title(pc, &t);
                   },
                   [](const void *record) {
                     auto *t = static_cast<const ruleset_ruler_title_packet *>(record);
                     EXPECT_EQ(t->nation, RULER_TITLE_ALL_NATIONS);
                     EXPECT_STREQ(t->female_title, "Queen");
                   }});
  cases.push_back({PKT_RULESET_NATION,
                   [](connection *pc) {
                     ruleset_nation_packet n = {};
                     n.id = 40;
                     // The count has to agree with the leaders filled in. With a count of 1, the
                     // name in slot 0 is the one the check can rely on.
                     n.leader_count = 1;
                     strcpy(n.leaders[0].name, "Ada");
                     n.city_style = 3;
                     write_packet_ruleset_nation(pc, &n);
                   },
                   [](const void *record) {
                     auto *n = static_cast<const ruleset_nation_packet *>(record);
                     EXPECT_EQ(n->id, 40);
                     EXPECT_STREQ(n->leaders[0].name, "Ada");
                     EXPECT_EQ(n->city_style, 3);
                   }});
  cases.push_back({PKT_RULESET_CITY,
                   [](connection *pc) {
                     // The replacement is -1, a value outside the style ids, and has to keep its
                     // sign through the packet.
                     ruleset_city_packet c = {3, 17, -1, "Classical", "c", "a"};
                     write_packet_ruleset_city(pc, &c);
                   },
                   [](const void *record) {
                     auto *c = static_cast<const ruleset_city_packet *>(record);
                     EXPECT_EQ(c->replaced_by, -1);
                     EXPECT_STREQ(c->graphic_alt, "a");
                   }});
  cases.push_back({PKT_RULESET_GAME,
                   [](connection *pc) {
                     // The capability word must be on the connection before the encoder runs,
                     // because this layout depends on it.
                     strcpy(pc->capability, CAP_GAME_RULESET);
                     ruleset_game_packet g = {1, 1, 0, 2, 5, 0, 1, 1};
                     write_packet_ruleset_game(pc, &g);
                     // The connection is shared by every case in the run, and the others expect a
                     // peer without words. If the word stayed, a later encoder could choose
                     // another form.
                     pc->capability[0] = '\0';
                   },
                   [](const void *record) {
                     auto *g = static_cast<const ruleset_game_packet *>(record);
                     EXPECT_EQ(g->init_vis_radius_sq, 5);
                     EXPECT_EQ(g->nuke_contamination, 1);
                   }});
}

// The world, player and game layouts, to a peer without capability words;
// what the words change is tested beside the layouts.
void add_world_cases(std::vector<catalogue_case> &cases)
{
  cases.push_back({PKT_TILE_INFO,
                   [](connection *pc) {
                     // The special bits 0x0fff need more than one byte. Cut to eight bits they
                     // would come back as 0xff.
                     tile_info_packet t = {79, 49, 11, 0x0fff, 2};
                     write_packet_tile_info(pc, &t);
                   },
                   [](const void *record) {
                     auto *t = static_cast<const tile_info_packet *>(record);
                     EXPECT_EQ(t->x, 79);
                     EXPECT_EQ(t->y, 49);
                     EXPECT_EQ(t->type, 11);
                     EXPECT_EQ(t->special, 0x0fff);
                     EXPECT_EQ(t->known, 2);
                   }});
  cases.push_back({PKT_MAP_INFO,
                   [](connection *pc) {
                     // A width of 200 is above 127, so a signed byte would turn it into -56. The
                     // last field is sent as 7 to show that any nonzero value arrives as 1.
                     map_info_packet m = {200, 100, 7};
                     write_packet_map_info(pc, &m);
                   },
                   [](const void *record) {
                     auto *m = static_cast<const map_info_packet *>(record);
                     EXPECT_EQ(m->xsize, 200);
                     EXPECT_EQ(m->ysize, 100);
                     EXPECT_EQ(m->is_earth, 1);  // a flag on the wire
                   }});
  cases.push_back({PKT_UNIT_INFO,
                   [](connection *pc) {
                     unit_info_packet u = unit_info_sample();
                     u.activity = ACTIVITY_FORTIFIED;
                     write_packet_unit_info(pc, &u);
                   },
                   [](const void *record) {
                     // The expected record is built afresh from the sample, because the check
                     // cannot see what the writer sent. A change to the sample made in the writer
                     // has to be repeated here, as the activity is.
                     unit_info_packet sent = unit_info_sample();
                     sent.activity = ACTIVITY_FORTIFIED;
                     sent.serial_num = 0;  // travels only with the investigation word
                     expect_unit_info_eq(*static_cast<const unit_info_packet *>(record), sent);
                   }});
  cases.push_back({PKT_MOVE_UNIT,
                   [](connection *pc) {
                     // Unit id 40000 would come back as -25536 if it were read as a signed 16-bit
                     // number.
                     move_unit_packet m = {3, 4, 40000};
                     write_packet_move_unit(pc, &m);
                   },
                   [](const void *record) {
                     auto *m = static_cast<const move_unit_packet *>(record);
                     EXPECT_EQ(m->x, 3);
                     EXPECT_EQ(m->y, 4);
                     EXPECT_EQ(m->unit_id, 40000);
                   }});
  cases.push_back({PKT_UNIT_COMBAT,
                   [](connection *pc) {
                     // The attacker's hit points are 0, as for a unit that lost, so zero must be
                     // delivered like any other number.
                     unit_combat_packet c = {101, 102, 0, 7, 1};
                     write_packet_unit_combat(pc, &c);
                   },
                   [](const void *record) {
                     auto *c = static_cast<const unit_combat_packet *>(record);
                     EXPECT_EQ(c->attacker_unit_id, 101);
                     EXPECT_EQ(c->defender_unit_id, 102);
                     EXPECT_EQ(c->attacker_hp, 0);
                     EXPECT_EQ(c->defender_hp, 7);
                     EXPECT_EQ(c->winner_veteran, 1);
                   }});
  cases.push_back({PKT_NUKE_TILE,
                   [](connection *pc) {
                     nuke_tile_packet n = {12, 34};
                     write_packet_nuke_tile(pc, &n);
                   },
                   [](const void *record) {
                     auto *n = static_cast<const nuke_tile_packet *>(record);
                     EXPECT_EQ(n->x, 12);
                     EXPECT_EQ(n->y, 34);
                   }});
  cases.push_back({PKT_CITY_INFO,
                   [](connection *pc) {
                     // The id in the sample is 0x0102, whose two bytes differ, so swapped bytes
                     // would give 0x0201. The trade value 305 does not fit in one byte, and the
                     // food surplus is negative, so the check covers width and sign as well.
                     city_info_packet c = city_info_sample();
                     write_packet_city_info(pc, &c);
                   },
                   [](const void *record) {
                     auto *c = static_cast<const city_info_packet *>(record);
                     EXPECT_EQ(c->id, 0x0102);
                     EXPECT_STREQ(c->name, "Ab");
                     EXPECT_EQ(c->food_surplus, -3);
                     EXPECT_EQ(c->trade[0], 201);
                     EXPECT_EQ(c->trade[1], 305);
                   }});
  cases.push_back({PKT_SABOTAGE_LIST,
                   [](connection *pc) {
                     sabotage_list_packet s = {501, 502, ""};
                     // The text has one character for each number below B_LAST and a terminator
                     // after them, so the array needs B_LAST + 1 places. The check compares whole
                     // strings, so a text that is too short or too long fails along with a wrong
                     // character.
                     memset(s.improvements, '1', B_LAST);
                     s.improvements[B_LAST] = '\0';
                     write_packet_sabotage_list(pc, &s);
                   },
                   [](const void *record) {
                     auto *s = static_cast<const sabotage_list_packet *>(record);
                     EXPECT_EQ(s->diplomat_id, 501);
                     EXPECT_EQ(s->city_id, 502);
                     EXPECT_EQ(std::string(s->improvements), std::string(B_LAST, '1'));
                   }});
  cases.push_back({PKT_CITY_NAME_SUGGESTION,
                   [](connection *pc) {
                     city_name_suggestion_packet n = {333, "Newport"};
                     write_packet_city_name_suggestion(pc, &n);
                   },
                   [](const void *record) {
                     auto *n = static_cast<const city_name_suggestion_packet *>(record);
                     EXPECT_EQ(n->id, 333);
                     EXPECT_STREQ(n->name, "Newport");
                   }});
}

void add_player_cases(std::vector<catalogue_case> &cases)
{
  cases.push_back({PKT_PLAYER_INFO,
                   [](connection *pc) {
                     // The sample is passed through unchanged, and the check builds it a second
                     // time to compare against. This works only while player_info_sample returns
                     // the same values on every call.
                     player_info_packet p = player_info_sample();
                     write_packet_player_info(pc, &p);
                   },
                   [](const void *record) {
                     expect_player_info_eq(*static_cast<const player_info_packet *>(record),
                                           player_info_sample());
                   }});
  cases.push_back({PKT_GAME_INFO,
                   [](connection *pc) {
                     // The connection has no capability words, so some fields do not come back as
                     // the sample holds them: the check expects a combined figure in globalwarming
                     // and 0 in nuclearwinter. The negative year and timer must keep their signs.
                     game_info_packet g = game_info_sample();
                     write_packet_game_info(pc, &g);
                   },
                   [](const void *record) {
                     auto *g = static_cast<const game_info_packet *>(record);
                     EXPECT_EQ(g->year, -4000);
                     EXPECT_EQ(g->globalwarming, 13);  // the sums of an old peer
                     EXPECT_EQ(g->nuclearwinter, 0);
                     EXPECT_EQ(g->seconds_to_turndone, -5);
                   }});
  cases.push_back({PKT_NEW_YEAR,
                   [](connection *pc) {
                     new_year_packet y = {-4000};
                     write_packet_new_year(pc, &y);
                   },
                   [](const void *record) {
                     EXPECT_EQ(static_cast<const new_year_packet *>(record)->year, -4000);
                   }});
  cases.push_back({PKT_SPACESHIP_INFO,
                   [](connection *pc) {
                     spaceship_info_packet s = spaceship_info_sample();
                     write_packet_spaceship_info(pc, &s);
                   },
                   [](const void *record) {
                     auto *s = static_cast<const spaceship_info_packet *>(record);
                     EXPECT_EQ(s->player_num, 1);
                     EXPECT_EQ(s->population, 12000);
                     // The structure is a string in the record, so it is compared with a fresh
                     // sample in full, not just by its first entry.
                     EXPECT_STREQ(s->structure, spaceship_info_sample().structure);
                   }});
  cases.push_back({PKT_SPACESHIP_ACTION,
                   [](connection *pc) {
                     // The action code and the number are separate fields: the number tells which
                     // part the action is about, and 31 shows that it is not treated as a flag.
                     spaceship_action_packet a = {SSHIP_ACT_PLACE_STRUCTURAL, 31};
                     write_packet_spaceship_action(pc, &a);
                   },
                   [](const void *record) {
                     auto *a = static_cast<const spaceship_action_packet *>(record);
                     EXPECT_EQ(a->action, SSHIP_ACT_PLACE_STRUCTURAL);
                     EXPECT_EQ(a->num, 31);
                   }});
}

std::vector<catalogue_case> catalogue_cases()
{
  std::vector<catalogue_case> cases;
  // The order here is the order of sending. The join request therefore comes first on the
  // connection, and the length of a first packet is what marks a peer as old byte order. This one
  // has 59 bytes, far below the length that would do so.
  add_join_cases(cases);
  add_message_cases(cases);
  add_integer_cases(cases);
  add_values_cases(cases);
  add_request_cases(cases);
  add_negotiation_cases(cases);
  add_world_cases(cases);
  add_player_cases(cases);
  add_ruleset_cases(cases);
  return cases;
}

// Adds a decoding step for the server end to the connected pair from WireTest. In these tests
// `client` is the end that writes and `server` the end that reads. The caller owns the record it
// gets.
class PacketFamilies : public WireTest {
protected:
  // The next packet the server end decodes, waiting for it to arrive.
  void *server_next(int *type)
  {
    // Decoding is tried before reading, because the buffer may already hold a complete packet and
    // a read would then wait for data that never comes. A packet that arrives in pieces takes
    // several rounds.
    for (;;) {
      void *record = connection_next_packet(server, type);
      if (record) {
        return record;
      }
      // Zero or less means that nothing more will come, so null here tells the caller that the
      // packet did not arrive, not that it has to wait.
      if (server_read() <= 0) {
        return nullptr;
      }
    }
  }
};

// Works in two stages: the catalogue is first shown to cover every type number, and then each case
// is encoded, sent, decoded and checked. All cases use the same two connections, so state left
// over from one case would reach the next.
TEST_F(PacketFamilies, EveryTypeReadsBackWhatItsEncoderWrote)
{
  std::vector<catalogue_case> cases = catalogue_cases();
  std::set<int> types;
  for (const catalogue_case &c : cases) {
    // The insert reports false when the number is already in the set, which names the type that
    // was listed twice.
    EXPECT_TRUE(types.insert(c.type).second) << "type " << c.type << " twice";
  }
  // As type numbers start at 0, PKT_LAST different numbers with PKT_LAST - 1 as the largest leave
  // no gap. With three types, the set must be 0, 1 and 2; a new type without a case makes the
  // count too small.
  ASSERT_EQ(types.size(), static_cast<size_t>(PKT_LAST));
  EXPECT_EQ(*types.rbegin(), PKT_LAST - 1);

  for (const catalogue_case &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // Checked before sending, because a type without a decoder could never produce the record
    // awaited below.
    ASSERT_NE(packet_decoders[c.type], nullptr);
    c.write(client);
    // Starts at a number no packet has, so a decoder that forgets to report the type is noticed.
    int type = -1;
    void *record = server_next(&type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(type, c.type);
    c.check(record);
    // Freed through the type, because some records, such as the ruleset ones, point to further
    // data like a help text.
    packet_record_free(c.type, record);
    // The packet must be consumed to its last byte. Any bytes left would be read as the length of
    // the next packet and spoil the cases that follow.
    EXPECT_EQ(server->buffer.ndata, 0);
    // A short packet or a bad string is only logged and still gives a record, so the log has to be
    // checked as well.
    EXPECT_TRUE(logs_take().empty());
  }
}

TEST_F(PacketFamilies, SmallFamiliesHaveTheirExactSizes)
{
  generic_message_packet chat = {"", -1, -1, -1};
  write_packet_generic_message(client, PKT_CHAT_MSG, &chat);
  // Two bytes of length, one of type, one each for x and y, four for the event and the terminator
  // of an empty text make 10. The length counts itself.
  EXPECT_EQ(raw(10), (bytes{0, 10, 14, 255, 255, 0xff, 0xff, 0xff, 0xff, 0}));

  write_packet_end_of_turn_notice(client);
  // With no body, the header alone is the packet: length 3 and type 50.
  EXPECT_EQ(raw(3), (bytes{0, 3, 50}));

  int state = 4;
  write_packet_generic_integer(client, PKT_GAME_STATE, &state);
  // The number takes four bytes, most significant first, after the three of the header.
  EXPECT_EQ(raw(7), (bytes{0, 7, 38, 0, 0, 0, 4}));

  generic_values_packet offer = {0, 1, 2};
  write_packet_generic_values(client, PKT_SELECT_NATION, &offer);
  // A 16-bit id and two 32-bit values after the header give 3 + 2 + 4 + 4 = 13 bytes.
  EXPECT_EQ(raw(13), (bytes{0, 13, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2}));

  unit_connect_packet connect = {2, 0x0102, 70, 40};
  write_packet_unit_connect(client, &connect);
  // The activity has one byte, and the unit id and both coordinates have two each: 70 is 0x0046
  // and 40 is 0x0028. That makes 3 + 1 + 6 = 10.
  EXPECT_EQ(raw(10), (bytes{0, 10, 77, 2, 0x01, 0x02, 0x00, 0x46, 0x00, 0x28}));

  write_packet_unittype_info(client, 9, 52);
  // The number 52 appears twice, first as the packet type and last as the action.
  EXPECT_EQ(raw(5), (bytes{0, 5, 52, 9, 52}));
}

TEST_F(PacketFamilies, TrailingFieldsTakeTheirDefaultsWithoutAShortLine)
{
  struct trailing_case {
    bytes packet;
    int value1, value2;
  };
  // The first packet ends after the id, so both values are 0. The second has room for one value,
  // 0x00000100 or 256, and only the other takes its default. Both are complete by their own length
  // bytes.
  const trailing_case values_cases[] = {
    {{0, 5, 63, 0x10, 0x01}, 0, 0},
    {{0, 9, 57, 0, 7, 0, 0, 1, 0}, 256, 0},
  };
  for (const trailing_case &c : values_cases) {
    client_write(c.packet);
    int type;
    auto *v = static_cast<generic_values_packet *>(server_next(&type));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value1, c.value1);
    EXPECT_EQ(v->value2, c.value2);
    free(v);
  }
  // Leaving out trailing values is allowed, so neither packet may be logged as short.
  EXPECT_TRUE(logs_take().empty());

  // A join request that ends after the capability list.
  bytes join = {0, 0, 0, 'a', 'n', 'n', 0, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 4};
  for (char c : std::string("+1.11")) {
    join.push_back(static_cast<unsigned char>(c));
  }
  join.push_back(0);
  // The length can be filled in only when the text is complete: 3 + 4 + 12 + 6 = 25 bytes. That is
  // below 256, so the high byte stays 0.
  join[1] = static_cast<unsigned char>(join.size());
  client_write(join);
  int type;
  auto *r = static_cast<join_request_packet *>(server_next(&type));
  ASSERT_NE(r, nullptr);
  // With no long name in the packet, the short name takes its place, while the version label
  // simply stays empty.
  EXPECT_STREQ(r->name, "ann");
  EXPECT_STREQ(r->version_label, "");
  EXPECT_STREQ(r->capability, "+1.11");
  free(r);
  EXPECT_TRUE(logs_take().empty());

  // Cut inside the capability list: short, and the trailing texts empty.
  join.erase(join.end() - 3, join.end());
  // Dropping three bytes leaves "+1." without a terminator. The length is lowered to 22 to match,
  // so the packet is complete as a frame and the fault lies inside it; with the old length the
  // server would wait for more bytes.
  join[1] = static_cast<unsigned char>(join.size());
  client_write(join);
  r = static_cast<join_request_packet *>(server_next(&type));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "");
  EXPECT_STREQ(r->version_label, "");
  free(r);
  // Two lines are expected in this order: first the text without an end, then the packet that ran
  // out while being read.
  EXPECT_EQ(logs_take(), (std::vector<std::string>{
      "1: received bad string in packet (type 0, len 22) from 127.0.0.1",
      "1: received short packet (type 0, len 22) from 127.0.0.1"}));
}

TEST_F(PacketFamilies, OverlongTextsAreCutToTheirRoom)
{
  // This record is never sent. It holds the text expected after cutting: the message array filled
  // to its last place but one, then the terminator.
  generic_message_packet chat;
  memset(chat.message, 'm', sizeof(chat.message));
  chat.message[sizeof(chat.message) - 1] = '\0';
  chat.x = chat.y = chat.event = 0;
  // The record holds 1535 characters; a peer may send more. (A first
  // packet this long would mark the peer as old byte order.)
  server->first_packet_pending = 0;
  // The first two bytes are placeholders for the length. Then come the type, x, y and four bytes
  // of event, so the text begins at the tenth byte.
  bytes packet = {0, 0, 14, 0, 0, 0, 0, 0, 0};
  packet.insert(packet.end(), 1600, 'm');
  packet.push_back(0);
  // The total is 9 + 1600 + 1 = 1610, or 0x064a, so the length bytes are 0x06 and 0x4a.
  packet[0] = static_cast<unsigned char>(packet.size() >> 8);
  packet[1] = static_cast<unsigned char>(packet.size());
  client_write(packet);
  int type;
  auto *m = static_cast<generic_message_packet *>(server_next(&type));
  ASSERT_NE(m, nullptr);
  // Of the 1600 characters sent, 1535 are kept and the other 65 dropped.
  EXPECT_STREQ(m->message, chat.message);
  free(m);
  // Only the bad string is reported. The packet is not called short, since cutting the text must
  // not make the decoder lose its place.
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received bad string in packet (type 14, len 1610) from 127.0.0.1"});

}

TEST_F(PacketFamilies, JoinReplyLengthIsSwappedForAnOldPeerOnly)
{
  join_reply_packet reply = {1, "", "+1.11"};
  // The text is sized so that the packet has exactly 300 bytes: 3 of header, 4 of flag, 286
  // characters and their terminator, and 6 for the capability. 300 is 0x012c, whose two bytes
  // differ, so a swap can be seen.
  std::string text(300 - 3 - 4 - 6 - 1, 'w');
  strcpy(reply.message, text.c_str());
  for (int old_order : {0, 1}) {
    client->old_byte_order = old_order;
    write_packet_join_reply(client, &reply);
    bytes got = raw(300);
    // Stops the test here if bytes are missing, because the iterators below would otherwise run
    // outside the vector.
    ASSERT_EQ(got.size(), 300u);
    EXPECT_EQ(got[0], old_order ? 0x2c : 0x01);
    EXPECT_EQ(got[1], old_order ? 0x01 : 0x2c);
    // The body is written as always: the flag most significant byte first.
    EXPECT_EQ(bytes(got.begin() + 2, got.begin() + 8), (bytes{1, 0, 0, 0, 1, 'w'}));
    // The last six bytes are the capability and its terminator, which the range leaves out.
    EXPECT_EQ(std::string(got.end() - 6, got.end() - 1), "+1.11");
  }
  // No other encoder looks at the byte order.
  int value = 1;
  // The client is still marked as old byte order from the last round, so a swap would show as 7, 0
  // at the start.
  write_packet_generic_integer(client, PKT_GAME_STATE, &value);
  EXPECT_EQ(raw(7), (bytes{0, 7, 38, 0, 0, 0, 1}));
}

}  // namespace
