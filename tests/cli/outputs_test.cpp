// What is made of a design besides its JSON: the bill of materials read back by an RFC 4180
// reader, the PDF report's three pages with the schematic as vector paths, the Bode plot's
// picture of the report's loop gain.

#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "cli/bom.hpp"
#include "cli/cli_support.hpp"
#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"
#include "platform/framebuffer.hpp"
#include "platform/png_image.hpp"
#include "plot_support.hpp"
#include "plots/bode_plot.hpp"
#include "plots/efficiency_plot.hpp"
#include "support/dialogue.hpp"
#include "support/picture_files.hpp"

namespace qx::test {
namespace {

using json = nlohmann::ordered_json;

// CSV as RFC 4180 has it: fields separated by commas, records ended by CR LF, a field in
// double quotes holding commas, line ends and doubled quotes. Anything else fails the test.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string field;
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) {
          ADD_FAILURE() << "a quoted field does not end";
          return records;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += text[i];
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r') {
        if (text[i] == '"' || text[i] == '\n') {
          ADD_FAILURE() << "a quote or line feed in an unquoted field at " << i;
          return records;
        }
        field += text[i++];
      }
    }
    record.push_back(field);
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) {
      ADD_FAILURE() << "a record does not end with CR LF at " << i;
      return records;
    }
    i += 2;
    records.push_back(std::move(record));
    record.clear();
  }
  return records;
}

std::vector<std::string> header_fields() {
  std::vector<std::string> fields;
  std::string header(cli::bom_header);
  std::stringstream in(header);
  for (std::string field; std::getline(in, field, ',');)
    fields.push_back(field);
  return fields;
}

TEST(Bom, FieldsWithCommasQuotesAndLineEndsReadBackWhole) {
  design_report report;
  reported_part bank;
  bank.name = "Cout";
  bank.designator = "Cout";
  bank.description = "Output capacitor value, \"low ESR\"";
  bank.value = 440e-6;
  bank.unit = "F";
  bank.ratings = {{"Vmax", 10, "V"}, {"ESR", 0.065, "Ohm"}};
  bank.sources = {{"Panasonic", "2x EEU-FR1A221"}, {"Maker, Second", "2x ALT-221"}};
  reported_part stand_in;
  stand_in.name = "L";
  stand_in.designator = "L1";
  stand_in.description = "Output inductor value\nsecond line";
  stand_in.value = 330e-6;
  stand_in.unit = "H";
  stand_in.origin = part_origin::stand_in;
  report.parts = {bank, stand_in};
  // What to buy the stand-in to, as the review gives it.
  report.review.specifications = {{"L", "330 \u00B5H, saturating above 1.2 A, rated for 1 A rms"}};

  const auto records = read_csv(cli::bom_csv(report));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], header_fields());
  EXPECT_EQ(records[1],
            (std::vector<std::string>{"Cout", "2", "440.00 uF",
                                      "Output capacitor value, \"low ESR\" (2 in parallel)",
                                      "Vmax 10.00 V; ESR 65.00 mOhm", "Panasonic", "EEU-FR1A221",
                                      "Maker, Second ALT-221", "catalogue part"}));
  EXPECT_EQ(records[2], (std::vector<std::string>{
                            "L1", "1", "330.00 uH", "Output inductor value\nsecond line",
                            "330 \u00B5H, saturating above 1.2 A, rated for 1 A rms", "", "", "",
                            "stand-in: no catalogue part fits; buy one to the ratings listed"}));
  EXPECT_EQ(cli::csv_field("plain"), "plain");
  EXPECT_EQ(cli::csv_field("a\"b"), "\"a\"\"b\"");
}

// The bill of materials of a design, against the parts of its JSON.
void expect_bom_of_design(const std::string& converter, const std::vector<std::string>& sets) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = {"design", converter, "--bom", (dir / "parts.csv").string()};
  for (const std::string& s : sets) {
    args.push_back("--set");
    args.push_back(s);
  }
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json document = json::parse(run.stdout_text);
  const json& parts = document["parts"];
  const auto records = read_csv(read_file(dir / "parts.csv"));
  ASSERT_EQ(records.size(), parts.size() + 1);
  EXPECT_EQ(records[0], header_fields());
  const json& review = document["review"];
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const json& p = parts[i];
    const std::vector<std::string>& r = records[i + 1];
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0], p["designator"]);
    EXPECT_EQ(r[3].substr(0, p["description"].get<std::string>().size()), p["description"]);
    const json& sources = p["sources"];
    // A part no record fully specifies is bought (or wound) to the review's specification.
    std::string specification;
    for (const json& spec : review["specifications"])
      if (spec["part"] == p["name"]) specification = spec["text"];
    if (!specification.empty()) {
      EXPECT_TRUE(r[4].ends_with(specification)) << r[0] << ": " << r[4];
    }
    if (p["stand_in"].get<bool>()) {
      EXPECT_TRUE(r[8].starts_with("stand-in")) << r[0];
      EXPECT_FALSE(specification.empty()) << r[0];
      EXPECT_EQ(r[5] + r[6] + r[7], "") << r[0];
      continue;
    }
    if (p["unit"] == "F" && sources.empty()) {
      // A capacitor of the general catalogue: its maker and part number from the catalogue,
      // which the part list leaves out.
      EXPECT_TRUE(r[8].starts_with("general catalogue part")) << r[0];
      EXPECT_FALSE(r[5].empty()) << r[0];
      EXPECT_FALSE(r[6].empty()) << r[0];
      continue;
    }
    if (p["name"] == "T1") {
      EXPECT_TRUE(r[8].starts_with("designed here")) << r[8];
      EXPECT_NE(r[4].find("wound to a primary of"), std::string::npos) << r[4];
      continue;
    }
    if (p["unit"] == "Ohm" && !specification.empty()) {
      // The snubber's resistor: its record gives the resistance, tolerance, maker and part
      // number, never the power it must be rated for, which the specification gives.
      EXPECT_NE(specification.find(" it dissipates at worst"), std::string::npos) << r[0];
      EXPECT_EQ(r[8],
                "catalogue resistance and tolerance; the catalogue gives no power rating: buy one "
                "rated for the power listed")
          << r[0];
    } else {
      EXPECT_EQ(r[8], "catalogue part") << r[0];
    }
    if (sources.empty()) {
      EXPECT_EQ(r[5] + r[6] + r[7], "") << r[0];
      continue;
    }
    EXPECT_EQ(r[5], sources[0]["maker"]) << r[0];
    std::string number = sources[0]["part_number"];
    if (number.starts_with("2x ") || number.starts_with("3x ")) {
      EXPECT_EQ(r[1], number.substr(0, 1));
      number = number.substr(3);
    }
    EXPECT_EQ(r[6], number) << r[0];
    // One second source per further source, separated by "; ".
    const auto seconds = static_cast<std::size_t>(std::count(r[7].begin(), r[7].end(), ';'));
    EXPECT_EQ(r[7].empty() ? 0 : seconds + 1, sources.size() - 1) << r[0] << ": " << r[7];
  }
}

TEST(Bom, TheDesignsPartsReadBackFromTheFile) {
  // A stand-in output capacitor among catalogue parts with several sources.
  expect_bom_of_design("buck", {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10", "Vout=5.5",
                                "Ilmax=.8", "Diode=F"});
  // The snubber's 1N4148 has no maker; three outputs.
  expect_bom_of_design(
      "flyback", {"Vinmin=12", "Vinmax=24", "Tamax=40", "Tamin=0", "Vout1=5", "Ilmax1=1",
                  "Ilmin1=.1", "Vout2=12", "Ilmax2=.2", "Ilmin2=.02", "Vout3=-12", "Ilmax3=.2",
                  "Ilmin3=.02", "transformer=continuous"});
}

// A design saved and reported again lists its parts as the design did, the snubber's 1N4148
// (no maker preferred, which the design file keeps as "none") with no maker either.
TEST(Bom, ASavedDesignReportedAgainListsThePartsAlike) {
  const std::vector<std::vector<std::string>> designs = {
      {"flyback",
       "--set",
       "outputs=2",
       "--set",
       "Vinmin=10.8",
       "--set",
       "Vinmax=13.2",
       "--set",
       "Tamax=40",
       "--set",
       "Tamin=0",
       "--set",
       "Vout1=5",
       "--set",
       "Ilmax1=1",
       "--set",
       "Ilmin1=.1",
       "--set",
       "Vout2=-12",
       "--set",
       "Ilmax2=.2",
       "--set",
       "Ilmin2=.02",
       "--set",
       "Diode1=S",
       "--set",
       "Diode2=S",
       "--set",
       "transformer=continuous"},
      {"buckboost", "--set", "Vinmin=10", "--set", "Vinmax=14", "--set", "Tamax=40", "--set",
       "Tamin=0", "--set", "Vout=-5", "--set", "Ilmax=.5", "--set", "Diode=S"},
  };
  for (const auto& sets : designs) {
    SCOPED_TRACE(sets[0]);
    TempDir dir;
    copy_data_files(dir.path());
    std::vector<std::string> args = {"design"};
    args.insert(args.end(), sets.begin(), sets.end());
    for (const std::string& a : {std::string("--save"), (dir / "d.dsn").string(),
                                 std::string("--bom"), (dir / "designed.csv").string()})
      args.push_back(a);
    ASSERT_EQ(run_in(dir.path(), args).exit_code, 0);
    command_run reported = run_in(
        dir.path(), {"report", (dir / "d.dsn").string(), "--bom", (dir / "reported.csv").string()});
    ASSERT_EQ(reported.exit_code, 0) << reported.stderr_text;
    const std::string designed = read_file(dir / "designed.csv");
    EXPECT_EQ(read_file(dir / "reported.csv"), designed);
    if (sets[0] == "flyback") {
      EXPECT_NE(
          designed.find("\r\nDs,1,100.00 V,Reverse breakdown voltage of snubber diode,,,1N4148,"),
          std::string::npos)
          << designed;
    }
  }
}

// Every part of the bill of materials is found on the schematic by its designator, for every
// converter.
TEST(Bom, TheDesignatorsAreTheSchematics) {
  struct design_case {
    converter_kind kind;
    cli::given_values values;
  };
  auto values = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    cli::given_values out;
    for (const auto& [name, value] : list)
      out.emplace_back(name, cli::given_text(value));
    return out;
  };
  const design_case cases[] = {
      {converter_kind::buck, values({{"Vinmin", "12"},
                                     {"Vinmax", "20"},
                                     {"Tamax", "40"},
                                     {"Tamin", "0"},
                                     {"Vout", "6"},
                                     {"Ilmax", "1"},
                                     {"Diode", "S"},
                                     {"inductor", "standard"}})},
      {converter_kind::boost, values({{"Vinmin", "4.5"},
                                      {"Vinmax", "5.5"},
                                      {"Tamax", "40"},
                                      {"Tamin", "0"},
                                      {"Vout", "13"},
                                      {"Ilmax", ".5"},
                                      {"Ilmin", ".05"},
                                      {"Vripple", ".1"},
                                      {"Diode", "S"},
                                      {"inductor", "standard"}})},
      {converter_kind::buckboost, values({{"Vinmin", "10"},
                                          {"Vinmax", "14"},
                                          {"Tamax", "40"},
                                          {"Tamin", "0"},
                                          {"Vout", "-5"},
                                          {"Ilmax", ".5"},
                                          {"Diode", "S"}})},
      {converter_kind::flyback, values({{"outputs", "1"},
                                        {"Vinmin", "18"},
                                        {"Vinmax", "30"},
                                        {"Tamax", "40"},
                                        {"Tamin", "0"},
                                        {"Vout1", "5"},
                                        {"Ilmax1", "1"},
                                        {"Ilmin1", ".1"},
                                        {"transformer", "continuous"}})},
      {converter_kind::flyback, values({{"outputs", "3"},
                                        {"Vinmin", "12"},
                                        {"Vinmax", "24"},
                                        {"Tamax", "40"},
                                        {"Tamin", "0"},
                                        {"Vout1", "5"},
                                        {"Ilmax1", "1"},
                                        {"Ilmin1", ".1"},
                                        {"Vout2", "12"},
                                        {"Ilmax2", ".2"},
                                        {"Ilmin2", ".02"},
                                        {"Vout3", "-12"},
                                        {"Ilmax3", ".2"},
                                        {"Ilmin3", ".02"},
                                        {"transformer", "continuous"}})},
  };
  TempDir dir;
  copy_data_files(dir.path());
  const catalogue_files files(dir.path().string());
  for (const design_case& c : cases) {
    const cli::design_outcome outcome =
        cli::run_request(cli::make_request(c.kind, c.values), files);
    ASSERT_TRUE(outcome.run.designed());
    FramebufferGraphics screen(nullptr, 640, 480);
    schematic_bitmap scratch;
    schematic_canvas canvas(&screen, scratch);
    cli::draw_outcome_schematic(canvas, outcome);
    std::set<std::string> labels;
    for (const picture_text& t : screen.picture().texts)
      labels.insert(t.text);
    const auto records = read_csv(cli::bom_csv(cli::report_of_outcome(outcome)));
    ASSERT_GT(records.size(), 4u);
    for (std::size_t i = 1; i < records.size(); ++i)
      EXPECT_TRUE(labels.contains(records[i][0]))
          << identity_of(c.kind).name << ": " << records[i][0] << " is not on the schematic";
  }
}

class PdfReport : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext"})
      if (!have_program(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
    copy_data_files(dir.path());
  }
  static std::string run(const std::string& command) {
    bool ok = false;
    std::string out = command_output(command + " 2>/dev/null", ok);
    EXPECT_TRUE(ok) << command;
    return out;
  }
  std::string page_text(const std::filesystem::path& pdf, int page) {
    const std::string n = std::to_string(page);
    std::string text =
        run("pdftotext -f " + n + " -l " + n + " -layout " + shell_quoted(pdf.string()) + " -");
    std::string squeezed;
    for (char c : text)
      if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
    return squeezed;
  }
  command_run design(const std::vector<std::string>& outputs) {
    std::vector<std::string> args = {"design", "buck"};
    for (const char* s : {"Vinmin=12", "Vinmax=15", "Tamax=30", "Tamin=-10", "Vout=5.5", "Ilmax=.8",
                          "Diode=F", "package=T"}) {
      args.push_back("--set");
      args.push_back(s);
    }
    args.insert(args.end(), outputs.begin(), outputs.end());
    return run_in(dir.path(), args);
  }
  TempDir dir;
};

// The contents of every compressed stream of a PDF file.
std::vector<std::string> inflated_streams(const std::string& pdf) {
  std::vector<std::string> streams;
  std::size_t at = 0;
  while ((at = pdf.find("stream", at)) != std::string::npos) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
      at += 6;
      continue;
    }
    std::size_t begin = at + 6;
    if (pdf.compare(begin, 2, "\r\n") == 0) {
      begin += 2;
    } else if (pdf.compare(begin, 1, "\n") == 0) {
      begin += 1;
    } else {
      at = begin;
      continue;
    }
    const std::size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + begin));
    z.avail_in = static_cast<uInt>(end - begin);
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      status = inflate(&z, Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) streams.push_back(out);
    at = end + 9;
  }
  return streams;
}

int count_operator(const std::string& content, const std::string& op) {
  std::istringstream words(content);
  int n = 0;
  for (std::string word; words >> word;)
    n += word == op;
  return n;
}

TEST_F(PdfReport, TheSchematicAsPathsThePartListTheReviewTheBodePlotAndTheEfficiency) {
  const auto pdf = dir / "report.pdf";
  command_run made = design({"--pdf", pdf.string()});
  ASSERT_EQ(made.exit_code, 0) << made.stderr_text;
  const std::string info = run("pdfinfo " + shell_quoted(pdf.string()));
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  // The schematic, the part list, the design review's two pages, the Bode plot and the
  // efficiency over load.
  EXPECT_EQ(pages[1], "6");
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

  // The schematic: its texts as text, its drawing as stroked lines and curves, no picture.
  const std::string bytes = read_file(pdf);
  EXPECT_EQ(bytes.find("/Image"), std::string::npos);
  int lines = 0, curves = 0, strokes = 0;
  for (const std::string& stream : inflated_streams(bytes)) {
    lines += count_operator(stream, "l");
    curves += count_operator(stream, "c");
    strokes += count_operator(stream, "S");
  }
  EXPECT_GT(lines, 200);
  EXPECT_GT(curves, 10);
  EXPECT_GT(strokes, 100);
  const std::string first = page_text(pdf, 1);
  for (const char* text : {"Schematic", "QX4401-ADJ", "Page 1"})
    EXPECT_NE(first.find(text), std::string::npos) << text << " in\n" << first;
  EXPECT_EQ(first.find("Press any key"), std::string::npos);

  const std::string second = page_text(pdf, 2);
  for (const char* text :
       {"Part list", "BUCK CONVERTER", "Circuit Parameters", "Vinmin :: 12.00 V", "Diode :: Fast",
        "Component List", "Cout :: 470.00 uF", "Properties:", "Sources:", "Yageo RC0805FR-076K98L",
        "U1 ::", "QVX QX4401T-ADJ", "Loop", "Cross-over :: 6.76 KHz", "Thermal check",
        "Package :: T (TO-220)", "Findings", "Page 2"})
    EXPECT_NE(second.find(text), std::string::npos) << text << " in\n" << second;
  // Every finding the review pages after it set out, the loop's caution among them: not "None".
  EXPECT_NE(second.find("caution low_phase_margin: The phase margin"), std::string::npos) << second;
  EXPECT_EQ(second.find("None"), std::string::npos) << second;

  // The design review as its screen shows it: findings, operating point, stress and losses.
  const std::string third = page_text(pdf, 3);
  for (const char* text :
       {"DESIGN REVIEW: BUCK CONVERTER", "FINDINGS", "Cout voltage 5.55 V rated 35 V",
        "OPERATING POINT", "STRESS AGAINST RATINGS", "LOSS ESTIMATE", "Efficiency", "Page 3"})
    EXPECT_NE(third.find(text), std::string::npos) << text << " in\n" << third;

  const std::string fifth = page_text(pdf, 5);
  for (const char* text :
       {"Loop gain", "BUCK CONVERTER loop gain", "fc 6.76 kHz", "PM 34.4", "Page 5"})
    EXPECT_NE(fifth.find(text), std::string::npos) << text << " in\n" << fifth;
  // The efficiency over load at both inputs, as vector paths with their texts.
  const std::string sixth = page_text(pdf, 6);
  for (const char* text : {"Efficiency over load", "BUCK CONVERTER efficiency over load",
                           "Output power, W", "Vin 12 V", "Vin 15 V", "estimate", "Page 6"})
    EXPECT_NE(sixth.find(text), std::string::npos) << text << " in\n" << sixth;
}

TEST_F(PdfReport, APartNoCatalogueGivesIsListedWithWhatToBuy) {
  // No capacitor of the catalogue fits the output's ESR window: Cout is a stand-in.
  write_file(dir / "esrcap.cmp", "# nothing fits\r\n");
  const auto pdf = dir / "stand-in.pdf";
  command_run made = design({"--pdf", pdf.string()});
  ASSERT_EQ(made.exit_code, 0) << made.stderr_text;
  const std::string second = page_text(pdf, 2);
  const std::size_t cout = second.find("Cout :: 330.00 uF");
  ASSERT_NE(cout, std::string::npos) << second;
  const std::size_t specify = second.find("Specify: at least 330 µF, ESR from");
  EXPECT_NE(specify, std::string::npos) << second;
  EXPECT_GT(specify, cout);
  EXPECT_EQ(second.find("Specify:", specify + 1), std::string::npos) << second;
}

// A negative output keeps its sign on the review's page and in the JSON: the flyback's reversed
// winding at −12 V (the turns ratio gives −12.13 V) and the buck-boost's −5 V.
TEST_F(PdfReport, ANegativeOutputKeepsItsSignOnTheReviewPageAndInTheJson) {
  struct signed_case {
    std::vector<std::string> args;
    std::size_t output;     // the negative one, from 0
    double voltage;         // as the review works it out
    const char* page_line;  // the review page's row of it, spaces squeezed
  };
  const signed_case cases[] = {
      {{"design", "flyback",     "--set", "outputs=2", "--set", "Vinmin=10.8",
        "--set",  "Vinmax=13.2", "--set", "Tamax=40",  "--set", "Tamin=0",
        "--set",  "Vout1=5",     "--set", "Ilmax1=1",  "--set", "Ilmin1=.1",
        "--set",  "Vout2=-12",   "--set", "Ilmax2=.2", "--set", "Ilmin2=.02",
        "--set",  "Diode1=S",    "--set", "Diode2=S",  "--set", "transformer=continuous"},
       1,
       -12.13,
       "Output 2 voltage -12.1 V -12.1 V -12.1 V -12.1 V"},
      {{"design", "buckboost", "--set", "Vinmin=10", "--set", "Vinmax=14", "--set", "Tamax=40",
        "--set", "Tamin=0", "--set", "Vout=-5", "--set", "Ilmax=.5", "--set", "Diode=S"},
       0,
       -5,
       "Output voltage -5 V -5 V -5 V -5 V"},
  };
  for (const signed_case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto pdf = dir / (c.args[1] + ".pdf");
    std::vector<std::string> args = c.args;
    args.push_back("--pdf");
    args.push_back(pdf.string());
    command_run made = run_in(dir.path(), args);
    ASSERT_EQ(made.exit_code, 0) << made.stderr_text;
    const json op = json::parse(made.stdout_text).at("review").at("operating_point");
    for (const json& corner : op.at("corners"))
      EXPECT_NEAR(corner.at("outputs")[c.output].at("voltage").get<double>(), c.voltage, 0.01);
    if (c.output == 0) {
      EXPECT_NEAR(op.at("regulated_voltage").get<double>(), c.voltage, 0.01);
    }
    // The review follows the part list, which a flyback's longer list takes onto page 3.
    const std::string review = page_text(pdf, 3) + page_text(pdf, 4);
    const std::size_t heading = review.find("DESIGN REVIEW");
    ASSERT_NE(heading, std::string::npos) << review;
    EXPECT_NE(review.find(c.page_line, heading), std::string::npos) << review;
  }
}

TEST_F(PdfReport, LetterPaper) {
  const auto pdf = dir / "letter.pdf";
  ASSERT_EQ(design({"--pdf", pdf.string(), "--paper", "letter"}).exit_code, 0);
  EXPECT_NE(run("pdfinfo " + shell_quoted(pdf.string())).find("612 x 792 pts (letter)"),
            std::string::npos);
}

TEST(BodePicture, ThePlotOfTheReportsLoopGain) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = {"design", "boost", "--bode-png", (dir / "bode%d.png").string()};
  for (const char* s :
       {"Vinmin=5", "Vinmax=9", "Tamax=40", "Tamin=0", "Vout=12", "Ilmax=.5", "Ilmin=.05"}) {
    args.push_back("--set");
    args.push_back(s);
  }
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  std::string error;
  std::optional<ink_picture> picture =
      read_png((dir / "bode1.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(picture) << error;
  // The plot of the JSON's own loop gain, crossover and margin, drawn as the screen draws it.
  const json loop = json::parse(run.stdout_text)["loop"];
  bode_data data;
  data.title = "BOOST CONVERTER loop gain";
  for (const auto& p : loop["gain"])
    data.points.push_back({p["frequency_hz"], p["magnitude_db"], p["phase_deg"]});
  data.crossover_hz = loop["crossover_hz"].get<double>();
  data.phase_margin_deg = loop["phase_margin_deg"].get<double>();
  FramebufferGraphics screen(nullptr, 640, 480);
  draw_bode_plot(screen, data);
  expect_screen_picture_without_key_prompt(*picture, screen.framebuffer(), "bode1.png");
}

// The efficiency over load: the picture of the JSON's own curves, at the lowest and the highest
// input, the estimate and the power stage alone, as the review's E draws them.
TEST(EfficiencyPicture, ThePlotOfTheReportsCurves) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = {"design", "boost", "--efficiency-png",
                                   (dir / "eff%d.png").string()};
  for (const char* s :
       {"Vinmin=5", "Vinmax=9", "Tamax=40", "Tamin=0", "Vout=12", "Ilmax=.5", "Ilmin=.05"}) {
    args.push_back("--set");
    args.push_back(s);
  }
  command_run run = run_in(dir.path(), args);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  std::string error;
  std::optional<ink_picture> picture =
      read_png((dir / "eff1.png").string(), ink_colour::white_on_black, error);
  ASSERT_TRUE(picture) << error;
  const json curves = json::parse(run.stdout_text)["review"]["losses"]["curves"];
  ASSERT_EQ(curves.size(), 2u);
  efficiency_data data;
  data.title = "BOOST CONVERTER efficiency over load";
  for (bool alone : {false, true})
    for (const auto& c : curves) {
      efficiency_series series;
      series.label = c["vin"].get<double>() == 5 ? "Vin 5 V" : "Vin 9 V";
      series.power_stage_alone = alone;
      for (const auto& p : c["points"])
        series.points.push_back(
            {p["output_power"], p[alone ? "power_stage_efficiency" : "efficiency"]});
      data.curves.push_back(series);
    }
  // From a tenth of full load (Ilmin, 0.05 A) to full load, 12 V × I.
  EXPECT_NEAR(data.curves[0].points.front().output_power_w, 0.6, 1e-9);
  EXPECT_NEAR(data.curves[0].points.back().output_power_w, 6, 1e-9);
  FramebufferGraphics screen(nullptr, 640, 480);
  draw_efficiency_plot(screen, data);
  expect_screen_picture_without_key_prompt(*picture, screen.framebuffer(), "eff1.png");
}

TEST(ReportCommand, TheOutputsOfASavedDesign) {
  TempDir dir;
  copy_data_files(dir.path());
  std::vector<std::string> args = {"design", "buckboost", "--save", (dir / "d.dsn").string()};
  for (const char* s : {"Vinmin=10", "Vinmax=14", "Tamax=40", "Tamin=0", "Vout=-12", "Ilmax=.3"}) {
    args.push_back("--set");
    args.push_back(s);
  }
  ASSERT_EQ(run_in(dir.path(), args).exit_code, 0);
  command_run report =
      run_in(dir.path(), {"report", (dir / "d.dsn").string(), "--bom", (dir / "d.csv").string(),
                          "--schematic-png", (dir / "d.png").string()});
  ASSERT_EQ(report.exit_code, 0) << report.stderr_text;
  EXPECT_EQ(read_csv(read_file(dir / "d.csv")).size(),
            json::parse(report.stdout_text)["parts"].size() + 1);
  EXPECT_EQ(read_file(dir / "d.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace qx::test
