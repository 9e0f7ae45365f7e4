// A catalogue read once and indexed scans exactly as the file does, with its bytes kept and
// without them (a large file, whose chosen lines are read again): every shipped catalogue against
// a range of requirements, and the files whose line ends, end marks and long lines the scanner
// treats specially. A large file changed after it was indexed scans as it then is.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue_fixture.hpp"

namespace qx {
namespace {

using test::CatalogueDirectory;

void expect_same_scan(const catalogue_scan& from_file, const catalogue_scan& from_bytes,
                      const std::string& what) {
  EXPECT_EQ(from_file.chosen, from_bytes.chosen) << what;
  EXPECT_EQ(from_file.readable, from_bytes.readable) << what;
  EXPECT_EQ(from_file.fields, from_bytes.fields) << what;
  ASSERT_EQ(from_file.sources.size(), from_bytes.sources.size()) << what;
  for (std::size_t i = 0; i < from_file.sources.size(); ++i) {
    EXPECT_EQ(from_file.sources[i].maker, from_bytes.sources[i].maker) << what;
    EXPECT_EQ(from_file.sources[i].part_number, from_bytes.sources[i].part_number) << what;
  }
}

// Scans the file and its index (made from its bytes, and from the file with and without its
// bytes kept) with each set of criteria and compares every field; each index twice, as a sweep
// scans it over and over.
void expect_same_scans(const std::string& path,
                       const std::vector<std::vector<catalogue_criterion>>& criteria_sets) {
  std::optional<std::string> bytes = read_catalogue_bytes(path);
  ASSERT_TRUE(bytes) << path;
  const catalogue_index from_bytes(*bytes);
  const std::optional<catalogue_index> kept = catalogue_index::of_file(path);
  const std::optional<catalogue_index> read_again = catalogue_index::of_file(path, 0);
  ASSERT_TRUE(kept && read_again) << path;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < criteria_sets.size(); ++i) {
      const catalogue_scan from_file = scan_catalogue(path, criteria_sets[i]);
      const std::string what = path + ", criteria " + std::to_string(i);
      expect_same_scan(from_file, from_bytes.scan(criteria_sets[i]), what + ", from bytes");
      expect_same_scan(from_file, kept->scan(criteria_sets[i]), what + ", kept");
      expect_same_scan(from_file, read_again->scan(criteria_sets[i]), what + ", read again");
    }
}

TEST(KeptCatalogue, EveryShippedCatalogueScansAsItsFileOverARangeOfLimits) {
  const std::string data = (test::source_dir() / "data").string() + "/";
  // From below every record to beyond every one, so that the first, a middle and no record fit.
  const double scales[] = {1e-12, 1e-6, 1e-4, 1e-2, 0.1, 1, 3, 10, 50, 1e3, 1e5, 1e9};
  auto sets = [&](std::size_t fields, bool upper_last) {
    std::vector<std::vector<catalogue_criterion>> out;
    for (double low : scales) {
      std::vector<catalogue_criterion> set(fields, at_least(0));
      set[0] = at_least(low);
      if (fields > 1) set[1] = at_least(low / 100);
      if (upper_last) set[fields - 1] = between(low / 1e4, low * 10);
      out.push_back(set);
      std::vector<catalogue_criterion> ceiling(fields, at_least(0));
      ceiling[0] = at_most(low);
      out.push_back(ceiling);
    }
    return out;
  };
  expect_same_scans(data + "cap.cmp", sets(4, true));
  expect_same_scans(data + "esrcap.cmp", sets(4, true));
  expect_same_scans(data + "capgen.cmp", sets(1, false));
  expect_same_scans(data + "ind.cmp", sets(2, false));
  expect_same_scans(data + "discind.cmp", sets(2, false));
  expect_same_scans(data + "trans.cmp", sets(5, false));
  expect_same_scans(data + "res.cmp", sets(2, true));
  expect_same_scans(data + "rc.cmp", sets(2, true));
  expect_same_scans(data + "fast.cmp", sets(2, false));
  expect_same_scans(data + "schottky.cmp", sets(2, false));
}

TEST(KeptCatalogue, LineEndsEndMarksAndLongLinesScanAsTheirFiles) {
  CatalogueDirectory dir;
  const std::string huge(200000, 'x');
  const std::string files[] = {
      " 5 1 No\\FIT\n 10 1 Maker\\R-10\n 10 1 Other\\R-10B\n",
      " 5 1 No\\FIT\r\r\n 10 1 Maker\\R-10\r\r\n 10 1 Other\\R-10B\r\r\n",
      " 5 1 No\\FIT\r\n 10 1 Maker\\R-10\n 10 1 Other\\R-10B\r",
      " 5 1 No\\FIT\r\n\x1a 10 1 Behind\\MARK\r\n",
      " 10 1 Maker\\R-10\r\n 10 1 Cut\\R-1\x1a"
      "0B\r\n 10 1 Third\\R-10C\r\n",
      " 10 1 A\\R-A\r\n# between\r\n 10 1 B\\R-B\r\n\r\n 10 1 C\\R-C\r\n",
      " 10 1 Last\\NO-LINE-END",
      " 10",
      "",
      "#" + huge + "\r\n" + " " + huge + " 5\r\n" + " 1 " + huge + "\r\n" + " 3 M\\" + huge +
          "\r\n",
      " 1" + std::string(100000, '0') + " M\\LONG\r\n 4 M\\SHORT\r\n",
      " " + std::string(65534, '0') + "5" + "000 M\\CUT\r\n 6 M\\WHOLE\r\n",
      " " + std::string(70000, '1') + " 1 M\\NO-LINE-END-EITHER",
      // Malformed fields after the ones a scan needs, and records that end at the cut.
      " 10 1 x Third\\FIELD\r\n 10 1 Fine\\R\r\n 10 1\r\n 10\r\n 10 1 Again\\R2\r\n",
      " 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n"
      " 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n"
      " 10 1 A\\R-A\r\n 10 1 A\\R-A\r\n",
      " " + std::string(65534, ' ') + "5\r\n 6 M\\WHOLE\r\n",
  };
  const std::vector<std::vector<catalogue_criterion>> criteria_sets = {
      {at_least(10.0), at_most(1.0)},
      {at_least(2.0)},
      {at_least(0.0), at_least(0.0)},
      {at_least(0.0), at_least(0.0), at_least(0.0)},
      {}};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    dir.write("res.cmp", files[i]);
    expect_same_scans((dir.path() / "res.cmp").string(), criteria_sets);
  }
}

TEST(KeptCatalogue, ReadOnceTheFilesAreNotReadAgainAndAnUnreadableOneIsReportedEveryTime) {
  CatalogueDirectory dir;
  dir.write("capgen.cmp", " 2 First\\C-1\r\n");
  const std::array criteria{at_least(1.0)};
  const catalogue_files kept(dir.path().string(), catalogue_reading::once);
  const catalogue_files every_scan(dir.path().string());
  findings notices;
  EXPECT_EQ(kept.scan(general_capacitor_catalogue, criteria, notices).fields[0], 2.0);
  dir.write("capgen.cmp", " 3 Second\\C-2\r\n");
  EXPECT_EQ(kept.scan(general_capacitor_catalogue, criteria, notices).fields[0], 2.0);
  EXPECT_EQ(every_scan.scan(general_capacitor_catalogue, criteria, notices).fields[0], 3.0);
  EXPECT_TRUE(notices.empty());
  // No such file: the limits stand in, and each scan says so, as the dialogue's scans do.
  const std::array inductor{at_least(1e-5), at_least(1.0)};
  for (int scan = 0; scan < 2; ++scan) {
    catalogue_scan missing = kept.scan(inductor_catalogue, inductor, notices);
    EXPECT_FALSE(missing.chosen);
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(missing.fields[0], 1e-5);
  }
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].text, "Could not open file \"ind.cmp");
  // Nor is a file that appears later read: the set is the one found at the first scan.
  dir.write("ind.cmp", " 1E-3 2 Late\\L-1\r\n");
  EXPECT_FALSE(kept.scan(inductor_catalogue, inductor, notices).chosen);
  // A directory of a catalogue's name cannot be read whole either, nor indexed.
  std::filesystem::create_directory(dir.path() / "fast.cmp");
  EXPECT_FALSE(read_catalogue_bytes((dir.path() / "fast.cmp").string()));
  EXPECT_FALSE(catalogue_index::of_file((dir.path() / "fast.cmp").string()));
  EXPECT_FALSE(catalogue_index::of_file((dir.path() / "fast.cmp").string(), 0));
}

// Many records, so that the runs of identical parts, the comments and the chosen lines fall on
// every side of the places a large file's index keeps (every 64th line).
std::string many_records() {
  std::string text = "# Generated: value, tolerance, maker\\part\r\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string value = std::to_string(i / 3);
    text += " " + value + " " + std::to_string(1 + i % 5) + " M" + std::to_string(i % 3) + "\\R-" +
            value + "\r\n";
    if (i % 17 == 0) text += "# a comment among them\r\n";
    if (i % 101 == 0) text += "\r\n";
  }
  return text;
}

TEST(KeptCatalogue, ManyRecordsScanAsTheirFileOnEveryLineOfAPlace) {
  CatalogueDirectory dir;
  dir.write("res.cmp", many_records());
  std::vector<std::vector<catalogue_criterion>> criteria_sets;
  for (double floor : {0.0, 1.0, 63.0, 64.0, 100.0, 500.0, 999.0, 1000.0})
    for (double tolerance : {1.0, 3.0, 5.0})
      criteria_sets.push_back({at_least(floor), at_most(tolerance)});
  criteria_sets.push_back({at_least(640.0)});
  expect_same_scans((dir.path() / "res.cmp").string(), criteria_sets);
}

TEST(KeptCatalogue, ALargeFileChangedAfterItWasIndexedScansAsItThenIs) {
  CatalogueDirectory dir;
  const std::string path = (dir.path() / "res.cmp").string();
  dir.write("res.cmp", many_records());
  const std::optional<catalogue_index> index = catalogue_index::of_file(path, 0);
  ASSERT_TRUE(index);
  const std::array criteria{at_least(500.0), at_most(5.0)};
  EXPECT_EQ(index->scan(criteria).sources.at(0).part_number, "R-500");
  // Rewritten: the record the index chose now has other numbers, and a new one fits before it.
  std::string changed = many_records();
  changed.replace(changed.find(" 500 "), 5, " 777 ");
  changed.insert(0, " 600 1 New\\R-NEW\r\n");
  dir.write("res.cmp", changed);
  expect_same_scan(scan_catalogue(path, criteria), index->scan(criteria), "changed");
  EXPECT_EQ(index->scan(criteria).sources.at(0).part_number, "R-NEW");
}

TEST(KeptCatalogue, ScansOnManyThreadsAtOnceGiveTheFilesScans) {
  CatalogueDirectory dir;
  const std::string path = (dir.path() / "res.cmp").string();
  dir.write("res.cmp", many_records());
  const std::optional<catalogue_index> kept = catalogue_index::of_file(path);
  const std::optional<catalogue_index> read_again = catalogue_index::of_file(path, 0);
  ASSERT_TRUE(kept && read_again);
  std::vector<catalogue_scan> expected;
  for (int floor = 0; floor < 1000; floor += 7)
    expected.push_back(scan_catalogue(path, std::array{at_least(floor), at_most(4.0)}));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const catalogue_index& index = t % 2 == 0 ? *kept : *read_again;
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < expected.size(); ++i) {
          const catalogue_scan scan =
              index.scan(std::array{at_least(static_cast<double>(7 * i)), at_most(4.0)});
          if (scan.fields != expected[i].fields ||
              scan.sources.size() != expected[i].sources.size() ||
              (!scan.sources.empty() &&
               scan.sources[0].part_number != expected[i].sources[0].part_number))
            ++mismatches;
        }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qx
