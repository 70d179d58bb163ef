// The packet catalogue: packet_decoders (packets.h) holds the decoder of
// every type. This names how a decoded record of any type is freed.
#pragma once

// Frees a record that the decoder of the type made, with whatever it owns.
void packet_record_free(int type, void *record);
