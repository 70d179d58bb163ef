/*
 * Checks file access that reads through zlib and writes either plain text or gzip. write_text
 * makes a file at a given level, lines_of reads one back line by line, and the gzip program serves
 * as an outside judge in both directions. Errors are told by return values and fz_ferror, and
 * captured has to stay empty where a test checks it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioz.h"
#include "test_fatal_capture.h"
#include "test_process.h"

namespace {

class FzTest : public FatalCaptureTest {
protected:
  void SetUp() override
  {
    FatalCaptureTest::SetUp();
    // Lets verbose lines through too, so an empty captured rules them out as well.
    log_set_threshold(LOG_VERBOSE);
    dir = temp_dir_make();
  }
  std::string dir;
};

std::vector<std::string> lines_of(const std::string &path)
{
  std::vector<std::string> lines;
  fz_file *fp = fz_fopen(path.c_str(), "r", FZ_METHOD_PLAIN, 0);
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) {
    return lines;
  }
  EXPECT_EQ(fp->method, FZ_METHOD_ZLIB);  // reading always goes through zlib
  // Each line read through this function fits in 64 bytes, so one call gives one line.
  char buffer[64];
  while (fz_fgets(buffer, sizeof(buffer), fp)) {
    lines.push_back(buffer);
  }
  // Null ends the loop at the end of the file and on an error alike; this check tells them apart.
  EXPECT_EQ(fz_ferror(fp), 0);
  EXPECT_EQ(fz_fclose(fp), 0);
  return lines;
}

void write_text(const std::string &path, int level, const std::string &text)
{
  fz_file *fp = fz_fopen(path.c_str(), "w", FZ_METHOD_ZLIB, level);
  ASSERT_NE(fp, nullptr);
  // The result counts characters of the text, not the bytes left after packing.
  EXPECT_EQ(fz_fprintf(fp, "%s", text.c_str()), static_cast<int>(text.size()));
  EXPECT_EQ(fz_ferror(fp), 0);
  EXPECT_EQ(fz_fclose(fp), 0);
}

TEST_F(FzTest, PlainAndCompressedCopiesReadTheSame)
{
  const std::string text = "[a]\nx=1\n\ny=\"two\"\nlast without break";
  file_write_all(dir + "/plain", text);
  process_result r = process_run(
      {"/bin/sh", "-c", "gzip -c '" + dir + "/plain' > '" + dir + "/plain.gz'"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  write_text(dir + "/own.gz", 6, text);

  const std::vector<std::string> expected = {"[a]\n", "x=1\n", "\n", "y=\"two\"\n",
                                             "last without break"};
  EXPECT_EQ(lines_of(dir + "/plain"), expected);
  EXPECT_EQ(lines_of(dir + "/plain.gz"), expected);
  EXPECT_EQ(lines_of(dir + "/own.gz"), expected);
  r = process_run({"/bin/sh", "-c", "gzip -dc '" + dir + "/own.gz'"});
  EXPECT_EQ(r.out, text);
}

TEST_F(FzTest, LevelZeroWritesPlainAndOtherLevelsGzip)
{
  write_text(dir + "/zero", 0, "plain\n");
  EXPECT_EQ(file_read_all(dir + "/zero"), "plain\n");

  // Byte 8 of a gzip header says how hard zlib worked: 2 at level 9, 4 at
  // level 1, so it shows the level reached gzopen's mode.
  write_text(dir + "/nine", 9, "packed\n");
  write_text(dir + "/one", 1, "packed\n");
  std::string nine = file_read_all(dir + "/nine");
  std::string one = file_read_all(dir + "/one");
  ASSERT_GT(nine.size(), 10u);
  // A gzip file starts with 1f 8b; without the cast a signed char would make 8b negative and the
  // comparison fail.
  EXPECT_EQ(static_cast<unsigned char>(nine[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(nine[1]), 0x8b);
  EXPECT_EQ(nine[8], 2);
  EXPECT_EQ(one[8], 4);
}

TEST_F(FzTest, LongFormattedWritesAreWhole)
{
  // One call writes all 5000 characters, so text cut at a smaller buffer would show.
  const std::string text(5000, 'q');
  write_text(dir + "/long.gz", 6, text);
  write_text(dir + "/long", 0, text);
  process_result r = process_run({"/bin/sh", "-c", "gzip -dc '" + dir + "/long.gz'"});
  EXPECT_EQ(r.out, text);
  EXPECT_EQ(file_read_all(dir + "/long"), text);
  EXPECT_TRUE(captured.empty());
}

TEST_F(FzTest, MissingFileAndDamagedStreams)
{
  EXPECT_EQ(fz_fopen((dir + "/none").c_str(), "r", FZ_METHOD_ZLIB, 0), nullptr);
  EXPECT_EQ(fz_fopen((dir + "/no/such").c_str(), "w", FZ_METHOD_ZLIB, 6), nullptr);
  EXPECT_TRUE(captured.empty());

  std::string packed(4000, 'x');
  write_text(dir + "/cut.gz", 6, packed + "\n");
  std::string bytes = file_read_all(dir + "/cut.gz");
  // A gzip stream ends with eight bytes of checksum and length. Cutting six leaves the packed text
  // whole but the trailer short, so the error comes only once the reader reaches the end.
  file_write_all(dir + "/cut.gz", bytes.substr(0, bytes.size() - 6));
  fz_file *fp = fz_fopen((dir + "/cut.gz").c_str(), "r", FZ_METHOD_ZLIB, 0);
  ASSERT_NE(fp, nullptr);
  char buffer[8192];
  while (fz_fgets(buffer, sizeof(buffer), fp)) {
  }
  EXPECT_LT(fz_ferror(fp), 0);
  EXPECT_EQ(std::string(fz_strerror(fp)), dir + "/cut.gz: unexpected end of file");
  EXPECT_NE(fz_fclose(fp), 0);
}

}  // namespace
