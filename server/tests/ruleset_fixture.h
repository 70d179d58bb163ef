// A small ruleset set that loads without a single message, for the loader
// tests to damage one file at a time, and the helpers that write a set,
// run the loaders in a child and clear the tables between tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_log_capture.h"
#include "test_process.h"

// Kind word -> file text.
using ruleset_files = std::map<std::string, std::string>;

extern const char *const ruleset_kinds[8];

ruleset_files ruleset_fixture();

// The files with the first `old_text` of one kind replaced; the test fails
// when the text is not there.
ruleset_files ruleset_patched(ruleset_files files, const std::string &kind,
                              const std::string &old_text, const std::string &new_text);

// Text of a section of each kind, for fixtures that add or change whole
// sections.
std::string fixture_advance(const std::string &name, const std::string &req1,
                            const std::string &req2);
std::string fixture_unit(const std::string &name, const std::string &move_type,
                         const std::string &tech, const std::string &flags,
                         const std::string &roles);
std::string fixture_government(const std::string &name, const std::string &tech);
std::string fixture_nation(int n, const std::string &name, const std::string &leader);

// The folder holding every set the tests write; on the data path of the
// test process, before the shipped data.
const std::string &ruleset_fixture_root();
// Writes the files as the set `set_name` (a folder under the root) and
// makes it the set of all eight kinds.
void ruleset_fixture_install(const std::string &set_name, const ruleset_files &files);

// The loaders in a child, with only the fixture root as data path.
process_result ruleset_probe_run(const std::vector<std::string> &args);

// Frees what the loaders made and clears every table and the game record.
void ruleset_tables_clear();

// In-process loader tests: captured log, and cleared tables before and
// after each test.
class RulesetTablesTest : public LogCaptureTest {
protected:
  void SetUp() override
  {
    LogCaptureTest::SetUp();
    ruleset_tables_clear();
  }
  void TearDown() override
  {
    ruleset_tables_clear();
    LogCaptureTest::TearDown();
  }
};
