// The console commands that add, remove and switch computer players and
// set their skill (aitoggle, create, remove, easy, normal, hard), the
// switch between human and computer that the join handshake and the outer
// loop also use, and the computer players' skill levels.
#pragma once

struct player;

void aitoggle_command(player *caller, const char *arg);
void create_ai_command(player *caller, const char *arg);
void remove_player_command(player *caller, const char *arg);
// With a player name prefix, that computer player; without, every one and
// the default for new ones.
void skill_level_command(player *caller, const char *arg, int level);
void easy_command(player *caller, const char *arg);
void normal_command(player *caller, const char *arg);
void hard_command(player *caller, const char *arg);
// The command of easy, normal and hard that names the level, or the one
// below it: the replies carry it, and a script writes it.
int skill_command(int level);

// Hands a player from the human to the computer or back; a null caller is
// the console.
void player_toggle_ai(player *caller, player *pplayer);

// Computer players' skill levels 1 to 10 (3 easy, 5 normal, 7 hard): the
// name of a level, and setting a player's parameters for one, with or
// without a console line.
const char *ai_skill_text(int level);
void ai_skill_set(player *pplayer, int level);
void ai_skill_set_announce(player *pplayer, int level);
