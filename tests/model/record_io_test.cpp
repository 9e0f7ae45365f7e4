#include "model/record_io.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "model/notation.hpp"

namespace qx {
namespace {

TEST(RecordReader, CrLfAndLfEndLinesAlike) {
  record_reader in("f", "BUCK\r\n 1.2E+01  \nname\r\n\r\nTRUE\nFALSE\r\nx\n");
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

// Exponents far beyond a double's, written with any number of digits: too large is refused, too
// small is zero, and nothing overflows while the exponent is read. The largest double as the
// 17-character form writes it (rounded up at its eleventh digit, 1.7976931349E+308) reads back as
// the largest double; anything beyond that is refused.
TEST(ParseFileReal, ExponentsBeyondEveryLimit) {
  constexpr double largest = std::numeric_limits<double>::max();
  struct row {
    const char* text;
    bool read;
    double value;
  };
  const row rows[] = {
      {"3.3E+9223372036854775807", false, 0},
      {"3.3E+99999999999999999999999999999999", false, 0},
      {"3.3E-9223372036854775808", true, 0},
      {"-3.3E-99999999999999999999999999999999", true, 0},
      {"0.0E+99999999999999999999", true, 0},
      {"1.7976931349E+308", true, largest},
      {"-1.7976931349E+308", true, -largest},
      {"17976931349E+298", true, largest},
      {"0.000017976931349E+313", true, largest},
      {"1.7976931348623157E+308", true, largest},
      {"1.79769313490000E+308", true, largest},
      {"1.79769313491E+308", false, 0},
      {"1.7976931350E+308", false, 0},
      {"1.0E+309", false, 0},
  };
  for (const row& r : rows) {
    double v = -1;
    EXPECT_EQ(parse_file_real(r.text, v), r.read) << r.text;
    if (r.read) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
  // What is written is read back: the largest double and its negative.
  for (double x : {largest, -largest}) {
    const std::string written = real_record_text(x);
    EXPECT_EQ(written, x > 0 ? " 1.7976931349E+308" : "-1.7976931349E+308");
    record_reader in("f", written + "\r\n");
    EXPECT_EQ(in.real(), x) << written;
  }
}

// A number line holds one number, blanks around it; anything more on it refuses the file at that
// line. A flag line is TRUE or FALSE exactly.
TEST(RecordReader, ANumberLineHoldsOneNumberAndAFlagLineOneFlag) {
  struct row {
    const char* line;
    const char* refusal;  // null: read
  };
  const row numbers[] = {
      {" 4.7000000000E-05", nullptr},
      {"\t4.7000000000E-05 \t ", nullptr},
      {" 4.7000 00000E-05", "a number line holds one number and nothing else"},
      {" 4.7000\t00000E-05", "a number line holds one number and nothing else"},
      {" 4.7000\r00000E-05", "a number line holds one number and nothing else"},
      {" 4.7E-05 volts", "a number line holds one number and nothing else"},
      {"volts 4.7E-05", "invalid numeric format"},
  };
  for (const row& r : numbers) {
    record_reader in("f.dsn", std::string("BUCK\r\n") + r.line + "\r\n");
    in.skip_line();
    if (r.refusal == nullptr) {
      EXPECT_DOUBLE_EQ(in.real(), 4.7e-5) << r.line;
      continue;
    }
    try {
      in.real();
      ADD_FAILURE() << r.line << " was read";
    } catch (const design_file_error& e) {
      EXPECT_EQ(e.line(), 2) << r.line;
      EXPECT_TRUE(e.what_is_wrong().starts_with(r.refusal)) << r.line << ": " << e.what_is_wrong();
    }
    record_reader integers("f.dsn", std::string("FLYBACK\r\n") + r.line + "\r\n");
    integers.skip_line();
    EXPECT_THROW(integers.integer(), design_file_error) << r.line;
  }
  record_reader outputs("f.dsn", "FLYBACK\r\n 2 \r\n2 3\r\n");
  outputs.skip_line();
  EXPECT_EQ(outputs.integer(), 2);
  EXPECT_THROW(outputs.integer(), design_file_error);
  for (const char* flag : {"TRUX", "true", "TRUE ", " FALSE", "", "T", "1"}) {
    record_reader in("f.dsn", std::string(flag) + "\r\n");
    try {
      in.boolean();
      ADD_FAILURE() << "'" << flag << "' was read";
    } catch (const design_file_error& e) {
      EXPECT_EQ(e.report(),
                "f.dsn:1: a flag line is TRUE or FALSE, not \"" + std::string(flag) + "\"");
    }
  }
}

}  // namespace
}  // namespace qx
