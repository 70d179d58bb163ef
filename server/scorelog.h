// Scores at the server: the score log of each turn and the final report.
#pragma once

void scorelog_turn_write();
void final_scores_report();
// At the game's end every player is shown the whole map.
void map_show_everyone();
