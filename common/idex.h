// Id indexes: cities and units found by id. The key of an entry is the
// address of the record's own id field, so a key lives exactly as long as
// its record; the indexes own neither keys nor records.
#pragma once

struct city;
struct unit;

void id_index_reset();
void id_index_add_city(city *pcity);
void id_index_add_unit(unit *punit);
void id_index_drop_city(city *pcity);
void id_index_drop_unit(unit *punit);
city *id_index_city(int id);
unit *id_index_unit(int id);
