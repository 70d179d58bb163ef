/*
 * Writes the loaded advances to a section file, one section for each tech number. The outer
 * function builds the file in memory, has each section filled in turn, then writes and releases
 * it. A section gets its effects by scanning the government, unit, improvement and flag tables for
 * entries that refer to the advance. One effect_writer passes through all these scans by
 * reference, so the order of the calls decides the effect numbers.
 */
#include "rulesdump.h"

#include "game.h"
#include "government.h"
#include "improvement.h"
#include "registry.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

namespace {

// Longer effect texts are cut.
constexpr int EFFECT_TEXT_SIZE = 96;

// Indexed by flag number, so the order must follow the TF_ constants. With fewer texts than
// TF_LAST the remaining pointers would be null.
const char *const tech_flag_texts[TF_LAST] = {
    "+1 tech to 1st", "boats move +1", "bridges",       "railroads", "fortresses",
    "pop. pollution", "trade reduced", "airbases",      "farmland",
};

// The effects of one advance, numbered without gaps in the order written.
struct effect_writer {
  sectionfile *sf;
  int tech;
  // The number the next effect gets; it runs on across the scans, so it must not be reset between
  // them.
  int count = 0;

  void add(const char *label, const char *name, const char *suffix = "")
  {
    char text[EFFECT_TEXT_SIZE];
    safe_snprintf(text, sizeof(text), "%s%s%s", label, name, suffix);
    // For tech 5 the third call writes the key "tech_5.effect2", with a text such as "special:
    // Temple +1".
    sectionfile_put_str(sf, text, "tech_%d.effect%d", tech, count++);
  }
};

void effects_of_governments(effect_writer &out)
{
  for (int gov = 0; gov < game.government_count; gov++) {
    if (governments[gov].tech_req == out.tech) {
      out.add("gov: ", governments[gov].name);
    }
  }
}

void effects_of_unit_types(effect_writer &out)
{
  for (int type = 0; type < game.num_unit_types; type++) {
    if (unit_types[type].tech_req == out.tech) {
      out.add("unit: ", unit_types[type].name);
    }
  }
}

void effects_of_improvements(effect_writer &out)
{
  for (int id = 0; id < B_LAST; id++) {
    if (impr_types[id].tech_req == out.tech) {
      out.add(impr_is_wonder(id) ? "wonder: " : "impr: ", impr_types[id].name);
    }
  }
}

// A unit type goes out of date with the advance of the type that replaces
// it, not with its own.
void effects_of_obsolete_units(effect_writer &out)
{
  for (int type = 0; type < game.num_unit_types; type++) {
    int replacement = unit_types[type].obsolete_by;
    // The test for -1, a type without a replacement, comes before the replacement is used as an
    // index.
    if (unit_type_is_valid(type) && replacement != -1 && unit_type_is_valid(replacement)
        && unit_types[replacement].tech_req == out.tech) {
      out.add("obs-unit: ", unit_types[type].name);
    }
  }
}

void effects_of_obsolete_improvements(effect_writer &out)
{
  for (int id = 0; id < B_LAST; id++) {
    if (impr_is_available(id) && impr_types[id].obsolete_by == out.tech) {
      out.add(impr_is_wonder(id) ? "obs-wonder: " : "obs-impr: ", impr_types[id].name);
    }
  }
}

void effects_of_flags(effect_writer &out)
{
  for (int flag = 0; flag < TF_LAST; flag++) {
    if (tech_has_flag(out.tech, flag)) {
      out.add("special: ", tech_flag_texts[flag]);
    }
  }
}

// The advances of the buildings ruleset that change what three
// improvements do for content.
void effects_of_content_changes(effect_writer &out)
{
  // The four tests are independent: an advance named by two of these settings gets two effects.
  if (out.tech == game.cathedral_plus) {
    out.add("special: ", impr_types[B_CATHEDRAL].name, " +1");
  }
  if (out.tech == game.cathedral_minus) {
    out.add("special: ", impr_types[B_CATHEDRAL].name, " -1");
  }
  if (out.tech == game.colosseum_plus) {
    out.add("special: ", impr_types[B_COLOSSEUM].name, " +1");
  }
  if (out.tech == game.temple_plus) {
    out.add("special: ", impr_types[B_TEMPLE].name, " +1");
  }
}

}  // namespace

void rules_dump_tech_section(sectionfile *sf, int tech)
{
  const advance &adv = advances[tech];
  sectionfile_put_str(sf, adv.name, "tech_%d.name", tech);
  // A removed advance gets its name and "exists" 0 and nothing more; a section without "exists"
  // belongs to a valid one.
  if (!tech_is_valid(tech)) {
    sectionfile_put_int(sf, 0, "tech_%d.exists", tech);
    return;
  }
  if (tech == A_NONE) {
    return;
  }
  const int reqs[2] = {adv.req1, adv.req2};
  for (int r = 0; r < 2; r++) {
    if (reqs[r] != A_NONE) {
      // The key keeps the position of the requirement, so an advance with only a second one has
      // "req1" and no "req0".
      sectionfile_put_str(sf, advances[reqs[r]].name, "tech_%d.req%d", tech, r);
    }
  }
  effect_writer out{sf, tech};
  effects_of_governments(out);
  effects_of_unit_types(out);
  effects_of_improvements(out);
  effects_of_obsolete_units(out);
  effects_of_obsolete_improvements(out);
  effects_of_flags(out);
  effects_of_content_changes(out);
}

int rules_dump_techs(const char *filename)
{
  if (game.num_tech_types == 0) {
    return 0;
  }
  sectionfile sf;
  sectionfile_make_empty(&sf);
  for (int tech = 0; tech < game.num_tech_types; tech++) {
    rules_dump_tech_section(&sf, tech);
  }
  // Plain text whatever the compress setting: people read this file.
  int written = sectionfile_write(&sf, filename, 0);
  // The result is kept in a variable so that the memory is released after a failed write too.
  sectionfile_release(&sf);
  return written;
}
