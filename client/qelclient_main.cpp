/*
 * Hands the command line to client_main and exits with its result.
 */
#include "qelclient.h"

int main(int argc, char **argv)
{
  return client_main(argc, argv);
}
