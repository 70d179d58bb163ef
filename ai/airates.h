// The computer players' tax, luxury and science rates, chosen by what
// disorder would cost and celebration gain at each level of luxury under
// the upkeep the taxes must pay; and their government, walked towards the
// ruleset's target through its intermediate governments.
#pragma once

struct player;

// Sets the three rates and rearranges every city for them.
void ai_rates_set(player *pplayer);
// May change the government.
void ai_manage_government(player *pplayer);
// Switches to the government at once, without the anarchy between.
void ai_government_change(player *pplayer, int government);
// The advance the player should research for its nation's preferred
// government; 0 when it may adopt that government already.
int get_gov_tech(const player *pplayer);
