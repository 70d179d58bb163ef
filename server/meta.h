// Reports of this server to a game directory (the metaserver).
#pragma once

#define DEFAULT_META_SERVER_ADDR "localhost"

void metaserver_address_split();
const char *metaserver_address_text();
void metaserver_open();
int metaserver_report_send(int force, int stop_timer);
