// The city refresh: every derived number of a city (outputs and surpluses,
// trade routes, corruption, the trade split, building percentages,
// pollution, the citizens' moods in five stages, the upkeep of the
// supported units, the effects of disorder), computed from its worked
// squares, buildings, units and its owner's government and rates. Nothing
// else computes them; the refresh allocates nothing.
#pragma once

struct city;
struct player;
struct unit;

// 1 when the city celebrates: happy now and at the end of the last turn.
int city_recompute(city *pcity);
// Refreshes every city of the player and sends each to it, with the
// player's output held.
void player_cities_recompute_buffered(player *pplayer);

// Compute, store and return the building percentages (100: no bonus).
int city_shield_factor(city *pcity);
int city_tax_factor(city *pcity);
int city_science_factor(city *pcity);
// The stored ones.
int city_shield_factor_pct(const city *pcity);
int city_tax_factor_pct(const city *pcity);
int city_science_factor_pct(const city *pcity);

int city_corruption_amount(const city *pcity, int trade);
int city_base_content_count(const player *pplayer);
int content_effect_temple(const city *pcity);
int content_effect_cathedral(const city *pcity);
int content_effect_colosseum(const city *pcity);
// When both are positive, takes the smaller from both and returns what is
// left of *free; otherwise returns 0 and changes nothing.
int reduce_by_common_minimum(int *free, int *cost);
int unit_is_aggressive(const unit *punit);

// The player's capital, remembered by id. Between begin and end of a pass
// over many cities the answer "no capital" is remembered too; whoever
// builds a capital in such a pass forgets the player's answer.
city *capital_cache_lookup(const player *pplayer);
void capital_cache_begin_pass();
void capital_cache_end_pass();
void capital_cache_forget(const player *pplayer);
