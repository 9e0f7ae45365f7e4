#include "model/record_io.hpp"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RecordReader, CrLfAndLfEndLinesAlike) {
  record_reader in("f", "BUCK\r\n 1.2E+01  rest\nname\r\n\r\nTRUE\nFALSE\r\nx\n");
  EXPECT_EQ(in.text_line(20), "BUCK");
  EXPECT_DOUBLE_EQ(in.real(), 12);
  EXPECT_EQ(in.text_line(20), "name");
  EXPECT_TRUE(in.next_line_empty());
  in.skip_line();
  EXPECT_TRUE(in.boolean());
  EXPECT_FALSE(in.boolean());
  EXPECT_EQ(in.character(), 'x');
  EXPECT_TRUE(in.at_end());
}

TEST(RecordReader, PastTheEndIsAFileError) {
  record_reader in("f", "5\n");
  EXPECT_DOUBLE_EQ(in.real(), 5);
  EXPECT_THROW(in.real(), design_file_error);
  EXPECT_THROW(in.integer(), design_file_error);
  EXPECT_THROW(in.text_line(20), design_file_error);
  EXPECT_THROW(in.boolean(), design_file_error);
  EXPECT_THROW(in.next_line_empty(), design_file_error);
  try {
    in.real();
    FAIL();
  } catch (const design_file_error& e) {
    EXPECT_EQ(e.report(),
              "f:2: the file ends here, before the design is complete (is it cut short?)");
  }
  // A last line without its line end is a file cut short.
  record_reader cut("f", "5");
  try {
    cut.real();
    FAIL();
  } catch (const design_file_error& e) {
    EXPECT_EQ(e.report(), "f:1: the last line has no line end (the file is cut short)");
  }
}

TEST(RecordReader, RealsSkipBlankLinesAndTextsAreCut) {
  record_reader in("f", "\n\n   -4.7E-05\n123456789012345678901234\n2\n");
  EXPECT_DOUBLE_EQ(in.real(), -4.7e-5);
  EXPECT_EQ(in.text_line(20), "12345678901234567890");
  EXPECT_EQ(in.integer(), 2);
}

TEST(RecordReader, ANumberLineWithoutANumberIsAFileError) {
  record_reader in("design.dsn", "BUCK\n12.5\nabc def\n");
  in.skip_line();
  in.real();
  try {
    in.real();
    FAIL();
  } catch (const design_file_error& e) {
    EXPECT_EQ(e.file(), "design.dsn");
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(e.what_is_wrong(), "invalid numeric format: \"abc def\"");
    EXPECT_EQ(e.report(), "design.dsn:3: invalid numeric format: \"abc def\"");
  }
  record_reader integers("o.dsn", "FLYBACK\n2x\n");
  integers.skip_line();
  EXPECT_THROW(integers.integer(), design_file_error);
}

TEST(ParseFileReal, Grammar) {
  double v = 0;
  EXPECT_TRUE(parse_file_real("-1.5000000000E+00", v));
  EXPECT_DOUBLE_EQ(v, -1.5);
  EXPECT_TRUE(parse_file_real("1e-300", v));
  EXPECT_TRUE(parse_file_real(".5", v));
  EXPECT_TRUE(parse_file_real("+3", v));
  EXPECT_FALSE(parse_file_real("1e999", v));
  EXPECT_FALSE(parse_file_real("", v));
  EXPECT_FALSE(parse_file_real("1.2.3", v));
  EXPECT_FALSE(parse_file_real("1e", v));
  EXPECT_FALSE(parse_file_real("nan", v));
  EXPECT_FALSE(parse_file_real("0x10", v));
}

}  // namespace
}  // namespace qx
