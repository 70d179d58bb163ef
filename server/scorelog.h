// Scores at the server: every turn's end fills the score records, appends
// the turn to the score log "qelscore.log" when the scorelog setting asks
// for it and now and then publishes a historian's ranking; the game's end
// brings the final ranking and shows everyone the whole map.
#pragma once

constexpr int SCORELOG_TAG_COUNT = 14;
extern const char *const scorelog_file_name;

// The turn end's scores step.
void scorelog_turn_write();
// One turn into the score log; nothing once logging is disabled. A file
// problem is logged once and disables the log for the rest of the run.
void log_qel_score();
// The page of the final ranking to every player.
void final_scores_report();
// At the game's end every player is shown the whole map.
void map_show_everyone();

// The name of a score log tag, 0 .. SCORELOG_TAG_COUNT - 1.
const char *scorelog_tag_name(int tag);
// The state of a fresh run: the log closed and enabled with every tag, the
// historian's countdown at its start. Tests begin each case with it.
void scorelog_state_reset();
