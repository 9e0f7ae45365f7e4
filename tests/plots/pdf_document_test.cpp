#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "platform/framebuffer.hpp"
#include "platform/vector_graphics.hpp"
#include "plot_support.hpp"
#include "plots/bode_plot.hpp"
#include "schematic/canvas.hpp"
#include "schematic/layouts.hpp"
#include "support/test_files.hpp"

namespace qx {
namespace {

// A step-down design with the adjustable regulator: the whole buck layout with its divider.
void buck_adjustable(schematic_canvas& c) {
  buck_schematic(c, 18, 36, 47e-6, 10e3, 2.94e3, 330e-6, 220e-6, true, 5.435, 0.75, "ADJ", true);
}

// A flyback with three outputs and a snubber: every arc and winding of the layouts.
void flyback_three_outputs(schematic_canvas& c) {
  flyback_schematic(c, 36, 72, 47e-6, 1e-6, 1e3, 100e-9, 3.01e3, 1e3, 470, 2.2e-9, 200e-6, 3,
                    {1000e-6, 470e-6, 220e-6}, {false, true, false}, {5, 12, -12}, {2, 0.5, 0.25},
                    {2.5, 6, 6}, "ADJ", false);
}

bode_data loop() {
  // K / (s (1 + s/p)) with the pole at 1 kHz and K = sqrt(2) p: crossover 1 kHz, margin 45.
  bode_data data;
  data.title = "Loop gain";
  const double pole = 2 * 3.141592653589793 * 1000;
  for (int i = 0; i <= 100; ++i) {
    const double hz = 10 * std::pow(10.0, 3.7 * i / 100);
    const double w = 2 * 3.141592653589793 * hz;
    const double gain = std::sqrt(2.0) * pole / (w * std::sqrt(1 + (w / pole) * (w / pole)));
    data.points.push_back(
        {hz, 20 * std::log10(gain), -90 - std::atan(w / pole) * 180 / 3.141592653589793});
  }
  data.crossover_hz = 1000;
  data.phase_margin_deg = 45;
  return data;
}

std::vector<document_line> part_list() {
  return {{line_style::heading, "Part list"},
          {line_style::body, "C1   Cin    47.00 u  F   63 V  aluminium electrolytic"},
          {line_style::body, "L1   L     330.00 u  H   1.2 A"},
          {line_style::body,
           "Cout 10 \xE6"
           "F in the screen's own character set"},
          {line_style::heading, "Findings"},
          {line_style::body, "caution duty_near_max: duty cycle 0.87 at 18 V"},
          {line_style::body, "Resistance 2.2 k\xCE\xA9 given in UTF-8"}};
}

struct placement {
  double scale = 0;
  double origin_x = 0;
  double origin_y = 0;
};

// The three pages of a design report: the schematic, the part list and findings, the Bode plot.
placement write_report(const std::string& path, paper_size paper) {
  placement where;
  pdf_document document(path, paper, "Buck 18-36 V to 5.435 V at 0.75 A");
  EXPECT_TRUE(document.ok()) << document.error();
  const screen_placement placed = document.picture_placement();
  where = {placed.scale, placed.origin_x, placed.origin_y};
  document.add_graphics_page("Schematic", [&](Graphics& g) {
    schematic_bitmap bitmap;
    schematic_canvas canvas(&g, bitmap);
    buck_adjustable(canvas);
  });
  document.add_text_pages(part_list());
  document.add_graphics_page("Loop gain", [&](Graphics& g) { draw_bode_plot(g, loop()); });
  EXPECT_EQ(document.page_count(), 3);
  EXPECT_TRUE(document.finish()) << document.error();
  return where;
}

class PdfTools : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
      if (!test::have_program(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  }
  static std::string run(const std::string& command) {
    bool ok = false;
    std::string out = test::command_output(command + " 2>/dev/null", ok);
    EXPECT_TRUE(ok) << command;
    return out;
  }
  static std::string page_text(const std::filesystem::path& pdf, int page) {
    const std::string n = std::to_string(page);
    return run("pdftotext -f " + n + " -l " + n + " -layout " + test::shell_quoted(pdf.string()) +
               " -");
  }
  // The page's text with every run of blanks made one: the text extractor guesses the blanks
  // between words from their distance.
  static std::string squeezed_text(const std::filesystem::path& pdf, int page) {
    return squeezed(page_text(pdf, page));
  }
  static std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == ' ' && !out.empty() && out.back() == ' ') continue;
      out += c;
    }
    return out;
  }
  static int pages(const std::filesystem::path& pdf) {
    std::smatch m;
    const std::string info = run("pdfinfo " + test::shell_quoted(pdf.string()));
    if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
    return std::stoi(m[1]);
  }
  test::TempDir dir;
};

// The contents of every compressed stream of the file.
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
  std::string word;
  int n = 0;
  while (words >> word)
    n += word == op;
  return n;
}

// Counts what a drawing asks of the screen.
class counting_graphics : public Graphics {
 public:
  int max_x() const override { return 639; }
  int max_y() const override { return 479; }
  void line(int, int, int, int) override { ++lines; }
  void rectangle(int, int, int, int) override { lines += 4; }
  void arc(int, int, int, int, int) override { ++arcs; }
  void circle(int, int, int) override { ++arcs; }
  void set_text_justify(text_horizontal, text_vertical) override {}
  void out_text(int, int, std::string_view) override { ++texts; }
  int wait_for_key() override { return 0; }
  void back_to_text() override {}
  const std::string& picture_error() const override { return error; }
  int lines = 0;
  int arcs = 0;
  int texts = 0;
  std::string error;
};

TEST_F(PdfTools, AReportHasItsThreePagesAndTheirTexts) {
  const auto pdf = dir / "report.pdf";
  write_report(pdf.string(), paper_size::a4);
  EXPECT_EQ(pages(pdf), 3);
  EXPECT_NE(run("pdfinfo " + test::shell_quoted(pdf.string())).find("(A4)"), std::string::npos);

  // Page 1: every text of the schematic as the screen shows it, but the prompt to press a key.
  FramebufferGraphics screen(nullptr, 640, 480);
  schematic_bitmap scratch;
  schematic_canvas canvas(&screen, scratch);
  buck_adjustable(canvas);
  const std::string first = squeezed_text(pdf, 1);
  for (const picture_text& t : screen.picture().texts) {
    if (t.text == "Press any key when finished...") continue;
    EXPECT_NE(first.find(squeezed(t.text)), std::string::npos) << t.text << " in\n" << first;
  }
  EXPECT_EQ(first.find("Press any key"), std::string::npos);
  EXPECT_NE(first.find("QX3401-ADJ"), std::string::npos);
  EXPECT_NE(first.find("Schematic"), std::string::npos);
  EXPECT_NE(first.find("Page 1"), std::string::npos);

  const std::string second = squeezed_text(pdf, 2);
  for (const char* text :
       {"Part list", "C1 Cin 47.00 u F 63 V aluminium electrolytic", "L1 L 330.00 u H 1.2 A",
        "Cout 10 \xC2\xB5"
        "F in the screen",
        "Findings", "caution duty_near_max: duty cycle 0.87 at 18 V", "2.2 k\xCE\xA9 given",
        "Buck 18-36 V to 5.435 V at 0.75 A", "Page 2"})
    EXPECT_NE(second.find(text), std::string::npos) << text << " in\n" << second;

  const std::string third = page_text(pdf, 3);
  for (const char* text :
       {"Loop gain", "fc 1 kHz", "PM 45.0\xC2\xB0", "Magnitude, dB", "50.1k", "Page 3"})
    EXPECT_NE(third.find(text), std::string::npos) << text << " in\n" << third;
  EXPECT_EQ(third.find("Press any key"), std::string::npos);
}

TEST_F(PdfTools, AnEmptyLineIsAnEmptyLineOfItsPage) {
  // A part list has empty lines between its sections.
  const auto pdf = dir / "empty.pdf";
  {
    pdf_document document(pdf.string(), paper_size::a4, "Empty lines");
    document.add_text_pages({{line_style::heading, "Above"},
                             {line_style::body, ""},
                             {line_style::body, "Between"},
                             {line_style::body, ""},
                             {line_style::body, "Below"}});
    ASSERT_TRUE(document.finish()) << document.error();
  }
  EXPECT_EQ(pages(pdf), 1);
  const std::string text = page_text(pdf, 1);
  EXPECT_NE(text.find("Above\n\nBetween\n\nBelow"), std::string::npos) << text;
}

TEST_F(PdfTools, TwoColumnsHoldTwiceTheLinesOfAPage) {
  // 100 lines take two pages in one column (60 lines of 12 points fit between the margins of
  // A4), one page in two; the second column starts at the top, right of the first.
  std::vector<document_line> lines;
  for (int i = 1; i <= 100; ++i)
    lines.push_back({line_style::body, "Line " + std::to_string(i)});
  const auto one = dir / "one.pdf";
  const auto two = dir / "two.pdf";
  for (const auto& [pdf, columns] : {std::pair{one, 1}, std::pair{two, 2}}) {
    pdf_document document(pdf.string(), paper_size::a4, "Columns");
    document.add_text_pages(lines, columns);
    ASSERT_TRUE(document.finish()) << document.error();
  }
  EXPECT_EQ(pages(one), 2);
  EXPECT_EQ(pages(two), 1);
  const std::string text = page_text(two, 1);
  EXPECT_NE(text.find("Line 100"), std::string::npos) << text;
  // The first line of the second column stands beside the first line of the page.
  std::smatch beside;
  EXPECT_TRUE(std::regex_search(text, beside, std::regex("Line 1 +Line (\\d+)\n"))) << text;
  EXPECT_GT(std::stoi(beside[1]), 50);
}

TEST_F(PdfTools, LetterPaperIsLetterSized) {
  const auto pdf = dir / "letter.pdf";
  write_report(pdf.string(), paper_size::letter);
  const std::string info = run("pdfinfo " + test::shell_quoted(pdf.string()));
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
}

TEST_F(PdfTools, TheSchematicIsDrawnAsPathsNotAsAPicture) {
  const auto pdf = dir / "schematic.pdf";
  {
    pdf_document document(pdf.string(), paper_size::a4, "Schematic only");
    document.add_graphics_page("", [](Graphics& g) {
      schematic_bitmap bitmap;
      schematic_canvas canvas(&g, bitmap);
      buck_adjustable(canvas);
    });
    ASSERT_TRUE(document.finish()) << document.error();
  }
  counting_graphics counted;
  schematic_bitmap bitmap;
  schematic_canvas canvas(&counted, bitmap);
  buck_adjustable(canvas);

  const std::string bytes = test::read_file(pdf);
  EXPECT_EQ(bytes.find("/Image"), std::string::npos);  // no bitmap anywhere
  int strokes = 0, lines = 0, curves = 0, texts = 0;
  for (const std::string& stream : inflated_streams(bytes)) {
    strokes += count_operator(stream, "S");
    lines += count_operator(stream, "l");
    curves += count_operator(stream, "c");
    for (const char* show : {")Tj", "]TJ"})
      for (std::size_t at = stream.find(show); at != std::string::npos;
           at = stream.find(show, at + 1))
        ++texts;
  }
  // One stroked path for every line, side of a frame, arc and circle the layout draws: a straight
  // segment for each line, Bezier curves for the arcs (the inductor's turns, the junction dots).
  EXPECT_EQ(strokes, counted.lines + counted.arcs);
  EXPECT_EQ(lines, counted.lines);
  EXPECT_GE(curves, counted.arcs);
  EXPECT_GT(counted.arcs, 10);
  // Every text as font text but the prompt line, and the page's foot: its title and number.
  EXPECT_EQ(texts, counted.texts - 1 + 2);
}

// Renders page 1 and compares it with the screen's drawing of the same schematic: every line
// pixel of the screen has ink near it on the page, and every ink pixel of the page (outside the
// texts, whose font differs) lies near a line pixel of the screen.
void compare_rendering(const std::filesystem::path& pdf, const placement& where,
                       const std::function<void(schematic_canvas&)>& layout,
                       const std::filesystem::path& dir) {
  constexpr double kRenderedPerScreenPixel = 3;
  const double dpi = kRenderedPerScreenPixel * 72 / where.scale;
  const double points_to_pixels = dpi / 72;
  const int crop_x = static_cast<int>(std::floor(where.origin_x * points_to_pixels));
  const int crop_y = static_cast<int>(std::floor(where.origin_y * points_to_pixels));
  const int crop_w = static_cast<int>(std::ceil(640 * kRenderedPerScreenPixel)) + 2;
  const int crop_h = static_cast<int>(std::ceil(480 * kRenderedPerScreenPixel)) + 2;
  std::ostringstream command;
  command << "pdftoppm -f 1 -l 1 -gray -aa no -aaVector no -r " << dpi << " -x " << crop_x << " -y "
          << crop_y << " -W " << crop_w << " -H " << crop_h << " -singlefile "
          << test::shell_quoted(pdf.string()) << " " << test::shell_quoted((dir / "page").string());
  bool ok = false;
  test::command_output(command.str() + " 2>/dev/null", ok);
  ASSERT_TRUE(ok) << command.str();
  const auto page = test::read_pgm(dir / "page.pgm");
  ASSERT_TRUE(page);

  FramebufferGraphics screen(nullptr, 640, 480);
  schematic_bitmap scratch;
  schematic_canvas canvas(&screen, scratch);
  layout(canvas);
  const Framebuffer& drawing = screen.picture().drawing;
  auto to_page = [&](double screen_coordinate, double origin, int crop) {
    return (origin + (screen_coordinate + 0.5) * where.scale) * points_to_pixels - crop;
  };
  auto to_screen = [&](double page_pixel, double origin, int crop) {
    return ((page_pixel + 0.5 + crop) / points_to_pixels - origin) / where.scale - 0.5;
  };
  constexpr double kTolerance = 1.5;  // screen pixels
  const int reach = static_cast<int>(std::ceil(kTolerance * kRenderedPerScreenPixel));

  int missing = 0, checked = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (!drawing.pixel(x, y)) continue;
      ++checked;
      const int u = static_cast<int>(std::lround(to_page(x, where.origin_x, crop_x)));
      const int v = static_cast<int>(std::lround(to_page(y, where.origin_y, crop_y)));
      bool found = false;
      for (int dv = -reach; dv <= reach && !found; ++dv)
        for (int du = -reach; du <= reach && !found; ++du)
          found = page->dark(u + du, v + dv);
      if (!found && ++missing <= 5)
        ADD_FAILURE() << "no ink on the page near screen pixel " << x << "," << y;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(missing, 0);

  auto in_text = [&](double x, double y) {
    for (const picture_text& t : screen.picture().texts)
      if (x >= t.x - 1 && x <= t.x + 8.0 * static_cast<double>(t.text.size()) + 1 && y >= t.y - 3 &&
          y <= t.y + 11)
        return true;
    return false;
  };
  int stray = 0, inked = 0;
  for (int v = 0; v < page->height; ++v) {
    for (int u = 0; u < page->width; ++u) {
      if (!page->dark(u, v)) continue;
      const double x = to_screen(u, where.origin_x, crop_x),
                   y = to_screen(v, where.origin_y, crop_y);
      if (in_text(x, y)) continue;
      ++inked;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) {
          const int sx = static_cast<int>(std::lround(x)) + dx;
          const int sy = static_cast<int>(std::lround(y)) + dy;
          near = drawing.pixel(sx, sy) && std::hypot(sx - x, sy - y) <= kTolerance + 0.75;
        }
      if (!near && ++stray <= 5)
        ADD_FAILURE() << "stray ink on the page at screen " << x << "," << y;
    }
  }
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(stray, 0);
}

TEST_F(PdfTools, TheSchematicPageLooksLikeTheScreen) {
  const auto pdf = dir / "report.pdf";
  const placement where = write_report(pdf.string(), paper_size::a4);
  ASSERT_GT(where.scale, 0);
  compare_rendering(pdf, where, buck_adjustable, dir.path());
}

TEST_F(PdfTools, ArcsAndWindingsTurnTheWayTheScreenDrawsThem) {
  const auto pdf = dir / "flyback.pdf";
  placement where;
  {
    pdf_document document(pdf.string(), paper_size::letter, "Flyback");
    const screen_placement placed = document.picture_placement();
    where = {placed.scale, placed.origin_x, placed.origin_y};
    document.add_graphics_page("Flyback, three outputs", [&](Graphics& g) {
      schematic_bitmap bitmap;
      schematic_canvas canvas(&g, bitmap);
      flyback_three_outputs(canvas);
    });
    ASSERT_TRUE(document.finish()) << document.error();
  }
  compare_rendering(pdf, where, flyback_three_outputs, dir.path());
}

TEST_F(PdfTools, LongTextGoesOnToFurtherPagesAndAHeadingNeverEndsAPage) {
  // How many body lines a page holds, found from a long list.
  const auto long_pdf = dir / "long.pdf";
  std::vector<document_line> lines;
  for (int i = 1; i <= 300; ++i)
    lines.push_back({line_style::body, "line " + std::to_string(i)});
  int per_page = 0;
  {
    pdf_document document(long_pdf.string(), paper_size::a4, "Long");
    document.add_text_pages(lines);
    ASSERT_TRUE(document.finish());
    const std::string first = page_text(long_pdf, 1);
    for (int i = 1; i <= 300; ++i)
      if (first.find("line " + std::to_string(i) + "\n") != std::string::npos) per_page = i;
    ASSERT_GT(per_page, 40);
    EXPECT_EQ(document.page_count(), (300 + per_page - 1) / per_page);
    EXPECT_EQ(pages(long_pdf), document.page_count());
    const std::string last = page_text(long_pdf, document.page_count());
    EXPECT_NE(last.find("line 300"), std::string::npos);
  }
  // A heading that would be the last line of a page starts the next one.
  auto heading_after = [&](int body_lines, const std::string& name) {
    std::vector<document_line> text;
    for (int i = 1; i <= body_lines; ++i)
      text.push_back({line_style::body, "line " + std::to_string(i)});
    text.push_back({line_style::heading, "Findings"});
    text.push_back({line_style::body, "the first finding"});
    const auto pdf = dir / name;
    pdf_document document(pdf.string(), paper_size::a4, "Headings");
    document.add_text_pages(text);
    EXPECT_TRUE(document.finish());
    return pdf;
  };
  const auto pushed = heading_after(per_page - 1, "pushed.pdf");
  EXPECT_EQ(pages(pushed), 2);
  EXPECT_EQ(page_text(pushed, 1).find("Findings"), std::string::npos);
  EXPECT_NE(page_text(pushed, 2).find("Findings"), std::string::npos);
  const auto kept = heading_after(per_page - 3, "kept.pdf");
  EXPECT_EQ(pages(kept), 1);
  EXPECT_NE(page_text(kept, 1).find("the first finding"), std::string::npos);

  // A line wider than the page goes on in the next line; so does a heading, in its larger face;
  // a long title is cut at the foot before the page number.
  const auto wide = dir / "wide.pdf";
  std::string title;
  for (int i = 0; i < 40; ++i)
    title += "title" + std::to_string(i) + " ";
  pdf_document document(wide.string(), paper_size::a4, title);
  const int columns = document.text_columns();
  EXPECT_GE(columns, 80);  // a part list line of the printer fits whole
  std::string words;
  for (int i = 0; i < 40; ++i)
    words += "word" + std::to_string(i) + " ";
  std::string heading;
  for (int i = 0; i < 30; ++i)
    heading += "head" + std::to_string(i) + " ";
  document.add_text_pages({{line_style::heading, heading}, {line_style::body, words}});
  ASSERT_TRUE(document.finish());
  const std::string text = page_text(wide, 1);
  EXPECT_NE(text.find("head29"), std::string::npos);
  EXPECT_NE(text.find("title0 title1"), std::string::npos);
  EXPECT_EQ(text.find("title39"), std::string::npos);
  EXPECT_NE(text.find("Page 1"), std::string::npos);
  EXPECT_NE(text.find("word0 "), std::string::npos);
  EXPECT_NE(text.find("word39"), std::string::npos);
  std::istringstream rows(text);
  std::string row;
  int word_rows = 0;
  while (std::getline(rows, row))
    if (row.find("word") != std::string::npos || row.find("head") != std::string::npos) {
      word_rows += row.find("word") != std::string::npos;
      EXPECT_LE(static_cast<int>(row.size()), columns + 8) << row;
    }
  EXPECT_GE(word_rows, 2);
}

TEST(PdfDocument, TheSameReportGivesTheSameBytesAndHoldsNoDate) {
  test::TempDir dir;
  write_report((dir / "a.pdf").string(), paper_size::a4);
  write_report((dir / "b.pdf").string(), paper_size::a4);
  const std::string a = test::read_file(dir / "a.pdf");
  EXPECT_EQ(a.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(a, test::read_file(dir / "b.pdf"));
  EXPECT_EQ(a.find("CreationDate"), std::string::npos);
  EXPECT_EQ(a.find("ModDate"), std::string::npos);
  EXPECT_NE(a.find("qxdesign"), std::string::npos);  // the creator
}

TEST(PdfDocument, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  test::TempDir dir;
  pdf_document document("/nonexistent-directory/report.pdf", paper_size::a4, "Lost");
  document.add_text_pages({{line_style::body, "text"}});
  EXPECT_FALSE(document.finish());
  EXPECT_NE(document.error().find("/nonexistent-directory/report.pdf"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-directory/report.pdf.part"));

  // An old report stays as it was until the new one is whole; then the new one replaces it.
  test::write_file(dir / "old.pdf", "old");
  {
    pdf_document replacing((dir / "old.pdf").string(), paper_size::a4, "New");
    replacing.add_text_pages({{line_style::body, "text"}});
    EXPECT_EQ(test::read_file(dir / "old.pdf"), "old");
    EXPECT_TRUE(replacing.finish());
  }
  EXPECT_EQ(test::read_file(dir / "old.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "old.pdf.part"));
}

TEST(PdfDocument, OddDrawingStaysOnItsPage) {
  // Far-off lines, giant circles and text off the screen: nothing breaks the document.
  test::TempDir dir;
  pdf_document document((dir / "odd.pdf").string(), paper_size::a4, "Odd");
  document.add_graphics_page("Odd", [](Graphics& g) {
    g.line(-2000000000, -2000000000, 2000000000, 2000000000);
    g.line(5, 5, 5, 5);
    g.rectangle(-10, -10, 700, 500);
    g.circle(320, 240, 2000000000);
    g.circle(320, 240, -1);
    g.arc(320, 240, 45, 45, 10);
    g.arc(320, 240, 0, 720, 10);
    g.set_text_justify(text_horizontal::right, text_vertical::bottom);
    g.out_text(-2000000000, 10, std::string(100, 'A'));
    g.out_text(320, 2000000000, "A");
    g.out_text(10, 100, std::string("\x01\x02\xFF\xB0\xDB", 5));
  });
  document.add_text_pages({});
  EXPECT_EQ(document.page_count(), 2);
  EXPECT_TRUE(document.finish()) << document.error();
}

}  // namespace
}  // namespace qx
