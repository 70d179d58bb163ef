#include "improvement.h"

#include "game.h"
#include "tech.h"

impr_type impr_types[B_LAST];

bool impr_is_available(int id)
{
  if (id < 0 || id >= B_LAST) {
    return false;
  }
  if (id >= B_SPACE_COMPONENT && id <= B_SPACE_STRUCTURAL && !game.spacerace) {
    return false;
  }
  return impr_types[id].tech_req != A_LAST;
}

bool impr_is_wonder(int id)
{
  return impr_types[id].is_wonder != 0;
}

int impr_variant_of(int id)
{
  return impr_types[id].variant;
}

bool wonder_outdated_for(int id)
{
  int tech = impr_types[id].obsolete_by;
  return tech != A_NONE && tech > 0 && tech < A_LAST
         && game.tech_holder_counts[tech] > 0;
}
