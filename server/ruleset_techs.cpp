// The techs ruleset: the advances and the first bonus advance.

#include "game.h"
#include "log.h"
#include "mem.h"
#include "ruleset.h"
#include "support.h"
#include "tech.h"

namespace {

// Leaves one of two forms: both requirements are A_LAST, or neither is and a lone real one sits in
// req1. adv->name must be set before the call, as the messages print it.
void techs_read_requirements(sectionfile *sf, const char *section, advance *adv,
                             const char *path)
{
  adv->req1 = ruleset_tech_id(sf, section, "req1", 0, path, adv->name);
  adv->req2 = ruleset_tech_id(sf, section, "req2", 0, path, adv->name);
  // One "Never" makes the whole advance "Never". After this block A_LAST can't stand beside
  // another value, so the swap below never moves it.
  if ((adv->req1 == A_LAST) != (adv->req2 == A_LAST)) {
    log_message(LOG_NORMAL, "for tech %s: \"Never\" with non-\"Never\" (%s)",
                adv->name, path);
    adv->req1 = A_LAST;
    adv->req2 = A_LAST;
  }
  // With req1 None and req2 set to advance 7, the result is req1 = 7 and req2 = None.
  if (adv->req1 == A_NONE && adv->req2 != A_NONE) {
    log_message(LOG_NORMAL, "tech %s: should have \"None\" second (%s)", adv->name,
                path);
    adv->req1 = adv->req2;
    adv->req2 = A_NONE;
  }
}

// A valid advance may only need valid advances: one that can never be had
// would make it unreachable while it still looks available.
void techs_check_removed(const char *path)
{
  for (int a = 1; a < game.num_tech_types; a++) {
    if (!tech_is_valid(a)) {
      continue;
    }
    const advance *adv = &advances[a];
    if (!tech_is_valid(adv->req1)) {
      log_message(LOG_FATAL, "tech \"%s\": req1 leads to removed tech \"%s\" (%s)",
                  adv->name, advances[adv->req1].name, path);
      fatal_exit();
    }
    if (!tech_is_valid(adv->req2)) {
      log_message(LOG_FATAL, "tech \"%s\": req2 leads to removed tech \"%s\" (%s)",
                  adv->name, advances[adv->req2].name, path);
      fatal_exit();
    }
  }
}

// White advances are not visited yet, those on the path are still being walked, and done ones are
// known to lead to no cycle.
enum { TECH_WHITE = 0, TECH_ON_PATH = 1, TECH_DONE = 2 };

// Depth-first walk over the requirements; returns an advance of a cycle
// that leads back onto the current path, or A_LAST.
int techs_cycle_from(int a, unsigned char *mark)
{
  mark[a] = TECH_ON_PATH;
  const int reqs[2] = {advances[a].req1, advances[a].req2};
  for (int req : reqs) {
    // A_LAST must be skipped as well as A_NONE, because mark has just A_LAST entries and that
    // index would lie past its end.
    if (req == A_NONE || req == A_LAST) {
      continue;
    }
    // If 3 needs 5 and 5 needs 3, the walk from 3 marks both as on the path, meets 3 again and
    // returns 3.
    if (mark[req] == TECH_ON_PATH) {
      return req;
    }
    if (mark[req] == TECH_WHITE) {
      int found = techs_cycle_from(req, mark);
      if (found != A_LAST) {
        return found;
      }
    }
  }
  // Set only once both requirements are walked. An advance shared by several others is then walked
  // just once.
  mark[a] = TECH_DONE;
  return A_LAST;
}

// An advance that needs itself, directly or through others, could never be
// learnt, and the research walks over the graph would not end.
void techs_check_cycles(const char *path)
{
  // The marks are kept across all starting points, so later starts skip what earlier ones
  // finished.
  unsigned char mark[A_LAST] = {};
  for (int a = 1; a < game.num_tech_types; a++) {
    if (mark[a] != TECH_WHITE) {
      continue;
    }
    int found = techs_cycle_from(a, mark);
    if (found != A_LAST) {
      log_message(LOG_FATAL, "tech \"%s\": its requirements lead back to itself (%s)",
                  advances[found].name, path);
      fatal_exit();
    }
  }
}

}  // namespace

void ruleset_read_techs(const char *set_name)
{
  sectionfile file;
  sectionfile *sf = &file;
  const char *path = ruleset_load_begin(sf, set_name, "techs", "+1.9");

  int count = 0;
  const char **sections = sectionfile_sections_with_prefix(sf, "advance_", &count);
  log_message(LOG_VERBOSE, "%d advances (including possibly unused)", count);
  if (count == 0) {
    log_message(LOG_FATAL, "No Advances?! (%s)", path);
    fatal_exit();
  }
  // Slot 0 is taken by "None", so count advances need count + 1 slots.
  if (count + 1 > A_LAST) {
    free(sections);
    log_message(LOG_FATAL, "Too many advances (%d, max %d) (%s)", count, A_LAST - 1,
                path);
    fatal_exit();
  }

  advance *none = &advances[A_NONE];
  safe_strcpy_array(none->name, "None");
  none->req1 = A_NONE;
  none->req2 = A_NONE;
  none->flags = 0;
  none->helptext = nullptr;
  game.num_tech_types = count + 1;

  // All names are stored before any requirement is read, so an advance can refer to one in a later
  // section.
  for (int i = 0; i < count; i++) {
    safe_strcpy_array(advances[i + 1].name,
                      sectionfile_get_str(sf, "%s.name", sections[i]));
  }
  for (int i = 0; i < count; i++) {
    advance *adv = &advances[i + 1];
    techs_read_requirements(sf, sections[i], adv, path);
    static const ruleset_bit_names flags = {
        tech_flag_by_name, TF_LAST, 0,
        "for advance_type \"%s\": bad flag name \"%s\" (%s)", nullptr};
    adv->flags = static_cast<int>(
        ruleset_name_bits(sf, sections[i], "flags", flags, adv->name, path));
    adv->helptext = ruleset_helptext(sf, sections[i]);
  }
  free(sections);

  // Both checks need the whole graph, as a requirement may have a higher number than the advance
  // that needs it.
  techs_check_removed(path);
  techs_check_cycles(path);
  game.bonus_tech = tech_first_with_flag(A_NONE, TF_BONUS_TECH);

  ruleset_load_end(sf, path);
}
