#include "scorelog.h"

// Placeholders until scores and the score log are built.
void scorelog_turn_write()
{
}

void final_scores_report()
{
}

void map_show_everyone()
{
}
