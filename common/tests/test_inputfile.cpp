/*
 * Checks a reader that takes text files apart into section names, entry names, values and other
 * tokens, and that splices in the files named on '*include' lines. A test writes its files to a
 * folder, opens one through open_text and asks for tokens in the order they stand in the text.
 * Warnings and fatal errors arrive as lines in captured, and a fatal one is also thrown as
 * fatal_stop.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "inputfile.h"
#include "test_fatal_capture.h"
#include "test_process.h"

namespace {

// A global, because find_in_test_dir is handed to inputfile_open as a plain function and cannot
// see the fixture; SetUp fills it before a file is opened.
std::string include_dir;

// Finds included names in the test's folder, the way the data path would.
const char *find_in_test_dir(const char *name)
{
  // Static, so the pointer returned stays valid after the call; the next lookup overwrites it.
  static std::string found;
  if (std::string(name) == "ghost") {
    found = include_dir + "/gone/ghost";  // reported, but cannot be opened
    return found.c_str();
  }
  found = include_dir + "/" + name;
  struct stat st;
  return stat(found.c_str(), &st) == 0 ? found.c_str() : nullptr;
}

class InputfileTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    include_dir = temp_dir_make();
  }
  void TearDown() override
  {
    // Closes a file that a test left open, as after a fatal stop. A test that closes its own must
    // set inf to nullptr or open another, or it would be closed twice.
    if (inf) {
      inputfile_close_all(inf);
    }
    FatalCaptureTest::TearDown();
  }
  std::string path(const std::string &name) { return include_dir + "/" + name; }
  inputfile *open_text(const std::string &name, const std::string &text)
  {
    file_write_all(path(name), text);
    inf = inputfile_open(path(name).c_str(), find_in_test_dir);
    EXPECT_NE(inf, nullptr);
    return inf;
  }
  // Turns null into "(none)", which keeps a token that is not there apart from an empty one, such
  // as the name in "=1".
  std::string token(inf_token_type type)
  {
    const char *t = inputfile_try_token(inf, type);
    return t ? t : "(none)";
  }
  // Runs a step that must stop fatally; the captured lines tell how.
  template <typename F> void expect_fatal(F step)
  {
    EXPECT_THROW(step(), fatal_stop);
  }
  inputfile *inf = nullptr;
};

TEST_F(InputfileTest, TokenReadersOnSingleLines)
{
  struct token_case {
    const char *line;
    inf_token_type type;
    const char *expected;
  };
  // A section name must begin in the first column. An entry name ends at a blank but needs an "="
  // later on, before a comment. A number must not run into a letter, so "12a" is no value while
  // "12#c" gives 12. A string keeps its opening quote and loses the closing one, and the end of a
  // line is given as a single blank.
  const std::vector<token_case> cases = {
    {"[abc def] x", INF_TOK_SECTION_NAME, "abc def"},
    {" [abc]", INF_TOK_SECTION_NAME, "(none)"},
    {"[abc", INF_TOK_SECTION_NAME, "(none)"},
    {"  name = 1", INF_TOK_ENTRY_NAME, "name"},
    {"a,1 skipped = 1", INF_TOK_ENTRY_NAME, "a,1"},
    {"=1", INF_TOK_ENTRY_NAME, ""},
    {"a#b = 1", INF_TOK_ENTRY_NAME, "(none)"},
    {"a ; = 1", INF_TOK_ENTRY_NAME, "(none)"},
    {"a 1", INF_TOK_ENTRY_NAME, "(none)"},
    {"   ", INF_TOK_EOL, " "},
    {" ; comment", INF_TOK_EOL, " "},
    {"x", INF_TOK_EOL, "(none)"},
    {"  -12, 3", INF_TOK_VALUE, "-12"},
    {"12a", INF_TOK_VALUE, "(none)"},
    {"12#c", INF_TOK_VALUE, "12"},
    {"-", INF_TOK_VALUE, "-"},
    {"\"a\\\"b\" x", INF_TOK_VALUE, "\"a\\\"b"},
    {"_( \"marked\")", INF_TOK_VALUE, "\"marked"},
    {"abc", INF_TOK_VALUE, "(none)"},
    {" {", INF_TOK_TABLE_START, "{"},
    {"\t}", INF_TOK_TABLE_END, "}"},
    {" ,", INF_TOK_COMMA, ","},
    {"x,", INF_TOK_COMMA, "(none)"},
  };
  for (const token_case &c : cases) {
    // The line break is added here so that the warning about a missing one does not spoil the
    // check of captured below.
    open_text("line", std::string(c.line) + "\n");
    EXPECT_EQ(token(c.type), c.expected) << c.line;
    inputfile_close_all(inf);
    inf = nullptr;
  }
  EXPECT_TRUE(captured.empty());
}

TEST_F(InputfileTest, StringsSpanLinesAndKeepTheirEscapes)
{
  // The escaped quote on the second line does not end the first string, while the quote after the
  // escaped backslash does end the second one.
  open_text("strings", "v = \"one\n two \\\"\nthree\", \"x\\\\\" ; c\n");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "v");
  EXPECT_EQ(token(INF_TOK_VALUE), "\"one\n two \\\"\nthree");
  EXPECT_EQ(inf->line_num, 3);
  EXPECT_EQ(inf->in_string, 0);
  EXPECT_EQ(token(INF_TOK_COMMA), ",");
  EXPECT_EQ(token(INF_TOK_VALUE), "\"x\\\\");
  EXPECT_EQ(token(INF_TOK_EOL), " ");
  EXPECT_EQ(inputfile_skip_tokens(inf, INF_TOK_EOL), 0);
  EXPECT_TRUE(inputfile_at_file_end(inf));
}

TEST_F(InputfileTest, CrlfLinesReadLikeLfLines)
{
  open_text("crlf", "[s]\r\nv = \"a\r\nb\"\r\n");
  EXPECT_EQ(token(INF_TOK_SECTION_NAME), "s");
  EXPECT_EQ(token(INF_TOK_EOL), " ");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "v");
  EXPECT_EQ(token(INF_TOK_VALUE), "\"a\nb");
}

TEST_F(InputfileTest, LastLineWithoutBreakIsKeptWithAWarning)
{
  open_text("nobreak", "a = 1\nb = 2");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "a");
  EXPECT_EQ(token(INF_TOK_VALUE), "1");
  EXPECT_EQ(token(INF_TOK_EOL), " ");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "b");
  EXPECT_EQ(token(INF_TOK_VALUE), "2");
  const std::vector<std::string> expected = {
    "1: missing newline at EOF, or failed read",
    "1:   file \"" + path("nobreak") + "\", line 2, pos 0",
    "1:   looking at: 'b = 2'",
    "1:   original line: 'b = 2'",
  };
  EXPECT_EQ(captured, expected);
}

TEST_F(InputfileTest, MissingTokenReportsThePlace)
{
  open_text("missing", "[s]\nname = 1x\n");
  EXPECT_EQ(token(INF_TOK_SECTION_NAME), "s");
  EXPECT_EQ(token(INF_TOK_EOL), " ");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "name");
  // "name =" takes six characters, so the place is pos 6 and the text looked at still has the
  // blank before 1x.
  expect_fatal([&] { inputfile_require_token(inf, INF_TOK_VALUE); });
  const std::vector<std::string> expected = {
    "0: Did not find required token: value",
    "0:   file \"" + path("missing") + "\", line 2, pos 6",
    "0:   looking at: ' 1x'",
    "0:   original line: 'name = 1x'",
  };
  EXPECT_EQ(captured, expected);
}

TEST_F(InputfileTest, UnclosedStringAndMarker)
{
  open_text("marker", "a = _(\"t\" x\nb = \"open\nstill open\n");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "a");
  EXPECT_EQ(token(INF_TOK_VALUE), "\"t");
  EXPECT_EQ(captured.at(0), "1: Missing end of i18n string marking");
  EXPECT_EQ(captured.at(2), "1:   looking at: ' x'");
  captured.clear();
  inf->cur_line.n = 0;  // drop the rest of the line
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "b");
  expect_fatal([&] { inputfile_try_token(inf, INF_TOK_VALUE); });
  const std::vector<std::string> expected = {
    "0: Multi-line string went to end-of-file",
    "0:   file \"" + path("marker") + "\", line 3, pos 0, EOF",
    "0:   original line: 'still open'",
    "0:   processing string starting at line 2",
  };
  EXPECT_EQ(captured, expected);
}

TEST_F(InputfileTest, IncludedFilesSpliceInAndReportTheirIncluders)
{
  file_write_all(path("inner"), "b = 2\n*include \"innermost\" ; c\n");
  file_write_all(path("innermost"), "c = 3x\n");
  open_text("outer", "a = 1\n*include \"inner\"\nd = 4\n");
  std::vector<std::string> names;
  // The line end is required after each pair, since the next name stands beyond it; the second
  // pass already reads from inner.
  for (int i = 0; i < 2; i++) {
    names.push_back(token(INF_TOK_ENTRY_NAME));
    names.push_back(token(INF_TOK_VALUE));
    inputfile_require_token(inf, INF_TOK_EOL);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "1", "b", "2"}));
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "c");
  expect_fatal([&] { inputfile_require_token(inf, INF_TOK_VALUE); });
  // The includers are listed from the nearest outwards, each with the line its '*include' stands
  // on.
  const std::vector<std::string> expected = {
    "0: Did not find required token: value",
    "0:   file \"" + path("innermost") + "\", line 1, pos 3",
    "0:   looking at: ' 3x'",
    "0:   original line: 'c = 3x'",
    "0:   included from file \"" + path("inner") + "\", line 2",
    "0:   included from file \"" + path("outer") + "\", line 2",
  };
  EXPECT_EQ(captured, expected);
}

TEST_F(InputfileTest, IncluderResumesAfterTheIncludedFile)
{
  file_write_all(path("empty"), "");
  file_write_all(path("inner"), "b = 2\n");
  open_text("outer", "*include \"empty\"\n*include \"inner\"\nd = 4\n");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "b");
  EXPECT_EQ(token(INF_TOK_VALUE), "2");
  EXPECT_EQ(token(INF_TOK_EOL), " ");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "d");
  EXPECT_EQ(inf->line_num, 3);
  EXPECT_EQ(inf->included_from, nullptr);
  EXPECT_EQ(std::string(inf->filename), path("outer"));
}

TEST_F(InputfileTest, BadIncludeLinesStop)
{
  file_write_all(path("self_ref"), "*include \"self_ref\"\n");
  struct include_case {
    const char *line;
    std::string message;
  };
  // This test writes no file inner, yet the first three cases complain of the line's form, so that
  // is reported ahead of a failed lookup. For "absent" the finder returns null; for "ghost" it
  // returns a path that cannot be opened.
  const std::vector<include_case> cases = {
    {"*include inner", "Did not find opening doublequote for '*include' line"},
    {"*include \"inner", "Did not find closing doublequote for '*include' line"},
    {"*include \"inner\" x", "Junk after filename for '*include' line"},
    {"*include \"absent\"", "Could not find included file \"absent\""},
    {"*include \"self_ref\"", "Recursion trap on '*include' for \"" + path("self_ref") + "\""},
    {"*include \"ghost\"", "Could not open included file \"" + path("gone/ghost") + "\""},
    {"*include \"/etc/hostname\"",
     "Refusing to include \"/etc/hostname\": only relative names without \"..\" "
     "are searched in the data path"},
    {"*include \"x/../inner\"",
     "Refusing to include \"x/../inner\": only relative names without \"..\" "
     "are searched in the data path"},
  };
  for (const include_case &c : cases) {
    captured.clear();
    // Each line is written as self_ref itself, so the case that includes "self_ref" names the file
    // being read.
    open_text("self_ref", std::string(c.line) + "\n");
    expect_fatal([&] { inputfile_try_token(inf, INF_TOK_ENTRY_NAME); });
    ASSERT_GE(captured.size(), 2u) << c.line;
    EXPECT_EQ(captured[0], "0: " + c.message);
    EXPECT_EQ(captured[1], "0:   file \"" + path("self_ref") + "\", line 1, pos 0");
    inputfile_close_all(inf);
    inf = nullptr;
  }
}

TEST_F(InputfileTest, IncludesNestAtMostSixteenDeep)
{
  // Every file includes the next under a fresh name; the trap alone would
  // let a chain like this run on.
  for (int i = 0; i <= 17; i++) {
    file_write_all(path("n" + std::to_string(i)),
                   "*include \"n" + std::to_string(i + 1) + "\"\n");
  }
  // top reaches n16 through n1 to n15, which makes sixteen included files, the most allowed.
  file_write_all(path("n16"), "deep = 1\n");
  open_text("top", "*include \"n1\"\n");
  EXPECT_EQ(token(INF_TOK_ENTRY_NAME), "deep");
  inputfile_close_all(inf);

  // One more include, from n16 to n17, is the seventeenth and must stop.
  file_write_all(path("n16"), "*include \"n17\"\n");
  open_text("top", "*include \"n1\"\n");
  expect_fatal([&] { inputfile_try_token(inf, INF_TOK_ENTRY_NAME); });
  EXPECT_EQ(captured.at(0),
            "0: Too many nested '*include' levels (more than 16) for \"n17\"");
}

}  // namespace
