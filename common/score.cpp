#include "score.h"

#include "player.h"

// Placeholder until scores are built: the record stays as it is.
void player_score_fill(player *)
{
}

int player_citizen_sum(const player *pplayer)
{
  const player_score &s = pplayer->score;
  return s.happy + s.content + s.unhappy + s.taxmen + s.scientists + s.elvis;
}
