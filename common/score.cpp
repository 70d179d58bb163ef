#include "score.h"

// Placeholder until scores are built: the record stays as it is.
void player_score_fill(player *)
{
}
