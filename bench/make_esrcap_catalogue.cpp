// Writes an esrcap.cmp-shaped catalogue of RECORDS records (default 1,000,000) to FILE, in which
// only the last record meets the requirement of bench_catalogue.hpp. Every other record meets the
// voltage, capacitance and ripple-current floors and misses the ESR window, so a scan has to read
// all four numbers of every line: the slowest case for it.
//
//   make_esrcap_catalogue FILE [RECORDS]

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// `scaled` / 10^decimals written with that many decimals ("1.88", "0.041").
void append_decimal(std::string& line, int scaled, int decimals) {
  std::string digits = std::to_string(scaled);
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  line += digits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_esrcap_catalogue FILE [RECORDS]\n");
    return 2;
  }
  long records = 1000000;
  if (argc == 3) {
    auto [end, error] = std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), records);
    if (error != std::errc() || *end != '\0' || records < 1) {
      std::fprintf(stderr, "make_esrcap_catalogue: bad record count %s\n", argv[2]);
      return 2;
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "make_esrcap_catalogue: cannot write %s\n", argv[1]);
    return 1;
  }
  // Numbers as catalogues write them: a few significant digits, some with an exponent.
  std::mt19937 random(4401);
  const char* voltages[] = {"25", "35", "50", "63", "100"};
  const char* capacitances[] = {"1E-3",   "1.2E-3", "0.0015", "1.8E-3",
                                "2.2E-3", "0.0027", "3.3E-3", "4.7E-3"};
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  std::string text = "# Generated benchmark catalogue: Vmax (V), C (F), Iripple (A), ESR (Ohm)\r\n";
  for (long i = 0; i + 1 < records; ++i) {
    std::string line = " ";
    line += voltages[pick(random) % 5];
    line += ' ';
    line += capacitances[pick(random) % 8];
    line += ' ';
    // A ripple rating from 1.5 A to 3.99 A, all above the floor.
    append_decimal(line, 150 + pick(random) % 250, 2);
    line += ' ';
    // An ESR outside the window, on either side: 41 to 440 or 5 to 19 milliohms.
    int e = pick(random);
    append_decimal(line, e % 2 ? 41 + e % 400 : 5 + e % 15, 3);
    line += " Benchmark\\BM-" + std::to_string(100000 + i) + "\r\n";
    text += line;
    if (text.size() > (1u << 20)) {
      std::fwrite(text.data(), 1, text.size(), out);
      text.clear();
    }
  }
  text += " 35 0.0022 2.1 0.03 Benchmark\\BM-FITS\r\n";
  std::fwrite(text.data(), 1, text.size(), out);
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "make_esrcap_catalogue: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
