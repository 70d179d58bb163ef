// The directory list against a web server stub on loopback: the request
// line directly and through a proxy, the rows of the page, and the
// failures with their texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "directory_list.h"
#include "http_stub.h"
#include "qelclient.h"
#include "support.h"
#include "test_socket.h"

namespace {

// The heading row is a table row without a link. Joined directly to page_tail it must give a
// successful fetch with no entries, which the request line test relies on.
const std::string page_head =
    "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<HTML><BODY><TABLE>\n"
    "<TR BGCOLOR=\"#cccccc\"><TD>Server</TD><TD>Port</TD></TR>\n";
const std::string page_tail = "</TABLE></BODY></HTML>\n";

// The address and the timeout are globals of the client and http_proxy belongs to the process, so
// each test starts from a known state and gives back what it found.
class DirectoryList : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A proxy set in the shell that runs the tests would otherwise receive the requests meant for
    // the stub.
    unsetenv("http_proxy");
    saved_url = directory_url;
    saved_timeout = directory_fetch_timeout_ms;
  }
  void TearDown() override
  {
    // Also runs after a test has stopped the stub itself, and after tests that did not start one,
    // so stopping has to tolerate both.
    http_stub_stop(stub);
    unsetenv("http_proxy");
    safe_strcpy_array(directory_url, saved_url.c_str());
    directory_fetch_timeout_ms = saved_timeout;
  }

  void url_set(const std::string &url) { safe_strcpy_array(directory_url, url.c_str()); }

  // Has no trailing slash, so callers choose the path. The port is filled in by http_stub_start,
  // which therefore has to run first.
  std::string stub_address() { return "http://127.0.0.1:" + std::to_string(stub.port); }

  // The entries of the fetch as "name port version status players comment".
  std::vector<std::string> fetch_rows()
  {
    char reason[128] = "";
    genlist *list = directory_list_fetch(reason, sizeof(reason));
    // ASSERT_NE cannot be used in a function that returns a value, hence the separate null check
    // before the list is walked.
    EXPECT_NE(list, nullptr) << reason;
    std::vector<std::string> rows;
    if (!list) {
      return rows;
    }
    // Each row is copied into a string of its own, because the entries go away with the list
    // below.
    for (server_entry *e : genlist_items<server_entry>(list)) {
      rows.push_back(std::string(e->name) + "|" + e->port + "|" + e->version + "|" + e->status +
                     "|" + e->players + "|" + e->comment);
    }
    directory_list_free(list);
    return rows;
  }

  std::string fetch_failure()
  {
    char reason[128] = "";
    genlist *list = directory_list_fetch(reason, sizeof(reason));
    EXPECT_EQ(list, nullptr);
    // On the expected path this passes a null list; on a failed expectation it frees the list that
    // came back.
    directory_list_free(list);
    return reason;
  }

  http_stub stub;
  std::string saved_url;
  int saved_timeout = 0;
};

}  // namespace

TEST_F(DirectoryList, RowsComeInReverseOrderAndMalformedOnesAreSkipped)
{
  // The link cell is followed by four cells, but an entry needs five: port, version, status,
  // players and comment.
  std::string four_cells = "<TR BGCOLOR=\"#ffffff\"><TD><a href=\"x\">broken</a></TD><TD>1"
                           "</TD><TD>2</TD><TD>3</TD><TD>4</TD></TR>\n";
  // Longer than a line the reader takes at once: its pieces are no rows.
  std::string long_row = directory_row("long.example", "5555", "1.11.4", "Pregame", "1",
                                       std::string(600, 'x'));
  // The row after page_tail stands behind the end of the table and loses its newline below; it
  // must not show up among the expected entries.
  std::string page = page_head +
                     directory_row("alpha.example", "5555", "1.11.4", "Pregame", "3", "first") +
                     four_cells + long_row +
                     directory_row("beta.example", "5556", "1.11.4", "Running", "12", "") +
                     directory_row("gamma.example", "6000", "1.11.3", "Game over", "0",
                                   "a <b>bold</b> comment") +
                     page_tail + directory_row("cut.example", "1", "1", "1", "1", "1");
  // The last row ends with the connection, not with a newline.
  page.pop_back();
  http_stub_start(stub, page);
  url_set(stub_address() + "/x/");
  // The page order is alpha, beta, gamma. An empty comment stays an empty last field, and markup
  // inside a comment is kept as text.
  EXPECT_EQ(fetch_rows(), (std::vector<std::string>{
                              "gamma.example|6000|1.11.3|Game over|0|a <b>bold</b> comment",
                              "beta.example|5556|1.11.4|Running|12|",
                              "alpha.example|5555|1.11.4|Pregame|3|first"}));
  std::vector<std::string> requests = http_stub_stop(stub);
  EXPECT_EQ(requests, (std::vector<std::string>{"GET /x/ HTTP/1.0\r\n\r\n"}));
}

TEST_F(DirectoryList, TheRequestLineDirectlyAndThroughTheProxy)
{
  // One stub serves all the cases in turn and records one request line for each.
  http_stub_start(stub, page_head + page_tail);
  struct {
    std::string url;
    std::string proxy;  // empty: none
    // A direct request carries the path alone, with "/" when the address has none. A proxy gets
    // the whole address, port included, whether or not its own value ends in a slash.
    std::string request;
  } cases[] = {
      {stub_address(), "", "GET / HTTP/1.0\r\n\r\n"},
      {stub_address() + "/", "", "GET / HTTP/1.0\r\n\r\n"},
      {stub_address() + "/metaserver/list?full", "", "GET /metaserver/list?full HTTP/1.0\r\n\r\n"},
      {"http://meta.example/metaserver/", stub_address(),
       "GET http://meta.example/metaserver/ HTTP/1.0\r\n\r\n"},
      {"http://meta.example:8080/metaserver/", stub_address() + "/",
       "GET http://meta.example:8080/metaserver/ HTTP/1.0\r\n\r\n"},
  };
  for (const auto &c : cases) {
    url_set(c.url);
    if (c.proxy.empty()) {
      unsetenv("http_proxy");
    } else {
      setenv("http_proxy", c.proxy.c_str(), 1);
    }
    // An empty result is still a success here: fetch_rows reports a failure of its own when the
    // fetch returns null.
    EXPECT_TRUE(fetch_rows().empty()) << c.url;
  }
  std::vector<std::string> requests = http_stub_stop(stub);
  // Must stop the test on a mismatch, since the loop uses the index of a request to read cases.
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); i++) {
    EXPECT_EQ(requests[i], cases[i].request) << cases[i].url;
  }
}

TEST_F(DirectoryList, BadAddressesAndUnreachableHostsFailWithTheirTexts)
{
  int closed_port = loopback_free_port();
  struct {
    std::string url;
    std::string proxy;
    // 70000 is just a port out of range, while the twenty-digit number exceeds 64 bits; a
    // conversion that wrapped round could land on a valid port, so both must give the same text.
    std::string reason;
  } cases[] = {
      {"ftp://meta.example/", "", "Invalid metaserver URL, must start with 'http://'"},
      {"http://meta.example/", "proxy.example:3128",
       "Invalid $http_proxy value, must start with 'http://'"},
      {"http://127.0.0.1:80x/", "", "Invalid $http_proxy value, cannot find separating '/'"},
      {"http://127.0.0.1:70000/", "", "Invalid port in the address, must be at most 65535"},
      {"http://127.0.0.1:99999999999999999999/", "",
       "Invalid port in the address, must be at most 65535"},
      {"http://no-such-host.invalid/", "", "Failed looking up host"},
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "", "Connection refused"},
      // The directory's own address is not looked at when a proxy serves.
      {"nonsense", "http://127.0.0.1:" + std::to_string(closed_port), "Connection refused"},
  };
  for (const auto &c : cases) {
    url_set(c.url);
    if (c.proxy.empty()) {
      // The case before may have left a proxy in the environment.
      unsetenv("http_proxy");
    } else {
      setenv("http_proxy", c.proxy.c_str(), 1);
    }
    EXPECT_EQ(fetch_failure(), c.reason) << c.url;
  }
}

TEST_F(DirectoryList, ASilentDirectoryHostTimesOut)
{
  http_stub_start(stub, "", true);
  url_set(stub_address() + "/");
  // Keeps the wait for the silent stub to 0.3 seconds; TearDown puts the former value back.
  directory_fetch_timeout_ms = 300;
  EXPECT_EQ(fetch_failure(), "Connection timed out");
}
