/*
 * Fetches the directory page with one GET and turns its table rows into a list of entries. The
 * address, from $http_proxy or else directory_url, is split into host, port and path; a
 * non-blocking socket is connected, the request sent and the answer read until the server closes.
 * One deadline, fixed before the connect, bounds the waits on the socket. Received bytes gather in
 * a page_reader, which cuts them into lines and keeps those that parse as rows. A failure leaves
 * its reason in the caller's buffer, and the fetch returns null with socket and partial list
 * released.
 */
#include "directory_list.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mem.h"
#include "qelclient.h"
#include "support.h"

int directory_fetch_timeout_ms = 30000;

namespace {

using fetch_clock = std::chrono::steady_clock;

constexpr int HTTP_DEFAULT_PORT = 80;
constexpr long MAX_PORT = 65535;
// The page is read in lines of at most this many characters; a longer
// line arrives in pieces, none of which is a whole row.
constexpr int LINE_MAX_CHARS = 511;
constexpr int ENTRY_CELLS = 5;

// An http address taken apart: host and path point into the buffer.
struct http_address {
  char buffer[512];
  const char *host;
  const char *path;  // what follows the "/" after the host, maybe empty
  int port;
};

struct fetch_error {
  char *text;
  int size;
};

// Returns false so that a caller can store the reason and give up in one statement.
bool fail(fetch_error &error, const char *text)
{
  safe_strlcpy(error.text, text, static_cast<size_t>(error.size));
  return false;
}

bool fail_errno(fetch_error &error, int errnum)
{
  return fail(error, error_text(errnum));
}

// The port digits after the host's ":"; none or 0 is the web's port.
bool port_digits_read(char *&cursor, int *port, fetch_error &error)
{
  long value = 0;
  for (; isdigit(static_cast<unsigned char>(*cursor)); cursor++) {
    // Once the value has passed MAX_PORT no digit is added, so a long number cannot overflow:
    // 123456789 stops growing at 123456. The cursor still runs to the end of the digits.
    if (value <= MAX_PORT) {
      value = value * 10 + (*cursor - '0');
    }
  }
  // A larger number would wrap to some other port.
  if (value > MAX_PORT) {
    return fail(error, "Invalid port in the address, must be at most 65535");
  }
  *port = value == 0 ? HTTP_DEFAULT_PORT : static_cast<int>(value);
  return true;
}

// Cuts the copy in place. After the scheme, host:8080/a/b gives the host "host", port 8080 and
// path "a/b". The results point into address->buffer, so they live only as long as the address.
bool address_split(const char *text, bool is_proxy, http_address *address, fetch_error &error)
{
  static const char scheme[] = "http://";
  if (strncmp(text, scheme, sizeof(scheme) - 1) != 0) {
    return fail(error, is_proxy ? "Invalid $http_proxy value, must start with 'http://'"
                                : "Invalid metaserver URL, must start with 'http://'");
  }
  safe_strcpy_array(address->buffer, text + sizeof(scheme) - 1);
  char *host = address->buffer;
  // Only a ":" inside the host part starts a port.
  char *cursor = host + strcspn(host, ":/");
  address->port = HTTP_DEFAULT_PORT;
  if (*cursor == ':') {
    *cursor++ = '\0';
    if (!port_digits_read(cursor, &address->port, error)) {
      return false;
    }
  }
  // Only text behind the port digits can fail here, as in host:80x/a; without a colon the cursor
  // already stands on a slash or on the end.
  if (*cursor != '/' && *cursor != '\0') {
    return fail(error, "Invalid $http_proxy value, cannot find separating '/'");
  }
  address->path = *cursor == '/' ? cursor + 1 : cursor;
  *cursor = '\0';
  address->host = host;
  return true;
}

// Never negative, because poll takes a negative timeout as "wait forever". A passed deadline gives
// 0, and poll then looks once and returns.
int millis_left(fetch_clock::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - fetch_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// 0 once the socket is ready for the events, else the error number
// (ETIMEDOUT when the deadline passed first).
int socket_wait(int sock, short events, fetch_clock::time_point deadline)
{
  for (;;) {
    pollfd entry = {sock, events, 0};
    int ready = poll(&entry, 1, millis_left(deadline));
    // Ready can also mean an error or a hang-up on the socket. The caller's next call on it brings
    // that to light.
    if (ready > 0) {
      return 0;
    }
    if (ready == 0) {
      return ETIMEDOUT;
    }
    // A signal only interrupts the wait. The next round computes the time left afresh, so repeated
    // signals do not extend the deadline.
    if (errno != EINTR) {
      return errno;
    }
  }
}

// A connected non-blocking socket, or -1 with the reason.
int socket_connect(const http_address &address, fetch_clock::time_point deadline,
                   fetch_error &error)
{
  addrinfo hints = {};
  // IPv4 only: this is what makes the cast of the found address to sockaddr_in valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(address.host, nullptr, &hints, &found) != 0 || !found) {
    fail(error, "Failed looking up host");
    return -1;
  }
  sockaddr_in target = *reinterpret_cast<sockaddr_in *>(found->ai_addr);
  freeaddrinfo(found);
  target.sin_port = htons(static_cast<uint16_t>(address.port));

  int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    fail_errno(error, errno);
    return -1;
  }
  // Has to come before connect. From here on connect, send and recv return at once, and the
  // waiting is done in socket_wait under the deadline.
  fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
  int result = 0;
  if (connect(sock, reinterpret_cast<sockaddr *>(&target), sizeof(target)) < 0) {
    result = errno == EINPROGRESS ? socket_wait(sock, POLLOUT, deadline) : errno;
    // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the
    // outcome, 0 for a connection.
    if (result == 0) {
      socklen_t length = sizeof(result);
      getsockopt(sock, SOL_SOCKET, SO_ERROR, &result, &length);
    }
  }
  if (result != 0) {
    fail_errno(error, result);
    close(sock);
    return -1;
  }
  return sock;
}

bool request_send(int sock, const char *request, fetch_clock::time_point deadline,
                  fetch_error &error)
{
  size_t left = strlen(request);
  while (left > 0) {
    // The kernel may accept only part of the request, so the loop goes on with the rest. Without
    // MSG_NOSIGNAL a connection closed by the other side would raise SIGPIPE, which by default
    // ends the program.
    ssize_t sent = send(sock, request, left, MSG_NOSIGNAL);
    if (sent > 0) {
      request += sent;
      left -= static_cast<size_t>(sent);
      continue;
    }
    int result = errno == EAGAIN || errno == EINTR ? socket_wait(sock, POLLOUT, deadline) : errno;
    if (result != 0) {
      return fail_errno(error, result);
    }
  }
  return true;
}

char *text_copy(const char *start, const char *end)
{
  size_t length = static_cast<size_t>(end - start);
  auto *copy = static_cast<char *>(QEL_MALLOC(length + 1));
  memcpy(copy, start, length);
  copy[length] = '\0';
  return copy;
}

// The text between the opening mark found from `from` and the closing mark
// after it; false when either is missing. next is set behind the closing
// mark.
bool cell_find(const char *from, const char *open, const char *close, const char **start,
               const char **end, const char **next)
{
  const char *opened = strstr(from, open);
  if (!opened) {
    return false;
  }
  *start = opened + strlen(open);
  *end = strstr(*start, close);
  if (!*end) {
    return false;
  }
  *next = *end + strlen(close);
  return true;
}

// A whole table row of the directory as a new entry, else none.
server_entry *row_parse(const char *line)
{
  // The newline proves that the line is whole; a piece cut off at LINE_MAX_CHARS has none.
  if (strncmp(line, "<TR BGCOLOR", 11) != 0 || !strchr(line, '\n')) {
    return nullptr;
  }
  const char *anchor = strstr(line, "<a");
  const char *bounds[1 + ENTRY_CELLS][2];
  const char *next = nullptr;
  // The name is the text between the end of the opening anchor tag and the closing one. The cells
  // are then searched from there, each behind the one before.
  if (!anchor || !cell_find(anchor, ">", "</a>", &bounds[0][0], &bounds[0][1], &next)) {
    return nullptr;
  }
  for (int i = 1; i <= ENTRY_CELLS; i++) {
    if (!cell_find(next, "<TD>", "</TD>", &bounds[i][0], &bounds[i][1], &next)) {
      return nullptr;
    }
  }
  // Allocated only when all six texts have been found, so the returns above have nothing to free.
  auto *entry = static_cast<server_entry *>(QEL_MALLOC(sizeof(server_entry)));
  // The order is that of the columns: bounds[0] is the link text, bounds[1] to bounds[5] are the
  // cells after it.
  char **texts[] = {&entry->name,   &entry->port,    &entry->version,
                    &entry->status, &entry->players, &entry->comment};
  for (int i = 0; i <= ENTRY_CELLS; i++) {
    *texts[i] = text_copy(bounds[i][0], bounds[i][1]);
  }
  return entry;
}

// The lines of the answer as the connection gives them, each row put at
// the front of the list.
struct page_reader {
  char line[LINE_MAX_CHARS + 1];
  int length = 0;
  genlist *list;
};

void page_line_end(page_reader &reader)
{
  reader.line[reader.length] = '\0';
  reader.length = 0;
  server_entry *entry = row_parse(reader.line);
  if (entry) {
    genlist_put_at(reader.list, entry, 0);
  }
}

void page_bytes_take(page_reader &reader, const char *data, size_t size)
{
  for (size_t i = 0; i < size; i++) {
    reader.line[reader.length++] = data[i];
    // A line may span several chunks, so an unfinished one stays in the reader. At 511 characters
    // it is ended by force, which leaves the last byte for the terminator.
    if (data[i] == '\n' || reader.length == LINE_MAX_CHARS) {
      page_line_end(reader);
    }
  }
}

// Reads until the server closes the connection.
bool page_read(int sock, page_reader &reader, fetch_clock::time_point deadline,
               fetch_error &error)
{
  // The HTTP headers pass through the same reader and drop out because they do not start like a
  // row.
  char chunk[4096];
  for (;;) {
    ssize_t got = recv(sock, chunk, sizeof(chunk), 0);
    if (got > 0) {
      page_bytes_take(reader, chunk, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) {
      if (reader.length > 0) {
        page_line_end(reader);
      }
      return true;
    }
    int result = errno == EAGAIN || errno == EINTR ? socket_wait(sock, POLLIN, deadline) : errno;
    if (result != 0) {
      return fail_errno(error, result);
    }
  }
}

genlist *list_new()
{
  // Built in place in malloc memory, so it must be taken down by an explicit destructor call and
  // free, as directory_list_free does, not by delete.
  return new (QEL_MALLOC(sizeof(genlist))) genlist();
}

}  // namespace

genlist *directory_list_fetch(char *errbuf, int errbufsize)
{
  fetch_error error = {errbuf, errbufsize};
  const char *proxy = getenv("http_proxy");
  http_address address;
  if (!address_split(proxy ? proxy : directory_url, proxy != nullptr, &address, error)) {
    return nullptr;
  }
  auto deadline = fetch_clock::now() + std::chrono::milliseconds(directory_fetch_timeout_ms);
  int sock = socket_connect(address, deadline, error);
  if (sock < 0) {
    return nullptr;
  }
  char request[1100];
  if (proxy) {
    // A proxy is given the full directory_url as its target. The direct request below puts back
    // the slash that address_split removed: path "a/b" is asked for as "/a/b".
    safe_snprintf(request, sizeof(request), "GET %s%s%s HTTP/1.0\r\n\r\n", "", address.path,
                  directory_url);
  } else {
    safe_snprintf(request, sizeof(request), "GET %s%s%s HTTP/1.0\r\n\r\n", "/", address.path,
                  "");
  }
  page_reader reader;
  reader.list = list_new();
  bool read = request_send(sock, request, deadline, error) && page_read(sock, reader, deadline, error);
  close(sock);
  if (!read) {
    directory_list_free(reader.list);
    return nullptr;
  }
  return reader.list;
}

void directory_list_free(genlist *list)
{
  if (!list) {
    return;
  }
  for (server_entry *entry : genlist_items<server_entry>(list)) {
    for (char *text : {entry->name, entry->port, entry->version, entry->status, entry->players,
                       entry->comment}) {
      free(text);
    }
    free(entry);
  }
  list->~genlist();
  free(list);
}
