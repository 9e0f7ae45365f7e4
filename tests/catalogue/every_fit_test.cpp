// Every part a reader could have chosen: each fitting record with the identical records after it
// as its further sources, in file order, the reader's own choice first; on the shipped
// catalogues and on files made for the edge cases.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue_fixture.hpp"

namespace qx {
namespace {

using test::CatalogueDirectory;

std::vector<std::string> part_numbers(const catalogue_scan& scan) {
  std::vector<std::string> out;
  for (const catalogue_source& s : scan.sources)
    out.push_back(s.part_number);
  return out;
}

TEST(EveryFit, EachFittingRunOfIdenticalRecordsIsOnePartInFileOrder) {
  CatalogueDirectory dir;
  std::string eleven;
  for (int i = 0; i < 11; ++i)
    eleven += " 40 2 M\\E-" + std::to_string(i) + "\r\n";
  dir.write("fast.cmp",
            " 20 1 M\\TOO-LOW\r\n"
            " 30 1 M\\A\r\n# a comment inside the run\r\n 30 1 N\\A-2\r\n 30 1 O\\A-3\r\n"
            " 30 0.1 M\\WEAK\r\n"
            " 35 1 NoPart\\\r\n 35 1 M\\C\r\n" +
                eleven +
                " 50 3 M\\F\r\n"
                " 30 1 M\\A-AGAIN\r\n");
  const std::array criteria{at_least(25.0), at_least(0.5)};
  findings notices;
  for (catalogue_reading reading : {catalogue_reading::every_scan, catalogue_reading::once}) {
    const catalogue_files files(dir.path().string(), reading);
    const std::vector<catalogue_scan> every =
        files.scan_every(fast_diode_catalogue, criteria, notices);
    ASSERT_EQ(every.size(), 5u);
    // A run of three, a comment in it: one part with three sources.
    EXPECT_EQ(part_numbers(every[0]), (std::vector<std::string>{"A", "A-2", "A-3"}));
    EXPECT_EQ(every[0].fields[0], 30);
    // A first record without a part number still starts the part; the reader drops that source.
    EXPECT_EQ(part_numbers(every[1]), (std::vector<std::string>{"", "C"}));
    // Eleven identical records: ten sources kept, the eleventh passed over, not a part of its own.
    EXPECT_EQ(every[2].sources.size(), max_catalogue_sources);
    EXPECT_EQ(every[2].sources.back().part_number, "E-9");
    EXPECT_EQ(part_numbers(every[3]), (std::vector<std::string>{"F"}));
    // The same numbers again further on, not next to the first run: a part of its own.
    EXPECT_EQ(part_numbers(every[4]), (std::vector<std::string>{"A-AGAIN"}));
    // The reader's own choice is the first of them.
    const catalogue_scan first = files.scan(fast_diode_catalogue, criteria, notices);
    EXPECT_EQ(part_numbers(first), part_numbers(every[0]));
  }
  EXPECT_TRUE(notices.empty());
}

TEST(EveryFit, AFileThatCannotBeReadGivesNoPartAndItsNotice) {
  CatalogueDirectory dir;
  const catalogue_files files(dir.path().string());
  findings notices;
  const std::array criteria{at_least(1e-6), at_least(0.1)};
  EXPECT_TRUE(every_inductor(files, notices, 1e-6, 0.1).empty());
  EXPECT_TRUE(files.scan_every(inductor_catalogue, criteria, notices).empty());
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].text, "Could not open file \"ind.cmp");
}

// On the shipped catalogues, over limits from below every record to beyond every one: each part
// fits, the parts come in file order without repeating a run, and the first is the reader's.
TEST(EveryFit, TheShippedReadersFirstPartIsTheirChoice) {
  const catalogue_files files((test::source_dir() / "data").string(), catalogue_reading::once);
  findings notices;
  auto same = [](const part& a, const part& b) {
    ASSERT_EQ(a.value, b.value);
    ASSERT_EQ(a.ratings.size(), b.ratings.size());
    for (std::size_t i = 0; i < a.ratings.size(); ++i) {
      EXPECT_EQ(a.ratings[i].name, b.ratings[i].name);
      EXPECT_EQ(a.ratings[i].value, b.ratings[i].value);
    }
    ASSERT_EQ(a.sources.size(), b.sources.size());
    for (std::size_t i = 0; i < a.sources.size(); ++i)
      EXPECT_EQ(a.sources[i].part_number, b.sources[i].part_number);
    EXPECT_EQ(a.origin, part_origin::catalogue);
  };
  int compared = 0;
  for (double c : {10e-6, 100e-6, 330e-6, 1e-3, 4.7e-3, 22e-3})
    for (double v : {5.0, 12.0, 24.0}) {
      std::vector<part> every = every_esr_capacitor(files, notices, v, c, 0.2, 0.01, 0.5);
      part first = find_esr_capacitor(files, notices, v, c, 0.2, 0.01, 0.5);
      if (every.empty()) {
        EXPECT_EQ(first.origin, part_origin::stand_in);
        continue;
      }
      same(every.front(), first);
      ++compared;
      for (const part& p : every) {
        EXPECT_GE(p.rating_value("Vmax"), v);
        EXPECT_GE(p.value, c);
        EXPECT_GE(p.rating_value("ESR"), 0.01);
        EXPECT_LE(p.rating_value("ESR"), 0.5);
      }
      std::vector<part> ceiling = every_capacitor(files, notices, v, c, 0.2, 0.5);
      if (!ceiling.empty()) same(ceiling.front(), find_capacitor(files, notices, v, c, 0.2, 0.5));
    }
  for (double l : {10e-6, 100e-6, 1e-3, 4.7e-3})
    for (double i : {0.2, 0.6, 1.5}) {
      std::vector<part> every = every_inductor(files, notices, l, i);
      if (!every.empty()) {
        same(every.front(), find_inductor(files, notices, l, i));
        ++compared;
        for (std::size_t k = 1; k < every.size(); ++k)
          EXPECT_LE(every[k - 1].value, every[k].value) << "ind.cmp ascends";
      }
      std::vector<part> below = every_discontinuous_inductor(files, notices, l, i);
      if (!below.empty()) {
        same(below.front(), find_discontinuous_inductor(files, notices, l, i));
        for (const part& p : below)
          EXPECT_LE(p.value, l);
      }
    }
  EXPECT_GT(compared, 20);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace qx
