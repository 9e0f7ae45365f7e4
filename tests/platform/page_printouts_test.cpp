// Printouts rendered as pages: one design of each converter printed to out.pdf and to
// out%d.png. The pages must decode on the paper asked for (the locale's, or --paper), the PDF
// must hold the part list's text as the Epson byte stream of the same dialogue prints it, and
// the schematic must stand upright on a page of its own, drawn as the report draws it, where the
// byte stream has it as a bit image turned on its side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "platform/page_printer.hpp"
#include "platform/png_image.hpp"
#include "platform/vector_graphics.hpp"
#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

struct converter_case {
  const char* name;
  const char* catalogue;  // the fixture catalogue of tests/topologies
  const char* title;      // the part list's title line, without its indent
  std::string keys;       // from the converter choice to "Do another circuit?" answered no
};

// Each design without edits or thermal check, not saved; the schematic shown, both printouts.
const converter_case kConverters[] = {
    {"boost", "boost", "BOOST CONVERTER",
     "n 1 10<Enter>14<Enter>40<Enter>-10<Enter>24<Enter>.5<Enter>.05<Enter>S<Enter><Enter><End>"
     " y n n n n x x y y n"},
    {"flyback", "flyback", "OUTPUT FLYBACK CONVERTER",
     "n 2 2 10<Enter>15<Enter>25<Enter>0<Enter>12<Enter>.3<Enter>.1<Enter>S<Enter><Enter>"
     "-12<Enter>.3<Enter>.1<Enter>F<Enter><Enter><End> n n n n n x x y y n"},
    {"buck", "buck", "BUCK CONVERTER",
     "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End> y n n n n x x y y "
     "n"},
    {"buckboost", "buckboost", "BUCK BOOST CONVERTER",
     "n 4 12<Enter>20<Enter>30<Enter>-10<Enter>-9<Enter>.4<Enter>F<Enter><End> n n n n x x y y n"},
};

bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Blanks runs squeezed to one, so that the printed line and the PDF's text compare whatever
// the spacing pdftotext chooses.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// The dots of the schematic printout, read from the byte stream straight: after each ESC "K"
// 224 1 the 480 columns of one band of 8 dots, the bands 8/72 inch apart from the line after the
// line-spacing sequence. Keyed by (column, dot row of the page).
std::map<std::pair<int, int>, bool> stream_dots(const std::string& bytes, int& bands) {
  std::map<std::pair<int, int>, bool> dots;
  const std::string band_start = "\x1bK\xe0\x01";
  // The readiness line (1/6 inch), then the line after the spacing sequence (8/72 inch).
  const int first_band_row = 12 + 8;
  bands = 0;
  for (auto at = bytes.find(band_start); at != std::string::npos;
       at = bytes.find(band_start, at + 1)) {
    const std::size_t data = at + band_start.size();
    for (int column = 0; column < 480; ++column) {
      auto byte = static_cast<std::uint8_t>(bytes[data + static_cast<std::size_t>(column)]);
      for (int bit = 0; bit < 8; ++bit)
        dots[{column, first_band_row + 8 * bands + bit}] = (byte & (0x80 >> bit)) != 0;
    }
    ++bands;
  }
  return dots;
}

// The box round all the ink of a page raster, in pixels; empty when the page is blank.
struct ink_box {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
ink_box ink_box_of(const ink_picture& page) {
  ink_box box{page.width, page.height, -1, -1};
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                   static_cast<std::size_t>(x)] != 0) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// A4 at 360 dots per inch: 210 x 297 mm, 2976.4 x 4209.4 pixels, in whole ones that cover it.
constexpr int kA4PngWidth = 2977, kA4PngHeight = 4210;
// Where a report's page puts the graphics screen on A4: 48 points in from either side, under a
// heading line of 24 points, 4:3. In pixels at 360 dots per inch (5 a point).
constexpr double kPixelsPerPoint = 5;
constexpr double kPictureLeft = 48 * kPixelsPerPoint, kPictureTop = 72 * kPixelsPerPoint;
constexpr double kPictureWidth = (595.2756 - 96) * kPixelsPerPoint;
constexpr double kPictureHeight = kPictureWidth * 3 / 4;

// The schematic's page: the picture upright, a landscape 4:3 inside the report's picture area
// (its wires run from near one side of the screen to the other, and down most of its height).
void expect_upright_schematic(const ink_picture& page, const std::string& what) {
  ASSERT_EQ(page.width, kA4PngWidth) << what;
  ASSERT_EQ(page.height, kA4PngHeight) << what;
  const ink_box box = ink_box_of(page);
  ASSERT_FALSE(box.empty()) << what << ": a blank page";
  EXPECT_GE(box.left, kPictureLeft - 2) << what;
  EXPECT_GE(box.top, kPictureTop - 2) << what;
  EXPECT_LE(box.right, kPictureLeft + kPictureWidth + 2) << what;
  EXPECT_LE(box.bottom, kPictureTop + kPictureHeight + 2) << what;
  EXPECT_GT(box.width(), box.height()) << what << ": the schematic is not upright";
  EXPECT_GT(box.width(), kPictureWidth / 2) << what;
}

// A PGM (P5, 8-bit) as pdftoppm writes it, read as ink where darker than mid-grey.
std::optional<ink_picture> read_pgm(const fs::path& path) {
  std::string bytes = read_file(path);
  std::istringstream header(bytes);
  std::string magic;
  int width = 0, height = 0, max = 0;
  header >> magic >> width >> height >> max;
  if (magic != "P5" || width <= 0 || height <= 0 || max != 255) return std::nullopt;
  auto start = static_cast<std::size_t>(header.tellg()) + 1;
  if (bytes.size() < start + static_cast<std::size_t>(width) * height) return std::nullopt;
  ink_picture picture{width, height, {}};
  picture.ink.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < picture.ink.size(); ++i)
    picture.ink[i] = static_cast<std::uint8_t>(bytes[start + i]) < 128 ? 1 : 0;
  return picture;
}

class PagePrintouts : public ::testing::TestWithParam<converter_case> {
 protected:
  program_run run(const std::vector<std::string>& printer_args) {
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(source_dir() / "tests/topologies" /
                                                    GetParam().catalogue / "catalogue"))
      fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    program_run result =
        run_headless(dir.path(), std::string(past_titles) + GetParam().keys, printer_args);
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    return result;
  }
  TempDir out_;
};

TEST_P(PagePrintouts, PdfAndPngPagesHoldTheByteStream) {
  if (!have_program("pdftotext") || !have_program("pdftoppm") || !have_program("pdfinfo"))
    GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm, pdfinfo) are not installed";
  const std::string pdf = (out_ / "out.pdf").string();
  const std::string png = (out_ / "out%d.png").string();
  program_run stream = run({});
  program_run to_pdf = run({"--printer", pdf, "--paper", "a4"});
  program_run to_png = run({"--printer", png, "--paper", "a4"});

  // Where the printouts went, said once the terminal is given back.
  EXPECT_NE(to_pdf.stderr_text.find("Printouts appended to " + pdf + "\n"), std::string::npos)
      << to_pdf.stderr_text;

  // The part list the printer file got: its lines 1/6 inch apart from the readiness line.
  const std::string& bytes = stream.printer_bytes;
  const std::string restore =
      "\x1b"
      "A\x0c\x1b"
      "2\x1b"
      "A\x0c\r\n";
  auto list_start = bytes.find(restore);
  ASSERT_NE(list_start, std::string::npos);
  std::vector<std::string> part_list;
  {
    std::string rest = bytes.substr(list_start + restore.size());
    for (std::size_t at = 0, end; (end = rest.find("\r\n", at)) != std::string::npos; at = end + 2)
      part_list.push_back(rest.substr(at, end - at));
  }
  std::size_t last_line = 0;
  for (std::size_t i = 0; i < part_list.size(); ++i)
    if (!squeezed(part_list[i]).empty()) last_line = i;
  // Each printout starts a page of its own; a part list longer than the sheet's 63 lines goes
  // on to the next sheet, as it does on continuous paper.
  const int list_pages = static_cast<int>(last_line / 63) + 1;
  const int pages = 1 + list_pages;
  std::string info = output_of("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;

  // Every line of the part list is in the PDF's text.
  std::string text =
      output_of("pdftotext -layout -f 2 -l " + std::to_string(pages) + " '" + pdf + "' -");
  std::istringstream pdf_lines(text);
  std::vector<std::string> pdf_text;
  for (std::string line; std::getline(pdf_lines, line);)
    pdf_text.push_back(squeezed(line));
  int lines = 0;
  for (const std::string& line : part_list) {
    if (squeezed(line).empty()) continue;
    ++lines;
    EXPECT_NE(std::find(pdf_text.begin(), pdf_text.end(), squeezed(line)), pdf_text.end())
        << "not in the PDF: '" << line << "'\n"
        << text;
  }
  EXPECT_GT(lines, 25);
  EXPECT_NE(text.find(GetParam().title), std::string::npos);
  EXPECT_NE(text.find("Component List"), std::string::npos);

  // The byte stream carries the schematic as its 80 bands of bit image, turned on its side.
  int bands = 0;
  auto dots = stream_dots(bytes, bands);
  ASSERT_EQ(bands, 80);
  int inked_dots = 0;
  for (const auto& [at, dot] : dots)
    inked_dots += dot ? 1 : 0;
  EXPECT_GT(inked_dots, 3000);

  // The pages have it upright, drawn as the report draws it: its labels are text that reads
  // across the page, and its ink a landscape picture where the report puts one.
  const std::string schematic_text = output_of("pdftotext -layout -f 1 -l 1 '" + pdf + "' -");
  for (const char* label : {"U1", "Vout"})
    EXPECT_NE(schematic_text.find(label), std::string::npos) << label << "\n" << schematic_text;
  EXPECT_EQ(schematic_text.find("Press any key"), std::string::npos) << schematic_text;

  std::string error;
  auto first_png = read_png((out_ / "out1.png").string(), ink_colour::black_on_white, error);
  ASSERT_TRUE(first_png) << error;
  expect_upright_schematic(*first_png, "out1.png");
  // A PNG file a page, each named on the terminal at the end.
  std::string png_files;
  for (int page = 1; page <= pages; ++page) {
    std::string name = (out_ / ("out" + std::to_string(page) + ".png")).string();
    png_files += "Printouts appended to " + name + "\n";
    auto picture = read_png(name, ink_colour::black_on_white, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, kA4PngWidth);
    EXPECT_EQ(picture->height, kA4PngHeight);
  }
  EXPECT_NE(to_png.stderr_text.find(png_files), std::string::npos) << to_png.stderr_text;
  EXPECT_FALSE(fs::exists(out_ / ("out" + std::to_string(pages + 1) + ".png")));

  ASSERT_EQ(std::system(("pdftoppm -r 360 -gray -f 1 -l 1 '" + pdf + "' '" +
                         (out_ / "raster").string() + "'")
                            .c_str()),
            0);
  auto raster = read_pgm(out_ / "raster-1.pgm");
  ASSERT_TRUE(raster);
  expect_upright_schematic(*raster, "the PDF's first page");
  // The PDF and the PNG page are the same drawing: their ink boxes agree to a pixel or two.
  const ink_box from_pdf = ink_box_of(*raster), from_png = ink_box_of(*first_png);
  EXPECT_NEAR(from_pdf.left, from_png.left, 3);
  EXPECT_NEAR(from_pdf.top, from_png.top, 3);
  EXPECT_NEAR(from_pdf.right, from_png.right, 3);
  EXPECT_NEAR(from_pdf.bottom, from_png.bottom, 3);
}

INSTANTIATE_TEST_SUITE_P(OneDesignOfEachConverter, PagePrintouts, ::testing::ValuesIn(kConverters),
                         [](const auto& info) { return std::string(info.param.name); });

// The environment's locale variables set for the life of the object, and put back after.
class locale_environment {
 public:
  locale_environment(std::initializer_list<std::pair<const char*, const char*>> variables) {
    for (const char* name : {"LOCPATH", "LC_ALL", "LC_PAPER", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    for (const auto& [name, value] : variables)
      ::setenv(name, value, 1);
  }
  ~locale_environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  locale_environment(const locale_environment&) = delete;
  locale_environment& operator=(const locale_environment&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Two locales compiled into a folder of their own: the United States' (Letter paper) and
// Germany's (A4); empty when they cannot be made here.
std::string compiled_locales(const TempDir& folder) {
  if (!have_program("localedef")) return {};
  for (const char* locale : {"en_US", "de_DE"}) {
    const std::string command = std::string("localedef -i ") + locale + " -f UTF-8 '" +
                                (folder / (std::string(locale) + ".UTF-8")).string() +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return folder.path().string();
}

TEST(PrintoutPaper, TheLocaleSaysWhichPaperAndA4OtherwiseOrWhatIsAskedFor) {
  TempDir locales;
  const std::string locale_path = compiled_locales(locales);
  if (locale_path.empty()) GTEST_SKIP() << "localedef cannot make the locales here";
  struct paper_case {
    std::initializer_list<std::pair<const char*, const char*>> variables;
    paper_size paper;
  };
  const char* path = locale_path.c_str();
  const paper_case cases[] = {
      {{{"LOCPATH", path}, {"LC_PAPER", "en_US.UTF-8"}}, paper_size::letter},
      {{{"LOCPATH", path}, {"LANG", "en_US.UTF-8"}}, paper_size::letter},
      {{{"LOCPATH", path}, {"LC_PAPER", "de_DE.UTF-8"}}, paper_size::a4},
      // LC_ALL wins over LC_PAPER; a locale that is not there, or none, is A4.
      {{{"LOCPATH", path}, {"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}, paper_size::a4},
      {{{"LOCPATH", path}, {"LC_PAPER", "xx_NONE.UTF-8"}}, paper_size::a4},
      {{{"LC_PAPER", "C"}}, paper_size::a4},
      {{}, paper_size::a4},
  };
  for (const paper_case& c : cases) {
    locale_environment environment(c.variables);
    EXPECT_EQ(locale_paper(), c.paper)
        << (c.variables.size() > 1 ? c.variables.begin()[1].second : "no locale");
  }
}

// The dialogue's printouts as pages: on the locale's paper, or on the one --paper names.
TEST(PrintoutPaper, TheDialoguesPagesGoOnThatPaper) {
  if (!have_program("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  TempDir locales;
  const std::string locale_path = compiled_locales(locales);
  if (locale_path.empty()) GTEST_SKIP() << "localedef cannot make the locales here";
  const std::string keys = std::string(past_titles) +
                           "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter>"
                           "<End> y n n n n x x y y n";
  struct run_case {
    const char* locale;
    std::vector<std::string> paper_option;
    const char* size;
  };
  const run_case cases[] = {
      {"en_US.UTF-8", {}, "612 x 792 pts (letter)"},
      {"de_DE.UTF-8", {}, "595.276 x 841.89 pts (A4)"},
      {"en_US.UTF-8", {"--paper", "a4"}, "595.276 x 841.89 pts (A4)"},
      {"de_DE.UTF-8", {"--paper", "letter"}, "612 x 792 pts (letter)"},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.paper_option.empty() ? "" : " " + c.paper_option[1]));
    locale_environment environment({{"LOCPATH", locale_path.c_str()}, {"LC_PAPER", c.locale}});
    TempDir dir;
    copy_data_files(dir.path());
    const std::string pdf = (dir / "out.pdf").string();
    std::vector<std::string> args = {"--printer", pdf};
    args.insert(args.end(), c.paper_option.begin(), c.paper_option.end());
    program_run run = run_headless(dir.path(), keys, args);
    ASSERT_EQ(run.exit_code, 0) << describe(run);
    // Every page of the printouts, the schematic's too.
    std::string info = output_of("pdfinfo -f 1 -l 3 '" + pdf + "'");
    std::size_t sheets = 0;
    for (std::size_t at = info.find(c.size); at != std::string::npos;
         at = info.find(c.size, at + 1))
      ++sheets;
    EXPECT_EQ(sheets, 3u) << info;
  }
}

TEST(PagePrintoutFiles, PdfPagesAreAppendedAndPngNumbersGoOn) {
  if (!have_program("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  TempDir dir;
  copy_data_files(dir.path());
  // The buck from the shipped catalogues, printed twice in two runs. A printout is three pages:
  // the schematic, and the part list, whose sources run onto a second page.
  const std::string keys = std::string(past_titles) +
                           "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter>"
                           "<End> y n n n n x x y y n";
  constexpr int pages_per_printout = 3;
  const std::string pdf = (dir / "out.pdf").string();
  for (int pass = 1; pass <= 2; ++pass) {
    program_run run = run_headless(dir.path(), keys, {"--printer", pdf});
    ASSERT_EQ(run.exit_code, 0) << describe(run);
    std::string info = output_of("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           " + std::to_string(pages_per_printout * pass) + "\n"),
              std::string::npos)
        << info;
  }
  // PNG pages without %d: the name itself, then -2, -3 ... never over a file that is there.
  write_file(dir / "p-3.png", "someone else's");
  const std::string png = (dir / "p.png").string();
  program_run first = run_headless(dir.path(), keys, {"--printer", png});
  program_run second = run_headless(dir.path(), keys, {"--printer", png});
  auto appended = [&](std::initializer_list<const char*> names) {
    std::string lines;
    for (const char* name : names)
      lines += "Printouts appended to " + (dir / name).string() + "\n";
    return lines;
  };
  EXPECT_NE(first.stderr_text.find(appended({"p.png", "p-2.png", "p-4.png"})), std::string::npos)
      << first.stderr_text;
  EXPECT_NE(second.stderr_text.find(appended({"p-5.png", "p-6.png", "p-7.png"})), std::string::npos)
      << second.stderr_text;
  EXPECT_EQ(read_file(dir / "p-3.png"), "someone else's");
}

TEST(PagePrintoutFiles, APrinterThatCannotTakeThePagesIsNotReady) {
  TempDir dir;
  copy_data_files(dir.path());
  write_file(dir / "notes.pdf", "not a PDF at all");
  const std::string keys = std::string(past_titles) +
                           "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter>"
                           "<End> y n n n n x x y x y x n";
  for (const std::string& target :
       {(dir / "notes.pdf").string(), (dir / "missing-folder/out.pdf").string(),
        (dir / "missing-folder/out%d.png").string()}) {
    program_run run = run_headless(dir.path(), keys, {"--printer", target});
    ASSERT_EQ(run.exit_code, 0) << describe(run);
    EXPECT_EQ(messages(run),
              (std::vector<std::string>{"Unable to access printer", "Unable to access printer"}))
        << target;
    // Nothing else is said: not the PDF library's own words on the damaged file.
    EXPECT_EQ(run.stderr_text, "") << target;
  }
  // The file that was there is left as it was.
  EXPECT_EQ(read_file(dir / "notes.pdf"), "not a PDF at all");
}

TEST(PagePrintoutFiles, ACommandGetsEachPrintoutAsADocument) {
  TempDir dir;
  copy_data_files(dir.path());
  const std::string keys = std::string(past_titles) +
                           "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter>"
                           "<End> y n n n n x x y y n";
  // Each document is appended to a file of its own by the command.
  const std::string command = "|cat > \"$(mktemp '" + (dir / "job.XXXXXX").string() + "')\"";
  program_run run = run_headless(dir.path(), keys, {"--print-format", "pdf", "--printer", command});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(run.stderr_text.find("Printouts appended"), std::string::npos);
  int jobs = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("job.", 0) != 0) continue;
    ++jobs;
    EXPECT_EQ(read_file(entry.path()).substr(0, 5), "%PDF-");
  }
  EXPECT_EQ(jobs, 2);
}

TEST(PagePrintoutFiles, ACommandThatFailsIsReportedAfterThePrintout) {
  TempDir dir;
  copy_data_files(dir.path());
  // The schematic goes to a command that ends in failure without reading it.
  const std::string keys = std::string(past_titles) +
                           "n 3 12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter>"
                           "<End> y n n n n x x y x n n";
  program_run run =
      run_headless(dir.path(), keys, {"--print-format", "png", "--printer", "|exit 3"});
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  EXPECT_EQ(messages(run), (std::vector<std::string>{"Unable to access printer"}));
  EXPECT_EQ(prompt_count(run, "Print part list?"), 1);
}

TEST(PagePrintoutFiles, ByteStreamTargetsAreUnchanged) {
  EXPECT_EQ(format_for_target("printer.prn"), print_format::escp);
  EXPECT_EQ(format_for_target("/dev/usb/lp0"), print_format::escp);
  EXPECT_EQ(format_for_target("|lp -o raw"), print_format::escp);
  EXPECT_EQ(format_for_target("|lp out.pdf"), print_format::escp);
  EXPECT_EQ(format_for_target("out.pdf"), print_format::pdf);
  EXPECT_EQ(format_for_target("OUT.PDF"), print_format::pdf);
  EXPECT_EQ(format_for_target("page%d.png"), print_format::png);
  EXPECT_EQ(png_page_file_name("page%d.png", 12), "page12.png");
  EXPECT_EQ(png_page_file_name("a/b.png", 1), "a/b.png");
  EXPECT_EQ(png_page_file_name("a/b.png", 2), "a/b-2.png");
}

}  // namespace
}  // namespace qx::test
