// Treaties: the clauses two players put on the table in one meeting and
// whether each side has accepted them. The server keeps one per open
// meeting, the client one per open meeting dialog; both change them only
// through these operations, so that the two copies stay alike.
#pragma once

#include "genlist.h"

struct player;

enum treaty_clause_kind {
  CLAUSE_ADVANCE = 0,  // value: the advance
  CLAUSE_GOLD = 1,     // value: the amount
  CLAUSE_MAP = 2,
  CLAUSE_SEAMAP = 3,
  CLAUSE_CITY = 4,     // value: the city id
  CLAUSE_CEASEFIRE = 5,
  CLAUSE_PEACE = 6,
  CLAUSE_ALLIANCE = 7,
  CLAUSE_LAST = 8,
};

struct clause {
  int type;  // treaty_clause_kind
  player *from;  // the giving player
  int value;
};

// Holds a list: never copied byte for byte.
struct treaty {
  player *plr0;
  player *plr1;
  int accept0;  // 1: that side has accepted
  int accept1;
  genlist clauses;  // of clause, owned by the treaty
};

GENLIST_TYPED_WRAPPERS(clause_list, clause)

bool clause_is_pact(int type);

// Also on raw zeroed memory: the clause list is made empty, not walked.
void treaty_setup(treaty *ptreaty, player *plr0, player *plr1);
// Frees every clause, before the record goes or is set up again.
void treaty_clauses_free(treaty *ptreaty);

// 1 when the table changed (both acceptances are then withdrawn): a new
// clause, a gold clause of the same giver taking the new amount, or the
// pact on the table becoming the new pact. 0 for a clause already there.
int treaty_add_clause(treaty *ptreaty, player *from, int type, int value);
// 1 when the clause was there and is gone (both acceptances withdrawn).
int treaty_drop_clause(treaty *ptreaty, player *from, int type, int value);
