#include "report_designs.hpp"

#include "support/dialogue.hpp"
#include "support/test_files.hpp"

namespace qx::test {

void copy_catalogue(const dialogue_design& d, const std::filesystem::path& dir) {
  if (std::string(d.catalogue).empty()) return;
  for (const auto& entry : std::filesystem::directory_iterator(source_dir() / d.catalogue))
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

const dialogue_design& complete_buck() {
  static const dialogue_design d{
      "buck", "buck", "tests/topologies/buck/catalogue",
      std::string(past_titles) +
          "n 3\n"
          "12<Enter>15<Enter>30<Enter>-10<Enter>5.5<Enter>.8<Enter>F<Enter><End>\n"
          "y\n"
          "y x <Down><Down><Down><Down> 1 0 K <Enter> <End>\n"
          "y t n\n"
          "y n n y k y 5 <Enter>\n"
          "n y b u c k 1 . d s n <Enter>\n"
          "x x y y\n"
          "y o buck1.dsn <Enter> n <End> n n n\n"};
  return d;
}

const dialogue_design& complete_boost() {
  static const dialogue_design d{
      "boost", "boost", "tests/topologies/boost/catalogue",
      std::string(past_titles) +
          "n 1\n"
          "10<Enter>14<Enter>40<Enter>-10<Enter>24<Enter>.5<Enter>.05<Enter>S<Enter><Enter><End>\n"
          "y\n"
          "y x <Down><Down><Down><Down><Down> 1 0 K <Enter> <End>\n"
          "y t n\n"
          "y n n y k y 5 <Enter>\n"
          "n y b o o s t 1 . d s n <Enter>\n"
          "x x y y\n"
          "y o boost1.dsn <Enter> n <End> n n n\n"};
  return d;
}

const dialogue_design& complete_buckboost() {
  static const dialogue_design d{
      "buckboost", "buckboost", "tests/topologies/buckboost/catalogue",
      std::string(past_titles) +
          "n 4\n"
          "12<Enter>20<Enter>30<Enter>-10<Enter>-9<Enter>.4<Enter>F<Enter><End>\n"
          "y x <Down><Down><Down><Down> 1 0 K <Enter> <End>\n"
          "y t n\n"
          "y n n y k y 5 <Enter>\n"
          "n y b b 1 . d s n <Enter>\n"
          "x x y y\n"
          "y o bb1.dsn <Enter> y n n n n y b b 2 . d s n <Enter> <End> n n n\n"};
  return d;
}

const dialogue_design& complete_flyback_two() {
  static const dialogue_design d{"flyback_two", "flyback", "tests/topologies/flyback/catalogue",
                                 std::string(past_titles) +
                                     "n 2 2\n"
                                     "10<Enter>15<Enter>25<Enter>0<Enter>"
                                     "12<Enter>.3<Enter>.1<Enter>S<Enter><Enter>"
                                     "-12<Enter>.3<Enter>.1<Enter>F<Enter><Enter><End>\n"
                                     "n\n"
                                     "n\n"
                                     "y t n\n"
                                     "n y f l y 2 . d s n <Enter>\n"
                                     "x x y y\n"
                                     "y o fly2.dsn <Enter> n <End> n n n\n"};
  return d;
}

const dialogue_design& complete_flyback_three() {
  static const dialogue_design d{
      "flyback_three", "flyback", "tests/topologies/flyback/catalogue",
      std::string(past_titles) +
          "n 2 3\n"
          "10<Enter>15<Enter>25<Enter>0<Enter>"
          "5<Enter>1<Enter>.2<Enter>S<Enter>.05<Enter>"
          "-12<Enter>.2<Enter>.05<Enter>F<Enter><Enter>"
          "12<Enter>.2<Enter>.05<Enter>S<Enter><Enter><End>\n"
          "n c\n"
          "y x <Down><Down><Down><Down><Down><Down><Down><Down><Down><Down> 1 0 K <Enter> <End>\n"
          "y k y 5 <Enter>\n"
          "n y f l y 3 . d s n <Enter>\n"
          "x x y y\n"
          "y o fly3.dsn <Enter> n <End> n n n\n"};
  return d;
}

}  // namespace qx::test
