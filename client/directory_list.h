// The list of running game servers that the directory server publishes as
// an HTML page: one HTTP/1.0 GET, directly or through the proxy that
// $http_proxy names, and the table rows of the page as server entries.
#pragma once

#include "genlist.h"

// Six texts of one table row, each an allocation of its own.
struct server_entry {
  char *name;
  char *port;
  char *version;
  char *status;
  char *players;
  char *comment;
};

// The time the whole fetch may take, connect and reads together. A silent
// directory host or proxy would otherwise freeze the client's only event
// loop; tests shorten it.
extern int directory_fetch_timeout_ms;

// Blocks until the page has been read or the time is up. The entries come
// in the reverse order of the page's rows. None on failure, with the
// reason in errbuf (always terminated). The caller frees the list with
// directory_list_free.
genlist *directory_list_fetch(char *errbuf, int errbufsize);
void directory_list_free(genlist *list);
