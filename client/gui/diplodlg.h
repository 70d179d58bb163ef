// The treaty meetings: one dialog per pair of players, each mirroring the
// treaty the server keeps. Every control only sends a request; the
// dialog's treaty changes when the server's echo arrives.
#pragma once

#include <X11/Intrinsic.h>

#include "diptreaty.h"

struct player;

constexpr int DIPLO_CLAUSES_SHOWN = 64;
constexpr int DIPLO_CLAUSE_TEXT_SIZE = 64;

// One open dialog. Side 0 is the treaty's plr0, always the own player;
// side 1 the other party.
struct diplodlg_record {
  struct treaty treaty;  // owns its clauses
  Widget shell;
  Widget dipform;
  Widget dipmainform;
  Widget dipform0;
  Widget dipformm;
  Widget dipform1;
  Widget dipview;
  Widget dipheadline[2];
  Widget dipheadlinem;
  Widget dipmapmenubutton[2];
  Widget diptechmenubutton[2];
  Widget dipcitymenubutton[2];
  Widget dipgoldlabel[2];
  Widget dipgoldinput[2];
  Widget dippactmenubutton;
  Widget dipclauselabel;
  Widget dipclauselist;
  Widget dipacceptlabel[2];
  Widget dipacceptthumb[2];
  Widget dipacceptcommand;
  Widget dipclosecommand;
  Widget diperaseclausecommand;
  char clause_texts[DIPLO_CLAUSES_SHOWN + 1][DIPLO_CLAUSE_TEXT_SIZE];
  const char *clause_text_ptrs[DIPLO_CLAUSES_SHOWN + 1];  // null-ended
};

// The open dialog of the two players, in either order, or none.
diplodlg_record *diplomacy_dialog_find(const player *plr0, const player *plr1);
// Return in a gold input (action key-dialog-diplo-gold).
void diplodlg_gold_key(Widget w);
