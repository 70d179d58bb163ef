/*
 * Exercises the reader, lookups, in-memory building, index and writer of section files, mostly by
 * comparing text dumps. The fixture holds one sectionfile, and its helpers release the old
 * contents before they fill it again. Fatal errors surface as a thrown fatal_stop, with the log
 * lines left in captured, so one test can go through many bad inputs. The last two tests run a
 * separate probe program instead, because they check real exit statuses and standard error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_fatal_capture.h"
#include "registry.h"
#include "sectionfile_dump.h"
#include "test_process.h"

namespace {

// Owns sf for one test at a time. The flag loaded tells whether sf holds something to release; a
// test that fills sf without the helpers has to set it itself, or TearDown leaves the contents
// unreleased.
class SectionfileTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    dir = temp_dir_make();
  }
  void TearDown() override
  {
    // sf has no initial value, so it is released only after a read or make_empty has filled it.
    if (loaded) {
      sectionfile_release(&sf);
    }
    FatalCaptureTest::TearDown();
  }
  std::string path(const std::string &name) { return dir + "/" + name; }
  // Reads a text as a file; the file stays loaded in sf.
  std::string read_text(const std::string &text, bool strict = false)
  {
    release();
    file_write_all(path("in"), text);
    int ok = strict ? sectionfile_read_strict(&sf, path("in").c_str())
                    : sectionfile_read_lenient(&sf, path("in").c_str());
    // An ASSERT would not compile in a function that returns a value, so a failed read is recorded
    // here and the caller gets a text that matches no dump.
    EXPECT_EQ(ok, 1);
    loaded = ok == 1;
    return loaded ? sectionfile_dump(&sf) : "(not read)";
  }
  // A read that must stop: the log lines it left.
  std::vector<std::string> read_fatal(const std::string &text, bool strict = false)
  {
    // The read that follows fills sf anew, so earlier contents must go first. Since it ends in a
    // throw, loaded stays false and TearDown leaves sf alone.
    release();
    // Without this the returned lines would start with those of an earlier case, and callers that
    // compare lines[0] would look at the wrong report.
    captured.clear();
    file_write_all(path("in"), text);
    EXPECT_THROW(strict ? sectionfile_read_strict(&sf, path("in").c_str())
                        : sectionfile_read_lenient(&sf, path("in").c_str()),
                 fatal_stop)
        << text;
    return captured;
  }
  void release()
  {
    if (loaded) {
      sectionfile_release(&sf);
      loaded = false;
    }
  }
  void make_empty()
  {
    release();
    sectionfile_make_empty(&sf);
    loaded = true;
  }
  std::string dir;
  sectionfile sf;
  bool loaded = false;
};

// Each case pairs a file text with its dump, which has one full name per line and values after
// unescaping. Further values of a vector get the names v,1 and v,2, while the first keeps the bare
// name v.
TEST_F(SectionfileTest, FormatRules)
{
  struct format_case {
    const char *name;
    const char *text;
    const char *dump;
  };
  // In the case with extra cells, the columns are a and b and the row is 1,2,3,4, carried over a
  // line break by its trailing comma. The cells past the last column extend that column as a
  // vector: t0.b=2, t0.b,1=3, t0.b,2=4. Among the escapes, a doubled backslash gives one,
  // backslash n gives a line break, and before another character the backslash just drops out.
  const std::vector<format_case> cases = {
    {"reopened section", "[a]\nx=1\n[b]\n[a]\ny=2\n", "[a]\nx=1\ny=2\n[b]\n"},
    {"vector over lines", "[s]\nv = 1, ; c\n 2 ,3\n", "[s]\nv=1\nv,1=2\nv,2=3\n"},
    {"value after =", "[s]\nv =\n\n  \"x\"\n", "[s]\nv=\"x\"\n"},
    {"table", "[s]\nu={ \"x\",\"y\",\"z\"\n3,4,7\n5,6,8\n}\n",
     "[s]\nu0.x=3\nu0.y=4\nu0.z=7\nu1.x=5\nu1.y=6\nu1.z=8\n"},
    {"table extra cells and continued rows",
     "[s]\nt = {\"a\",\n \"b\"   # c\n1,2,3,\n4\n\"s\",\n6\n}\nafter=1\n",
     "[s]\nt0.a=1\nt0.b=2\nt0.b,1=3\nt0.b,2=4\nt1.a=\"s\"\nt1.b=6\nafter=1\n"},
    {"raw column names", "[s]\nt={\"a\\\\b\"\n1\n}\n", "[s]\nt0.a\\\\b=1\n"},
    {"escapes", "[s]\ne=\"q\\\"b\\\\n\\nl\\x\"\n", "[s]\ne=\"q\"b\\n\nlx\"\n"},
    {"joined and broken lines", "[s]\nj=\"ab\\\ncd\"\nm=\"ab\ncd\"\n",
     "[s]\nj=\"abcd\"\nm=\"ab\ncd\"\n"},
    {"marked strings", "[s]\nn=_(\"Name\")\n", "[s]\nn=\"Name\"\n"},
    {"names with commas and dots", "[s]\na,1=1\nc0.x=2\n=3\n",
     "[s]\na,1=1\nc0.x=2\n=3\n"},
    {"integers saturate", "[s]\nbig=99999999999\nsmall=-99999999999\ndash=-\n",
     "[s]\nbig=2147483647\nsmall=-2147483648\ndash=0\n"},
    {"comments, blanks, CRLF", "; top\r\n\r\n[s] # c\r\nx = 1 ; c\r\ny=\"a\r\nb\"\r\n",
     "[s]\nx=1\ny=\"a\nb\"\n"},
    {"last line without break", "[s]\nx=1", "[s]\nx=1\n"},
  };
  for (const format_case &c : cases) {
    EXPECT_EQ(read_text(c.text), c.dump) << c.name;
  }
}

// A structural error logs the message first and the place second. Lines count from 1 and positions
// from 0.
TEST_F(SectionfileTest, ReaderStopsOnBadStructure)
{
  struct fatal_case {
    const char *text;
    const char *message;
    const char *place;
  };
  const std::vector<fatal_case> cases = {
    {"x=1\n", "data before first section", "line 1, pos 0"},
    {"[s]\nt={\"a\"\n1\n[n]\n", "new section during table", "line 4, pos 3"},
    {"[s]\n}\n", "misplaced \"}\"", "line 2, pos 1"},
    {"[s]\nt={\"a\", 2\n", "table column header non-string", "line 2, pos 9"},
    {"[s]\n [t]\n", "Did not find required token: entry_name", "line 2, pos 0"},
    {"[s] x\n", "Did not find required token: end_of_line", "line 1, pos 3"},
    {"[s]\nv=1 2\n", "Did not find required token: end_of_line", "line 2, pos 3"},
    {"[s]\nv=1,\n", "Did not find required token: value", "line 2, pos 0, EOF"},
  };
  for (const fatal_case &c : cases) {
    std::vector<std::string> lines = read_fatal(c.text);
    // The next two checks index the lines, so a shorter report has to end the test here.
    ASSERT_GE(lines.size(), 2u) << c.text;
    EXPECT_EQ(lines[0], std::string("0: ") + c.message) << c.text;
    EXPECT_EQ(lines[1], "0:   file \"" + path("in") + "\", " + c.place) << c.text;
  }
  // A table still open at the end of the file is noticed only once the reading is over, so there
  // is one line and no place in it.
  EXPECT_EQ(read_fatal("[s]\nt={\"a\"\n1\n"),
            std::vector<std::string>{"0: finished file " + path("in")
                                     + " before end of table\n"});
}

// The strict read refuses a repeated name. The lenient one keeps both entries, and lookups then
// return the later.
TEST_F(SectionfileTest, DuplicatesStrictAndLenient)
{
  EXPECT_EQ(read_fatal("[s]\nx=1\ny=1\nx=2\n", true),
            std::vector<std::string>{"0: Tried to insert same value twice: s.x (sectionfile "
                                     + path("in") + ")"});
  read_text("[s]\nx=1\ny=1\nx=2\n[t]\nz=1\n");
  EXPECT_EQ(sectionfile_get_int(&sf, "s.x"), 2);
  captured.clear();
  sectionfile_report_unused(&sf, "rules");
  // Entries are listed in file order. The lookup of s.x got the second value, yet the first x=1 is
  // not listed either: a name that was looked up counts as used for its repeats too.
  EXPECT_EQ(captured, (std::vector<std::string>{"1: Unused entries in file rules:",
                                                "1:   unused entry: s.y",
                                                "1:   unused entry: t.z"}));
  captured.clear();
  sectionfile_get_int(&sf, "t.z");
  // Without a name for the file the heading line is left out, and t.z is gone from the list
  // because it has just been looked up.
  sectionfile_report_unused(&sf, nullptr);
  EXPECT_EQ(captured, std::vector<std::string>{"1:   unused entry: s.y"});
}

// Lookup names are built printf-style. An index of 0 names the same entry as the bare name, so
// loops over a vector can start at ",0".
TEST_F(SectionfileTest, LookupsFindValuesAndVectors)
{
  read_text("[s]\nv=1,2,3\nname=\"n\",\"m\"\nmixed=1,\"x\"\n[player1]\n[player2]\n[plan]\n");
  EXPECT_EQ(sectionfile_get_int(&sf, "%s.v,%d", "s", 0), 1);
  EXPECT_EQ(sectionfile_get_int(&sf, "s.v,2"), 3);
  EXPECT_STREQ(sectionfile_get_str(&sf, "s.%s", "name"), "n");
  int ival = -1;
  // The return value tells the type: a null pointer means that the entry is an integer and was
  // stored in ival, otherwise the string itself comes back.
  EXPECT_EQ(sectionfile_get_str_or_int(&sf, &ival, "s.v,1"), nullptr);
  EXPECT_EQ(ival, 2);
  EXPECT_STREQ(sectionfile_get_str_or_int(&sf, &ival, "s.name,1"), "m");
  EXPECT_EQ(sectionfile_get_int_or(&sf, 9, "s.none"), 9);
  EXPECT_STREQ(sectionfile_get_str_or(&sf, "def", "s.none"), "def");
  EXPECT_EQ(sectionfile_has_entry(&sf, "s.v,1"), 1);
  // A name without a dot is simply not found here, whereas adding an entry under such a name is
  // fatal.
  EXPECT_EQ(sectionfile_has_entry(&sf, "nodot"), 0);
  EXPECT_EQ(sectionfile_vector_length(&sf, "s.v"), 3);
  // Counting starts from the name given: s.v,1 exists but s.v,1,1 does not, so the length is 1.
  EXPECT_EQ(sectionfile_vector_length(&sf, "s.v,1"), 1);
  EXPECT_EQ(sectionfile_vector_length(&sf, "s.none"), 0);
  ASSERT_NE(sectionfile_entry_at(&sf, "s.v,0"), nullptr);
  EXPECT_EQ(sectionfile_entry_at(&sf, "s.v,0")->ivalue, 1);
  EXPECT_EQ(sectionfile_entry_at(&sf, "s.v,0"), sectionfile_entry_at(&sf, "s.v"));

  int count = 0;
  int *ints = sectionfile_get_int_vector(&sf, &count, "s.v");
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{1, 2, 3}));
  // The caller owns the array and frees it with free. For the string vector and the section names
  // below, too, only the array is freed, not the texts it points to.
  free(ints);
  const char **strs = sectionfile_get_str_vector(&sf, &count, "s.name");
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(strs[1], "m");
  free(strs);
  // A missing vector is no error: the result is null and count is set to 0, overwriting the 2 from
  // the call before.
  EXPECT_EQ(sectionfile_get_int_vector(&sf, &count, "s.none"), nullptr);
  EXPECT_EQ(count, 0);
  // The section plan shares only its first letters with the prefix and must stay out; the matches
  // come in file order.
  const char **names = sectionfile_sections_with_prefix(&sf, "player", &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "player1");
  EXPECT_STREQ(names[1], "player2");
  free(names);
  EXPECT_EQ(sectionfile_sections_with_prefix(&sf, "x", &count), nullptr);
  EXPECT_EQ(count, 0);

  // A name from a file longer than any fixed buffer is still found whole.
  std::string long_name(3000, 'k');
  read_text("[" + long_name + "]\nx=\"" + std::string(20000, 'v') + "\"\n");
  EXPECT_EQ(std::string(sectionfile_get_str(&sf, "%s.x", long_name.c_str())),
            std::string(20000, 'v'));
  // This name is one k shorter than the section's, so a comparison that stopped early would find
  // the entry instead of giving the default 5.
  EXPECT_EQ(sectionfile_get_int_or(&sf, 5, "%s.x,0", long_name.substr(1).c_str()), 5);
}

// Sections that repeat the same table layout must not influence each other, whether in column
// order, row length or number of rows.
TEST_F(SectionfileTest, RepeatedTablesAndNamesReadAsWritten)
{
  // Every player has the same tables and names; rows may be short or long.
  const std::string text =
      "[p0]\nu={\"x\",\"y\"\n1,2\n3\n}\nrow000=\"a\"\n"
      "[p1]\nu={\"x\",\"y\"\n4,5,6\n7,8\n9,10\n}\nrow000=\"b\"\n"
      "[p2]\nu={\"y\",\"x\"\n11,12\n}\nu0.x=13\n";
  // A row shorter than the header leaves its last columns without an entry: the row "3" in p0
  // gives u1.x and no u1.y. In p1 the 6 is one cell too many and becomes u0.y,1. In p2 the columns
  // are swapped, so 12 goes to u0.x, and the plain line after the table repeats that name with 13.
  EXPECT_EQ(read_text(text),
            "[p0]\nu0.x=1\nu0.y=2\nu1.x=3\nrow000=\"a\"\n"
            "[p1]\nu0.x=4\nu0.y=5\nu0.y,1=6\nu1.x=7\nu1.y=8\nu2.x=9\nu2.y=10\nrow000=\"b\"\n"
            "[p2]\nu0.y=11\nu0.x=12\nu0.x=13\n");
  EXPECT_EQ(sectionfile_get_int(&sf, "p1.u0.y,1"), 6);
  EXPECT_EQ(sectionfile_get_int(&sf, "p0.u1.x"), 3);
  EXPECT_EQ(sectionfile_get_int(&sf, "p2.u0.x"), 13);
  EXPECT_STREQ(sectionfile_get_str(&sf, "p0.row000"), "a");
  EXPECT_EQ(sectionfile_has_entry(&sf, "p0.u1.y"), 0);

  // Rows of one cell under many columns, then the same table full.
  std::string columns, short_rows, full_rows, dump_short, dump_full;
  // Builds 40 columns and 30 rows in two forms: short rows with one cell, giving 30 entries, and
  // full rows, giving 1200. The expected dumps grow in the same loops as the texts, so both keep
  // the same order.
  for (int c = 0; c < 40; c++) {
    columns += std::string(c ? "," : "") + "\"c" + std::to_string(c) + "\"";
  }
  for (int r = 0; r < 30; r++) {
    short_rows += std::to_string(r) + "\n";
    dump_short += "t" + std::to_string(r) + ".c0=" + std::to_string(r) + "\n";
    for (int c = 0; c < 40; c++) {
      full_rows += std::string(c ? "," : "") + std::to_string(c);
      dump_full += "t" + std::to_string(r) + ".c" + std::to_string(c) + "=" + std::to_string(c) + "\n";
    }
    full_rows += "\n";
  }
  EXPECT_EQ(read_text("[a]\nt={" + columns + "\n" + short_rows + "}\n[b]\nt={" + columns + "\n"
                      + full_rows + "}\n"),
            "[a]\n" + dump_short + "[b]\n" + dump_full);
}

// Names are compared by their full path, not by section and entry apart, so b.c in [a] and c in
// [a.b] collide.
TEST_F(SectionfileTest, DottedSectionNamesMeetDottedEntryNames)
{
  // "a.b.c" is one key whether the dot belongs to the section or the name.
  const std::string text = "[a]\nb.c=1\n[a.b]\nc=2\nd=3\n";
  EXPECT_EQ(read_fatal(text, true),
            std::vector<std::string>{"0: Tried to insert same value twice: a.b.c (sectionfile "
                                     + path("in") + ")"});
  read_text(text);
  EXPECT_EQ(sectionfile_get_int(&sf, "a.b.c"), 2);
  EXPECT_EQ(sectionfile_get_int(&sf, "a.b.d"), 3);
  captured.clear();
  sectionfile_report_unused(&sf, "dots");
  // Both spellings of a.b.c count as used after one lookup, although it returned only the later
  // value.
  EXPECT_TRUE(captured.empty());
}

// A big file: lines across the reader's blocks, lookups out of order through
// the index, and keys repeated in a reopened section, of which the strict
// read names the first.
TEST_F(SectionfileTest, BigFilesKeepTheOrderOfTheFile)
{
  constexpr int sections = 5;
  constexpr int per_section = 4000;
  std::string text;
  std::string dump;
  std::vector<std::pair<std::string, int>> values;
  for (int s = 0; s < sections; s++) {
    std::string section = "s" + std::to_string(s);
    text += "[" + section + "]\r\n";
    dump += "[" + section + "]\n";
    for (int k = 0; k < per_section; k++) {
      std::string name = "k" + std::to_string(k);
      int value = s * per_section + k;
      // Every seventh line ends in CRLF, but the dump expects the same line either way, so a
      // carriage return left in a value would show.
      text += name + " = " + std::to_string(value) + (k % 7 == 0 ? "\r\n" : "\n");
      dump += name + "=" + std::to_string(value) + "\n";
      values.push_back({section + "." + name, value});
    }
    if (s == 2) {
      std::string long_text(70000, 'q');
      text += "long=\"" + long_text + "\"\n";
      dump += "long=\"" + long_text + "\"\n";
    }
  }
  // Reopened: the first repeated key in the order of the file is s0.k37.
  // The section's entries follow its earlier ones.
  text += "[s0]\n";
  std::string reopened;
  // The keys are k37, k74 and so on to k740. The product stays below 4000, so they are all
  // different and each repeats one entry of s0.
  for (int j = 1; j <= 20; j++) {
    int k = j * 37 % per_section;
    reopened += "k" + std::to_string(k) + "=-" + std::to_string(k) + "\n";
  }
  text += reopened;
  // The reopened entries belong at the end of s0 in the dump, that is just before the header of
  // s1, although the file has them after s4.
  dump.insert(dump.find("[s1]"), reopened);
  EXPECT_EQ(read_fatal(text, true),
            std::vector<std::string>{"0: Tried to insert same value twice: s0.k37 (sectionfile "
                                     + path("in") + ")"});
  EXPECT_EQ(read_text(text), dump);
  for (int j = 1; j <= 20; j++) {
    int k = j * 37 % per_section;
    // Section s0 was pushed first, so its key k sits at index k of values.
    values[k].second = -k;  // the later one counts
  }
  // Out of order, so that the index rather than the next entry finds them.
  for (size_t i = 0; i < values.size(); i += 1 + i % 13) {
    // 7919 shares no factor with the 20000 values, so different i reach different entries: i = 0,
    // 1, 3 look at 0, 7919 and 3757.
    size_t at = (i * 7919) % values.size();
    EXPECT_EQ(sectionfile_get_int(&sf, "%s", values[at].first.c_str()), values[at].second)
        << values[at].first;
  }
  EXPECT_EQ(sectionfile_get_str(&sf, "s2.long"), std::string(70000, 'q'));
}

// A required lookup stops on a missing entry and on one of the wrong type. The forms with a
// default stop on the wrong type as well: the default stands in only for an entry that is absent.
TEST_F(SectionfileTest, LookupsStopOnMissingOrMistypedEntries)
{
  read_text("[s]\ni=1\nt=\"x\"\nv=1,\"two\"\n");
  const std::string file = path("in");
  struct lookup_case {
    std::function<void()> call;
    std::string message;
  };
  // The lambdas hold these by reference, so they have to live as long as the list of cases.
  int ival = 0, count = 0;
  const std::vector<lookup_case> cases = {
    {[&] { sectionfile_get_str(&sf, "s.none"); },
     "sectionfile " + file + " doesn't contain a 's.none' entry"},
    {[&] { sectionfile_get_int(&sf, "s.t"); },
     "sectionfile " + file + " entry 's.t' doesn't contain an integer"},
    {[&] { sectionfile_get_str(&sf, "s.i"); },
     "sectionfile " + file + " entry 's.i' doesn't contain a string"},
    {[&] { sectionfile_get_str_or_int(&sf, &ival, "s.none"); },
     "sectionfile " + file + " doesn't contain a 's.none' entry"},
    {[&] { sectionfile_get_int_or(&sf, 0, "s.t"); },
     "sectionfile " + file + " contains a 's.t', but string not integer"},
    {[&] { sectionfile_get_str_or(&sf, "", "s.i"); },
     "sectionfile " + file + " contains a 's.i', but integer not string"},
    {[&] { sectionfile_get_int_vector(&sf, &count, "s.v"); },
     "sectionfile " + file + " entry 's.v,1' doesn't contain an integer"},
    {[&] { sectionfile_get_str_vector(&sf, &count, "s.v"); },
     "sectionfile " + file + " entry 's.v' doesn't contain a string"},
  };
  // All cases use the same loaded file, so a lookup that stops must leave it usable for the next.
  // The vector cases show that the element at fault is named: v=1,"two" fails as integers at s.v,1
  // and as strings already at s.v.
  for (const lookup_case &c : cases) {
    captured.clear();
    EXPECT_THROW(c.call(), fatal_stop) << c.message;
    EXPECT_EQ(captured, std::vector<std::string>{"0: " + c.message});
  }
}

// A path is split at its first dot: a.b.c becomes the entry b.c in section a. Sections are created
// as needed, and adding the same name twice is accepted and keeps both entries.
TEST_F(SectionfileTest, AddingEntriesInMemory)
{
  make_empty();
  sectionfile_put_int(&sf, 1, "a.x");
  sectionfile_put_str(&sf, "t", "b.%s", "y");
  sectionfile_put_int(&sf, 2, "a.x");
  sectionfile_put_int(&sf, 3, "a.b.c");
  EXPECT_EQ(sectionfile_dump(&sf), "[a]\nx=1\nx=2\nb.c=3\n[b]\ny=\"t\"\n");
  EXPECT_FALSE(sectionfile_has_index(&sf));
  EXPECT_EQ(sectionfile_get_int(&sf, "a.x"), 1);   // without an index: the first
  EXPECT_EQ(sectionfile_get_int(&sf, "a.b.c"), 3);
  EXPECT_STREQ(sectionfile_get_str(&sf, "b.y"), "t");

  struct insertion_case {
    const char *path;
    std::string message;
  };
  // Contents built in memory have no file name, so messages call them (anonymous). Both sides of
  // the first dot must be non-empty.
  const std::vector<insertion_case> cases = {
    {"nodot", "Insertion fullpath \"nodot\" missing '.' for sectionfile (anonymous)"},
    {".x", "Insertion fullpath \".x\" missing section for sectionfile (anonymous)"},
    {"a.", "Insertion fullpath \"a.\" missing entry for sectionfile (anonymous)"},
  };
  for (const insertion_case &c : cases) {
    captured.clear();
    EXPECT_THROW(sectionfile_add_entry(&sf, c.path), fatal_stop);
    EXPECT_EQ(captured, std::vector<std::string>{"0: " + c.message});
  }
}

// Dropping the index needs one that exists and still matches the entries; either failure is fatal.
TEST_F(SectionfileTest, IndexDropChecks)
{
  make_empty();
  captured.clear();
  EXPECT_THROW(sectionfile_drop_index(&sf), fatal_stop);
  EXPECT_EQ(captured, std::vector<std::string>{
                          "0: sectionfile (anonymous) hash operation before setup"});
  sectionfile_put_int(&sf, 1, "a.x");
  sectionfile_build_index(&sf, 0);
  EXPECT_TRUE(sectionfile_has_index(&sf));
  // Adding after the index was built is allowed and goes unnoticed until the drop, which finds two
  // entries where the index was built over one.
  sectionfile_put_int(&sf, 2, "a.y");
  captured.clear();
  EXPECT_THROW(sectionfile_drop_index(&sf), fatal_stop);
  EXPECT_EQ(captured, std::vector<std::string>{
                          "0: sectionfile (anonymous) has more entries than when hash built"});
  // Releasing is always possible, index or not.
}

// The caller gets 0 and a log line of level 1 instead of a stop. Nothing was read, so loaded stays
// false.
TEST_F(SectionfileTest, MissingFileIsASoftFailure)
{
  EXPECT_EQ(sectionfile_read_lenient(&sf, path("none").c_str()), 0);
  EXPECT_EQ(captured, std::vector<std::string>{"1: Could not open file \"" + path("none") + "\""});
}

// Numbered names such as c0.x, c0.y, c1.x are written as one table whose header comes from row 0.
// Other names remain plain lines, among them v,1, which is not joined to v. The entry [x] gets a
// blank in front, because at the start of a line the bracket would open a section.
TEST_F(SectionfileTest, WriterFoldsTablesAndEscapes)
{
  make_empty();
  sectionfile_put_int(&sf, 1, "s.c0.x");
  sectionfile_put_int(&sf, 2, "s.c0.y");
  sectionfile_put_str(&sf, "q\"b\\\nl", "s.c1.x");
  sectionfile_put_int(&sf, 4, "s.c1.y");
  sectionfile_put_int(&sf, 5, "s.a_b0.x");
  sectionfile_put_int(&sf, 6, "s.v");
  sectionfile_put_int(&sf, 7, "s.v,1");
  sectionfile_put_int(&sf, 8, "s.q0.a\"b");
  sectionfile_put_int(&sf, 9, "s.[x]");
  sectionfile_put_int(&sf, 10, "t.u0.x");
  ASSERT_EQ(sectionfile_write(&sf, path("out").c_str(), 0), 1);
  EXPECT_EQ(file_read_all(path("out")),
            "\n[s]\nc={ \"x\",\"y\"\n1,2\n\"q\\\"b\\\\\\nl\",4\n}\n"
            "a_b0.x=5\nv=6\nv,1=7\nq0.a\"b=8\n [x]=9\n"
            "\n[t]\nu={ \"x\"\n10\n}\n");
  EXPECT_TRUE(captured.empty());
  // The dump has to be taken before the release; it is what the file must give when read back.
  // Reading strictly also shows that the folded tables produce no name twice.
  std::string written = sectionfile_dump(&sf);
  release();
  ASSERT_EQ(sectionfile_read_strict(&sf, path("out").c_str()), 1);
  loaded = true;
  EXPECT_EQ(sectionfile_dump(&sf), written);
}

// Row c1 lacks the column y that row c0 set up. The writer closes the table after the short row,
// logs a line of level 1 and still returns 1. The section s leaves the table through another
// entry, the section t through its own end, and the two are worded differently.
TEST_F(SectionfileTest, WriterReportsARowCutShort)
{
  make_empty();
  sectionfile_put_int(&sf, 1, "s.c0.x");
  sectionfile_put_int(&sf, 2, "s.c0.y");
  sectionfile_put_int(&sf, 3, "s.c1.x");
  sectionfile_put_int(&sf, 4, "s.other");
  sectionfile_put_int(&sf, 5, "t.c0.x");
  sectionfile_put_int(&sf, 6, "t.c0.y");
  sectionfile_put_int(&sf, 7, "t.c1.x");
  ASSERT_EQ(sectionfile_write(&sf, path("out").c_str(), 0), 1);
  EXPECT_EQ(file_read_all(path("out")),
            "\n[s]\nc={ \"x\",\"y\"\n1,2\n3\n}\nother=4\n"
            "\n[t]\nc={ \"x\",\"y\"\n5,6\n7\n}\n");
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "1: unexpected exit from tabular at other ((anonymous))",
                          "1: unexpected exit from tabular at end of section t ((anonymous))"}));
}

// The sample puts escapes, a table with an extra cell and a vector through the writer at each
// level; the dump of the reread file must equal that of the original.
TEST_F(SectionfileTest, RoundTripsAtEveryLevel)
{
  const std::string text =
      "[game]\nversion=11104\nname=\"A \\\"big\\\" game\\nline two\"\n"
      "[map]\nt000=\"aaab\"\nt001=\"bbba\"\n"
      "[player0]\nname=\"P\"\nc={ \"x\",\"y\",\"name\"\n1,2,\"Rome\"\n3,4,\"Ur\",5\n}\n"
      "v=1,2,3\n";
  std::string expected = read_text(text);
  for (int level = 0; level <= 9; level++) {
    std::string out = path("out" + std::to_string(level));
    ASSERT_EQ(sectionfile_write(&sf, out.c_str(), level), 1);
    std::string bytes = file_read_all(out);
    // Level 0 writes plain text, levels 1 to 9 gzip data, which begins with the bytes 1f 8b. The
    // comparison demands the mark where it belongs and its absence at level 0.
    EXPECT_EQ(level == 0, bytes.substr(0, 2) != "\x1f\x8b") << level;
    // A separate object, because sf is the source for the levels still to come. Strict reading
    // succeeds only if no name was doubled.
    sectionfile copy;
    ASSERT_EQ(sectionfile_read_strict(&copy, out.c_str()), 1);
    EXPECT_EQ(sectionfile_dump(&copy), expected) << level;
    sectionfile_release(&copy);
  }
  // The gzip program has to unpack level 6 to exactly the bytes of level 0, so the files are
  // readable outside this code as well.
  process_result r = process_run(
      {"/bin/sh", "-c", "gzip -dc '" + path("out6") + "' | cmp - '" + path("out0") + "'"});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  // Now the other way round: a file compressed by the gzip program is read here without being told
  // that it is compressed.
  r = process_run({"/bin/sh", "-c", "gzip -c '" + path("in") + "' > '" + path("in.gz") + "'"});
  ASSERT_EQ(r.exit_status, 0);
  sectionfile zipped;
  ASSERT_EQ(sectionfile_read_strict(&zipped, path("in.gz").c_str()), 1);
  EXPECT_EQ(sectionfile_dump(&zipped), expected);
  sectionfile_release(&zipped);
}

TEST_F(SectionfileTest, DamagedCompressedFileStops)
{
  read_text("[s]\nrow=\"" + std::string(3000, 'x') + "\"\n");
  ASSERT_EQ(sectionfile_write(&sf, path("out.gz").c_str(), 6), 1);
  std::string bytes = file_read_all(path("out.gz"));
  // Cutting the compressed bytes in half leaves the beginning of a gzip file intact, so it opens
  // as one and fails only while being read.
  file_write_all(path("in"), bytes.substr(0, bytes.size() / 2));
  release();
  captured.clear();
  // Even the lenient read stops here: unlike a file that cannot be opened, one that breaks off is
  // fatal.
  EXPECT_THROW(sectionfile_read_lenient(&sf, path("in").c_str()), fatal_stop);
  ASSERT_GE(captured.size(), 2u);
  EXPECT_EQ(captured[0], "0: Error reading \"" + path("in") + "\": " + path("in")
                             + ": unexpected end of file");
}

}  // namespace

namespace {

// The data path and the real exit status need a process of their own.
TEST(SectionfileProcess, IncludesComeFromTheDataPathAndFatalEndsExitWithOne)
{
  const std::string probe = COMMON_PROBE_PATH;
  std::string dir = temp_dir_make();
  process_run({"/bin/mkdir", dir + "/inc"});
  // The included part ends inside its own section t, and the reader carries on from there, so z=3
  // after the include line lands in t and not in s.
  file_write_all(dir + "/inc/part", "y = 2\n[t]\n");
  file_write_all(dir + "/main", "[s]\nx=1\n*include \"inc/part\"\nz=3\n");
  file_write_all(dir + "/bad", "x=1\n");
  // The include is given as a relative name, and this variable makes the probe look for it in the
  // test's folder.
  const std::vector<std::string> env = {"MAROVAN_PATH=" + dir};

  process_result r = process_run({probe, "strict", dir + "/main"}, "", 20.0, env);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "[s]\nx=1\ny=2\n[t]\nz=3\n");

  r = process_run({probe, "read", dir + "/bad"}, "", 20.0, env);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("0: data before first section\n0:   file \"" + dir + "/bad\", line 1, pos 0\n"),
            std::string::npos) << r.err;

  r = process_run({probe, "read", dir + "/none"}, "", 20.0, env);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.err.find("1: Could not open file \"" + dir + "/none\"\n"), std::string::npos);
}

// Damaged or hostile gzip files of a few kilobytes: a NUL byte (which
// would join two lines) and a line longer than the reader takes.
TEST(SectionfileProcess, NulBytesAndOverlongLinesEndTheReadWithTheirPlace)
{
  const std::string probe = COMMON_PROBE_PATH;
  std::string dir = temp_dir_make();
  // 16777300 letters are 84 more than the limit of 16777216 bytes, so the line is too long even
  // without its name and quotes.
  const std::string long_line = "head -c 16777300 /dev/zero | tr '\\0' a";
  struct fixture {
    std::string name;
    std::string shell;  // writes the text to standard output
    std::string report;
  } fixtures[] = {
    {"nul", "printf '[s]\\nx=1\\ny=\"ab\\000cd\"\\nz=2\\n'",
     "0: NUL byte in the file\n0:   file \"" + dir + "/nul.gz\", line 3, pos 5\n"
     "0:   looking at: ''\n0:   original line: 'y=\"ab'\n"},
    {"nul_last", "printf '[s]\\nx=1\\000'",
     "0: NUL byte in the file\n0:   file \"" + dir + "/nul_last.gz\", line 2, pos 3\n"},
    {"long", "{ printf '[s]\\nx=1\\ny=\"'; " + long_line + "; printf '\"\\n'; }",
     "0: Line too long: more than 16777216 bytes\n0:   file \"" + dir
         + "/long.gz\", line 3, pos 0\n"},
  };
  for (const fixture &f : fixtures) {
    std::string file = dir + "/" + f.name + ".gz";
    process_result made = process_run({"/bin/sh", "-c", f.shell + " | gzip -9 > '" + file + "'"});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    process_result r = process_run({probe, "read", file});
    EXPECT_EQ(r.exit_status, 1) << f.name;
    EXPECT_NE(r.err.find(f.report), std::string::npos) << f.name << "\n" << r.err.substr(0, 2000);
    // Sanitizer builds print this phrase for undefined behaviour, which need not change the exit
    // status.
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << f.name;
    EXPECT_EQ(r.out.size(), 0u) << f.name;
  }
  // About 16 MB of one letter shrink to less than 100 kB, so the size of the file on disk says
  // nothing about the length of its lines.
  EXPECT_LT(file_read_all(dir + "/long.gz").size(), 100000u);
}

}  // namespace
