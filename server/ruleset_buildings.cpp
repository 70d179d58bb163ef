// The buildings ruleset: the 68 improvements with their lists and effects,
// and the sizes and advances of the "b_special" section.
#include <climits>
#include <cstring>

#include "game.h"
#include "improvement.h"
#include "log.h"
#include "map.h"
#include "mem.h"
#include "ruleset.h"
#include "shared.h"
#include "support.h"
#include "tech.h"
#include "unittype.h"

namespace {

// Stored in aff_spec for an empty text, to keep it apart from the S_NO_SPECIAL that the word
// "None" gives.
constexpr int NO_SPECIAL_MATCH = 65535;

// This and the next two functions turn the no-match value of their table into -1, the one value
// buildings_read_list() treats as unknown.
int buildings_special_bit(const char *name)
{
  int bit = special_by_name(name);
  return bit == S_NO_SPECIAL ? -1 : bit;
}

int buildings_terrain_number(const char *name)
{
  int t = terrain_by_name(name);
  return t == T_VOID ? -1 : t;
}

int buildings_impr_number(const char *name)
{
  int id = impr_by_name(name);
  return id == B_LAST ? -1 : id;
}

// A vector of names as a list of numbers ended by `end`; names that match
// nothing (lookup -1) are left out after a message.
int *buildings_read_list(sectionfile *sf, const char *section, const char *entry,
                         int (*lookup)(const char *), int end, const char *what,
                         const char *impr_name, const char *path)
{
  int count = 0;
  const char **names = sectionfile_get_str_vector(sf, &count, "%s.%s", section, entry);
  // One place more than the names, so the end mark fits even when every name matches.
  int *list = static_cast<int *>(QEL_MALLOC((count + 1) * sizeof(int)));
  int kept = 0;
  for (int i = 0; i < count; i++) {
    int value = lookup(names[i]);
    if (value < 0) {
      log_message(LOG_NORMAL, "for %s %s[%d] couldn't match %s \"%s\" (%s)", impr_name,
                  entry, i, what, names[i], path);
    } else {
      // Kept numbers close up over the gaps: of three names with the second unknown, the first and
      // third land in positions 0 and 1 and the end mark in 2. An empty vector gives a list of
      // just the end mark. The caller owns the list.
      list[kept++] = value;
    }
  }
  list[kept] = end;
  free(names);
  return list;
}

// One sub-entry of an effect: the text (or the default when absent), and
// whether it matched.
struct effect_reader {
  sectionfile *sf;
  const char *section;
  // The effect's number in the file, used in keys and messages. It can run ahead of the effect's
  // place in the finished array when earlier ones were dropped.
  int k;
  const char *impr_name;
  const char *path;
  // Set by unmatched() and cleared at the start of each effect_read(), so it covers one effect
  // only.
  bool bad;

  const char *text(const char *entry, const char *absent)
  {
    return sectionfile_get_str_or(sf, absent, "%s.effect%d.%s", section, k, entry);
  }

  // Logs an unmatched text and marks the effect as bad.
  int unmatched(const char *entry, const char *what, const char *name, int fallback)
  {
    log_message(LOG_NORMAL, "for %s effect[%d].%s couldn't match %s \"%s\" (%s)",
                impr_name, k, entry, what, name, path);
    bad = true;
    return fallback;
  }

  // A name of a case-blind table of `count` names; `on_empty` for the
  // empty text.
  int name_in(const char *entry, const char *absent, int (*lookup)(const char *),
              int count, int on_empty, const char *what)
  {
    const char *name = text(entry, absent);
    // With on_empty -1 an empty text is not accepted but looked up like any other name.
    if (name[0] == '\0' && on_empty >= 0) {
      return on_empty;
    }
    int index = lookup(name);
    // Here count is also the number the lookup gives for no match, so the field then holds the
    // table's LAST value.
    return index == count ? unmatched(entry, what, name, count) : index;
  }
};

bool effect_read(effect_reader *rd, impr_effect_entry *effect)
{
  // One reader serves all effects of an improvement, so the mark of the previous effect must go
  // first. Reading does not stop at a mismatch: every sub-entry is tried, so one run logs all the
  // unmatched names of an effect.
  rd->bad = false;
  effect->type = rd->name_in("type", "", effect_type_by_name, EFT_LAST, -1, "type");
  effect->range = rd->name_in("range", "None", effect_range_by_name, EFR_LAST, -1, "range");
  effect->amount =
      sectionfile_get_int_or(rd->sf, 0, "%s.effect%d.amount", rd->section, rd->k);

  const char *name = rd->text("cond_bldg", "");
  // B_LAST stays when the text is empty. The assignment inside the condition below runs only for a
  // non-empty name.
  effect->cond_bldg = B_LAST;
  if (name[0] && (effect->cond_bldg = impr_by_name(name)) == B_LAST) {
    rd->unmatched("cond_bldg", "improvement", name, B_LAST);
  }

  name = rd->text("cond_gov", "");
  effect->cond_gov = game.government_count;
  // This lookup fails with -1, unlike the others, so the value has to be replaced by
  // government_count, which also stands for an empty text.
  if (name[0] && (effect->cond_gov = ruleset_find_government(name)) < 0) {
    effect->cond_gov = rd->unmatched("cond_gov", "government", name,
                                     game.government_count);
  }

  name = rd->text("cond_adv", "None");
  // An absent entry is read as "None" and goes through the lookup, while an empty text takes
  // A_NONE without one.
  effect->cond_adv = A_NONE;
  if (name[0] && (effect->cond_adv = tech_by_name(name)) == A_LAST) {
    rd->unmatched("cond_adv", "tech", name, A_LAST);
  }

  effect->cond_eff =
      rd->name_in("cond_eff", "", effect_type_by_name, EFT_LAST, EFT_LAST, "effect");
  effect->aff_unit =
      rd->name_in("aff_unit", "", unit_class_by_name, UCL_LAST, UCL_LAST, "class");

  name = rd->text("aff_terr", "");
  // An empty text and the word "None" store different values. T_VOID is also what the lookup gives
  // for an unknown name, so only the last branch can report a mismatch.
  if (name[0] == '\0') {
    effect->aff_terr = T_VOID;
  } else if (strcmp(name, "None") == 0) {
    effect->aff_terr = T_NO_RESULT;
  } else if ((effect->aff_terr = terrain_by_name(name)) == T_VOID) {
    rd->unmatched("aff_terr", "terrain", name, T_VOID);
  }

  name = rd->text("aff_spec", "");
  if (name[0] == '\0') {
    effect->aff_spec = NO_SPECIAL_MATCH;
  } else if (strcmp(name, "None") == 0) {
    // "None" is tested before the lookup because S_NO_SPECIAL is also the lookup's no-match value;
    // looked up, the word could not be told from a mistake.
    effect->aff_spec = S_NO_SPECIAL;
  } else if ((effect->aff_spec = special_by_name(name)) == S_NO_SPECIAL) {
    rd->unmatched("aff_spec", "special", name, S_NO_SPECIAL);
  }
  return !rd->bad;
}

// The effects counted from effect0 up to the first one without a type; bad
// ones are dropped, the list ends with an entry of type EFT_LAST.
impr_effect_entry *buildings_read_effects(sectionfile *sf, const char *section,
                                          const char *impr_name, const char *path)
{
  int count = 0;
  // Counting stops at the first gap: with effect0, effect1 and effect3 present the count is 2 and
  // effect3 is not read.
  while (sectionfile_has_entry(sf, "%s.effect%d.type", section, count)) {
    count++;
  }
  auto *effects = static_cast<impr_effect_entry *>(
      QEL_CALLOC(count + 1, sizeof(impr_effect_entry)));
  effect_reader rd = {sf, section, 0, impr_name, path, false};
  int kept = 0;
  for (rd.k = 0; rd.k < count; rd.k++) {
    // The bool adds 1 for a good effect and 0 for a bad one, whose slot the next effect then
    // overwrites. With three effects and the second one bad, the third goes into slot 1 and the
    // end mark into slot 2.
    kept += effect_read(&rd, &effects[kept]);
  }
  // Must be written even though the memory starts zeroed, because a dropped last effect may have
  // left its own type in this slot.
  effects[kept].type = EFT_LAST;
  return effects;
}

void buildings_read_one(sectionfile *sf, const char *section, impr_type *b,
                        const char *path)
{
  // The advance is optional: "Never" and an unknown name both give A_LAST. The messages use
  // b->name, so the name must be set before this function runs.
  b->tech_req = ruleset_tech_id(sf, section, "tech_req", 0, path, b->name);
  b->bldg_req = ruleset_impr_id(sf, section, "bldg_req", 0, path, b->name);
  b->terr_gate = buildings_read_list(sf, section, "terr_gate", buildings_terrain_number,
                                     T_NO_RESULT, "terrain", b->name, path);
  b->spec_gate = buildings_read_list(sf, section, "spec_gate", buildings_special_bit,
                                     S_NO_SPECIAL, "special", b->name, path);
  const char *range = sectionfile_get_str(sf, "%s.equiv_range", section);
  b->equiv_range = effect_range_by_name(range);
  if (b->equiv_range == EFR_LAST) {
    log_message(LOG_NORMAL, "for %s equiv_range couldn't match range \"%s\" (%s)",
                b->name, range, path);
    // An unknown range does not drop the improvement; it goes on with EFR_NONE.
    b->equiv_range = EFR_NONE;
  }
  b->equiv_dupl = buildings_read_list(sf, section, "equiv_dupl", buildings_impr_number,
                                      B_LAST, "improvement", b->name, path);
  b->equiv_repl = buildings_read_list(sf, section, "equiv_repl", buildings_impr_number,
                                      B_LAST, "improvement", b->name, path);
  b->obsolete_by = ruleset_tech_id(sf, section, "obsolete_by", 0, path, b->name);
  if (!tech_is_valid(b->obsolete_by)) {
    // Whatever tech_is_valid() refuses is stored as A_NONE, so the field does not keep the number
    // of a removed advance.
    b->obsolete_by = A_NONE;
  }
  b->is_wonder = sectionfile_get_int(sf, "%s.is_wonder", section);
  b->build_cost = sectionfile_get_int(sf, "%s.build_cost", section);
  // Prices and the computer players' choices divide by the cost.
  ruleset_value_check(b->build_cost, 1, INT_MAX, section, "build_cost", path);
  b->upkeep = sectionfile_get_int(sf, "%s.upkeep", section);
  b->sabotage = sectionfile_get_int(sf, "%s.sabotage", section);
  b->effects = buildings_read_effects(sf, section, b->name, path);
  b->variant = sectionfile_get_int_or(sf, 0, "%s.variant", section);
  b->helptext = ruleset_helptext(sf, section);
}

// What an available improvement refers to must exist.
void buildings_drop_removed(const char *path)
{
  for (int i = 0; i < B_LAST; i++) {
    if (!impr_is_available(i)) {
      continue;
    }
    impr_type *b = &impr_types[i];
    if (!tech_is_valid(b->tech_req)) {
      // Logged before the field changes, because the message takes the name of the advance from
      // the old number.
      log_message(LOG_NORMAL, "improvement \"%s\": depends on removed tech \"%s\" (%s)",
                  b->name, advances[b->tech_req].name, path);
      b->tech_req = A_LAST;
    }
    if (!tech_is_valid(b->obsolete_by)) {
      log_message(LOG_NORMAL, "improvement \"%s\": obsoleted by removed tech \"%s\" (%s)",
                  b->name, advances[b->obsolete_by].name, path);
      b->obsolete_by = A_NONE;
    }
    // The walk has no count and relies on the EFT_LAST entry that buildings_read_effects() puts
    // last.
    for (impr_effect_entry *e = b->effects; e->type != EFT_LAST; e++) {
      if (!tech_is_valid(e->cond_adv)) {
        log_message(LOG_NORMAL,
                    "improvement \"%s\": effect conditional on removed tech \"%s\" (%s)",
                    b->name, advances[e->cond_adv].name, path);
        // The effect stays in the list and only its condition changes, so the positions of the
        // others do not move.
        e->cond_adv = A_LAST;
      }
    }
  }
}

}  // namespace

void ruleset_read_buildings(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "buildings", "+1.10.1");

  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "building_", &count);
  // The position of a section becomes the improvement number, so there must be exactly B_LAST of
  // them; the loops below index sections up to that bound.
  if (count != B_LAST) {
    free(sections);
    log_message(LOG_FATAL, "Bad number of buildings %d (%s)", count, path);
    fatal_exit();
  }
  // All names are filled in before any details are read, because an improvement may name one that
  // comes later, in bldg_req, equiv_dupl, equiv_repl or cond_bldg. In a single pass such a name
  // would not match.
  for (int i = 0; i < B_LAST; i++) {
    safe_strcpy_array(impr_types[i].name,
                      sectionfile_get_str(sf, "%s.name", sections[i]));
    impr_types[i].name_orig[0] = '\0';
  }
  for (int i = 0; i < B_LAST; i++) {
    buildings_read_one(sf, sections[i], &impr_types[i], path);
  }
  free(sections);
  buildings_drop_removed(path);

  game.aqueduct_size = sectionfile_get_int(sf, "b_special.aqueduct_size");
  game.sewer_size = sectionfile_get_int(sf, "b_special.sewer_size");
  // These four advances are optional: "Never" or an unknown name gives A_LAST. With a null
  // description the messages name the section "b_special" instead.
  game.cathedral_plus = ruleset_tech_id(sf, "b_special", "cathedral_plus", 0, path, nullptr);
  game.cathedral_minus =
      ruleset_tech_id(sf, "b_special", "cathedral_minus", 0, path, nullptr);
  game.colosseum_plus = ruleset_tech_id(sf, "b_special", "colosseum_plus", 0, path, nullptr);
  game.temple_plus = ruleset_tech_id(sf, "b_special", "temple_plus", 0, path, nullptr);

  ruleset_load_end(sf, path);
}
