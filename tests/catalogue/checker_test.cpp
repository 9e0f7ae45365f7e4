#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "catalogue/catalogue.hpp"
#include "catalogue_fixture.hpp"

namespace qx {
namespace {

using test::CatalogueDirectory;

void write_good_catalogues(CatalogueDirectory& dir) {
  dir.write("cap.cmp", "# Vmax C Iripple ESR\r\n 25 470E-6 1.2 0.05 M\\C-1\r\n");
  dir.write("esrcap.cmp", "# Vmax C Iripple ESR\r\n 25 470E-6 1.2 0.05 M\\C-1\r\n");
  dir.write("capgen.cmp", "# C\r\n 1E-6 M\\C-2\r\n");
  dir.write("ind.cmp", "# L Imax\r\n 1E-4 1 M\\L-1\n");
  dir.write("discind.cmp", "# L Imax\r\n\t1E-5 1 M\\L-2\r\n");
  dir.write("trans.cmp", "# Vin Vout Iout Lp N\r\n 5 12 0.1 5E-5 2 M\\T-1\r\n");
  dir.write("res.cmp", "# R Tol\r\n 1000 1 M\\R-1\r\n");
  dir.write("rc.cmp", "# R Tol\r\n 1000 5 M\\R-2\r\n");
  dir.write("fast.cmp", "# V I\r\n 100 1 M\\D-1\r\n");
  dir.write("schottky.cmp", "# V I\r\n 40 1 M\\D-2\r\n\x1a garbage after the end\r\n");
}

TEST(CheckCatalogues, WellFormedCataloguesGiveNoReport) {
  CatalogueDirectory dir;
  write_good_catalogues(dir);
  std::ostringstream out;
  EXPECT_EQ(check_catalogues(out), 0);
  EXPECT_EQ(out.str(), "");
}

TEST(CheckCatalogues, ListsEveryMalformedLineWithItsFileAndLineNumber) {
  CatalogueDirectory dir;
  write_good_catalogues(dir);
  std::remove((dir.path() / "rc.cmp").c_str());
  dir.write("esrcap.cmp",
            "# Vmax C Iripple ESR\r\n"
            " 25 470E-6 1.2 0.05 M\\C-1\r\n"
            "\r\n"
            " 25 470u 1.2 0.05 M\\C-2\r\n"
            " 25 470E-6 1.2\r\n"
            "47E-6 25 1.2 0.05 M\\C-3\r\n"
            " 25 470E-6 1E999 0.05 M\\C-4\r\n"
            "# 25 ignored\r\n"
            "\t25 470E-6 1.2 0.05\r\n");
  dir.write("trans.cmp", " 5 12 0.1 5E-5\n");
  dir.write("capgen.cmp", " " + std::string(70000, '1') + " M\\LONG\r\n");
  std::ostringstream out;
  EXPECT_EQ(check_catalogues(out), 1);
  EXPECT_EQ(out.str(),
            "esrcap.cmp:3: empty line\n"
            "esrcap.cmp:4: field 2 is not a number: \"470u\"\n"
            "esrcap.cmp:5: only 3 of 4 numbers on the line\n"
            "esrcap.cmp:6: record line starts with '4', which is dropped before the first number "
            "is read; start it with a blank or a tab\n"
            "esrcap.cmp:7: field 3 is out of range: \"1E999\"\n"
            "capgen.cmp:1: line longer than 65536 characters\n"
            "trans.cmp:1: only 4 of 5 numbers on the line\n"
            "rc.cmp: could not open file\n");
}

}  // namespace
}  // namespace qx
