/*
 * Edits a treaty's clause list and keeps both acceptances in step with it: adding, replacing or
 * dropping a clause clears them, while a call that changes nothing leaves them standing.
 * treaty_setup has to run before the other operations, and it does not free clauses already
 * listed.
 */
#include "diptreaty.h"

#include <cstdlib>

#include "mem.h"

namespace {

// Givers are compared by address, so the caller passes the same player record that the clause was
// made with.
bool clause_equals(const clause *pclause, const player *from, int type, int value)
{
  return pclause->type == type && pclause->from == from && pclause->value == value;
}

void treaty_withdraw_acceptances(treaty *ptreaty)
{
  ptreaty->accept0 = 0;
  ptreaty->accept1 = 0;
}

// The clause that a new one of this kind replaces: the same giver's gold,
// or any pact, since a treaty holds one of each at most.
clause *treaty_clause_replaced(treaty *ptreaty, const player *from, int type)
{
  for (clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
    if (type == CLAUSE_GOLD && pclause->type == CLAUSE_GOLD && pclause->from == from) {
      return pclause;
    }
    if (clause_is_pact(type) && clause_is_pact(pclause->type)) {
      return pclause;
    }
  }
  return nullptr;
}

}  // namespace

bool clause_is_pact(int type)
{
  return type == CLAUSE_CEASEFIRE || type == CLAUSE_PEACE || type == CLAUSE_ALLIANCE;
}

void treaty_setup(treaty *ptreaty, player *plr0, player *plr1)
{
  clause_list_make_empty(&ptreaty->clauses);
  ptreaty->plr0 = plr0;
  ptreaty->plr1 = plr1;
  treaty_withdraw_acceptances(ptreaty);
}

void treaty_clauses_free(treaty *ptreaty)
{
  for (clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
    free(pclause);
  }
  clause_list_clear(&ptreaty->clauses);
}

int treaty_add_clause(treaty *ptreaty, player *from, int type, int value)
{
  for (const clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
    if (clause_equals(pclause, from, type, value)) {
      return 0;
    }
  }
  // Gold 50 from one player followed by gold 80 from the same player leaves one clause of 80; gold
  // from the other player gets its own clause.
  if (clause *old = treaty_clause_replaced(ptreaty, from, type)) {
    if (type == CLAUSE_GOLD) {
      old->value = value;
    } else {
      // Only the kind changes: the clause keeps its first giver and value, and treaty_drop_clause
      // must name those.
      old->type = type;
    }
  } else {
    auto *pclause = static_cast<clause *>(QEL_MALLOC(sizeof(clause)));
    *pclause = {type, from, value};
    clause_list_put_back(&ptreaty->clauses, pclause);
  }
  treaty_withdraw_acceptances(ptreaty);
  return 1;
}

int treaty_drop_clause(treaty *ptreaty, player *from, int type, int value)
{
  for (clause *pclause : genlist_items<clause>(&ptreaty->clauses)) {
    if (clause_equals(pclause, from, type, value)) {
      // The link goes first, while the clause is still valid, because clearing or dropping links
      // never frees the element.
      clause_list_drop(&ptreaty->clauses, pclause);
      free(pclause);
      treaty_withdraw_acceptances(ptreaty);
      return 1;
    }
  }
  return 0;
}
