// The design file of every converter through its field table: one golden file each, written by
// the dialogue before the model existed, read and written again byte for byte; and a round trip
// in which every field of the table holds a value of its own, so that a field written by the
// writer and forgotten by the reader (or read into another place) shows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/design_records.hpp"
#include "model/record_io.hpp"
#include "support/test_files.hpp"
#include "topologies/boost/boost_file.hpp"
#include "topologies/boost/boost_rules.hpp"
#include "topologies/buck/buck_file.hpp"
#include "topologies/buck/buck_rules.hpp"
#include "topologies/buckboost/buckboost_file.hpp"
#include "topologies/buckboost/buckboost_rules.hpp"
#include "topologies/flyback/flyback_file.hpp"
#include "topologies/flyback/flyback_rules.hpp"

namespace qx {
namespace {

std::string golden(std::string_view name) {
  return test::read_file(test::source_dir() / "tests/files/golden" / name);
}

// The file without its keyword line (and the flyback's outputs line), as the readers take it.
record_reader after_keyword(const std::string& path, const std::string& contents, int lines) {
  record_reader in(path, contents);
  for (int i = 0; i < lines; ++i)
    in.skip_line();
  return in;
}

TEST(GoldenFiles, BuckReadsAndWritesTheSameBytes) {
  const std::string file = golden("buck.dsn");
  record_reader in = after_keyword("buck.dsn", file, 1);
  buck::design d = read_design_file<buck::design>(in);
  // 8 to 12 V in, 5.5 V at 0.05 A: the adjustable part with its divider.
  EXPECT_EQ(buck::output_option(d.req), option_adj);
  record_writer out;
  write_design_file(out, d);
  EXPECT_EQ(out.contents(), file);
}

TEST(GoldenFiles, BoostReadsAndWritesTheSameBytes) {
  const std::string file = golden("boost.dsn");
  record_reader in = after_keyword("boost.dsn", file, 1);
  boost::design d = read_design_file<boost::design>(in);
  EXPECT_TRUE(d.inductor.et_listed);
  EXPECT_GT(d.results.thermal.junction_temp, 0);  // the one result a boost file keeps
  record_writer out;
  write_design_file(out, d);
  EXPECT_EQ(out.contents(), file);
}

TEST(GoldenFiles, BuckBoostReadsAndWritesTheSameBytes) {
  const std::string file = golden("buckboost.dsn");
  record_reader in = after_keyword("buckboost.dsn", file, 1);
  buckboost::design d = read_design_file<buckboost::design>(in);
  EXPECT_LT(d.req.vout, 0);
  record_writer out;
  write_design_file(out, d);
  EXPECT_EQ(out.contents(), file);
}

TEST(GoldenFiles, FlybackReadsAndWritesTheSameBytes) {
  // Three outputs and two outputs on the catalogue's standard transformer, both with the snubber.
  const struct {
    const char* name;
    int outputs;
    bool snubber;
    flyback::transformer_source source;
  } cases[] = {{"flyback3.dsn", 3, true, flyback::transformer_source::designed},
               {"flyback2.dsn", 2, true, flyback::transformer_source::standard}};
  for (const auto& c : cases) {
    const std::string file = golden(c.name);
    record_reader in = after_keyword(c.name, file, 2);
    flyback::design d = read_design_file<flyback::design>(in, c.outputs);
    EXPECT_EQ(d.lim.with_snubber, c.snubber) << c.name;
    EXPECT_EQ(d.transformer.source, c.source) << c.name;
    record_writer out;
    write_design_file(out, d);
    EXPECT_EQ(out.contents(), file) << c.name;
  }
}

// Gives every real and flag row of a table a value of its own: 1.25, 2.5, 3.75 ... (exact in
// the 17-character form) and flags alternating; text and derived rows keep the model's.
template <class Model>
void give_every_field_its_own_value(const field_table<Model>& table, Model& model) {
  double next = 1.25;
  bool flag = true;
  for (const auto& field : table) {
    if (field.present && !field.present(model)) continue;
    if (field.line_kind == file_field<Model>::kind::real && !field.derived_real) {
      field.real(model) = next;
      next += 1.25;
    } else if (field.line_kind == file_field<Model>::kind::flag) {
      field.flag(model) = flag;
      flag = !flag;
    }
  }
}

// Every row of the table holds, after the round trip, what it held before.
template <class Model>
void expect_same_fields(const field_table<Model>& table, Model& before, Model& after) {
  for (const auto& field : table) {
    if (field.present && !field.present(before)) continue;
    if (field.line_kind == file_field<Model>::kind::real && !field.derived_real) {
      EXPECT_EQ(field.real(after), field.real(before)) << field.label;
    } else if (field.line_kind == file_field<Model>::kind::flag) {
      EXPECT_EQ(field.flag(after), field.flag(before)) << field.label;
    } else if (field.line_kind == file_field<Model>::kind::text) {
      EXPECT_EQ(field.write_text(after), field.write_text(before)) << field.label;
    }
  }
}

// The requirement fields the option and the copies depend on, after the distinct values.
void keep_buck_consistent(buck::design& d, double vout) {
  d.req.vout = vout;
  d.req.diode = rectifier_kind::fast;
}

TEST(FileTable, BuckRoundTripOfEveryField) {
  for (double vout : {5.0, 6.5}) {  // the fixed part, and the adjustable one with its divider
    buck::design d;
    give_every_field_its_own_value(buck::file_fields(), d);
    keep_buck_consistent(d, vout);
    d.inductor.mode = conduction_mode::discontinuous;
    d.chosen.cout.value = 470e-6;
    d.chosen.cout.add_rating("ESR", 0.1, "Ohm");
    d.chosen.cout.add_source("MAKER", "PART-1");
    d.chosen.regulator = buck::regulator_for_range(d.req);
    // Without sources, the inductor at its limit stood in; R2 at another value was typed.
    d.chosen.inductor.value = d.inductor.inductance;
    record_writer out;
    write_design_file(out, d);
    record_reader in = after_keyword("rt.dsn", out.contents(), 1);
    buck::design back = read_design_file<buck::design>(in);
    if (buck::output_option(d.req) == option_adj) {
      ASSERT_NE(d.chosen.r2.value, d.lim.r2);
      EXPECT_EQ(back.chosen.r2.origin, part_origin::typed);
    }
    expect_same_fields(buck::file_fields(), d, back);
    EXPECT_EQ(back.inductor.mode, d.inductor.mode);
    EXPECT_EQ(back.lim.cin, d.lim.cin);
    EXPECT_EQ(back.chosen.cout.rating_value("ESR"), 0.1);
    EXPECT_EQ(back.chosen.cout.origin, part_origin::catalogue);
    EXPECT_EQ(back.chosen.inductor.origin, part_origin::stand_in);
    record_writer again;
    write_design_file(again, back);
    EXPECT_EQ(again.contents(), out.contents()) << vout;
  }
}

TEST(FileTable, BoostRoundTripOfEveryField) {
  for (double vout : {12.0, 24.0}) {
    for (bool et_listed : {true, false}) {
      boost::design d;
      give_every_field_its_own_value(boost::file_fields(), d);
      d.req.vout = vout;
      d.req.diode = rectifier_kind::schottky;
      d.inductor.et_listed = et_listed;
      d.chosen.regulator = boost::regulator_part_for(d.req, true);
      record_writer out;
      write_design_file(out, d);
      record_reader in = after_keyword("rt.dsn", out.contents(), 1);
      boost::design back = read_design_file<boost::design>(in);
      expect_same_fields(boost::file_fields(), d, back);
      EXPECT_EQ(back.inductor.et_listed, et_listed);
      record_writer again;
      write_design_file(again, back);
      EXPECT_EQ(again.contents(), out.contents()) << vout;
    }
  }
}

TEST(FileTable, BuckBoostRoundTripOfEveryField) {
  for (double vout : {-12.0, -9.0}) {
    for (bool thermal_done : {false, true}) {
      buckboost::design d;
      give_every_field_its_own_value(buckboost::file_fields(), d);
      d.req.vout = vout;
      d.inductor.mode = conduction_mode::continuous;
      // U1 carries the output's magnitude, and after the thermal check the output as it is.
      d.chosen.regulator = thermal_done ? buckboost::regulator_for_package(d.req, package_t)
                                        : buckboost::regulator_for_range(d.req);
      record_writer out;
      write_design_file(out, d);
      record_reader in = after_keyword("rt.dsn", out.contents(), 1);
      buckboost::design back = read_design_file<buckboost::design>(in);
      expect_same_fields(buckboost::file_fields(), d, back);
      EXPECT_EQ(back.chosen.regulator.value, d.chosen.regulator.value);
      record_writer again;
      write_design_file(again, back);
      EXPECT_EQ(again.contents(), out.contents()) << vout;
    }
  }
}

TEST(FileTable, FlybackRoundTripOfEveryField) {
  for (int outputs = 1; outputs <= 3; ++outputs) {
    for (bool snubber : {false, true}) {
      flyback::design d;
      d.req.output_count = outputs;
      give_every_field_its_own_value(flyback::file_fields(outputs), d);
      d.req.outputs[0].vout = snubber ? 15 : 13;
      d.req.outputs[1].diode = rectifier_kind::fast;
      d.lim.with_snubber = snubber;
      d.transformer.source = flyback::transformer_source::designed;
      d.chosen.regulator = flyback::regulator_for_range(d.req);
      record_writer out;
      write_design_file(out, d);
      record_reader in = after_keyword("rt.dsn", out.contents(), 2);
      flyback::design back = read_design_file<flyback::design>(in, outputs);
      expect_same_fields(flyback::file_fields(outputs), d, back);
      EXPECT_EQ(back.lim.with_snubber, snubber);
      EXPECT_EQ(back.transformer.source, flyback::transformer_source::designed);
      record_writer again;
      write_design_file(again, back);
      EXPECT_EQ(again.contents(), out.contents()) << outputs;
    }
  }
}

}  // namespace
}  // namespace qx
