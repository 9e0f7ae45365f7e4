#include "report/plot_data.hpp"

#include "model/notation.hpp"

namespace qx {

bode_data bode_of(const design_report& report) {
  bode_data data;
  data.title = report.title + " loop gain";
  for (const auto& p : report.loop.gain)
    data.points.push_back({p.frequency_hz, p.magnitude_db, p.phase_deg});
  if (report.loop.outcome.found) {
    data.crossover_hz = report.loop.outcome.crossover_frequency;
    data.phase_margin_deg = report.loop.outcome.phase_margin;
  }
  if (report.simulation) {
    const simulation::loop_result& loop = report.simulation->result.loop;
    if (loop.averaged.computed)
      for (const auto& p : loop.averaged.points)
        data.averaged.push_back({p.frequency, p.magnitude_db, p.phase_deg});
    for (const auto& p : loop.points)
      data.switched.push_back({p.frequency, p.magnitude_db, p.phase_deg});
  }
  return data;
}

efficiency_data efficiency_of(const design_report& report) {
  efficiency_data data;
  data.title = report.title + " efficiency over load";
  const review::loss_review& losses = report.review.losses;
  for (bool alone : {false, true}) {
    for (const review::efficiency_curve& c : losses.curves) {
      efficiency_series series;
      series.label = "Vin " + quantity_text(c.vin, "V");
      series.power_stage_alone = alone;
      for (const review::loss_estimate& e : c.points)
        series.points.push_back(
            {e.output_power, e.regulates ? (alone ? e.power_stage_efficiency : e.efficiency) : 0});
      data.curves.push_back(std::move(series));
    }
  }
  if (report.simulation) {
    for (const simulation::corner_result& c : report.simulation->result.corners) {
      if (c.status != simulation::corner_status::measured &&
          c.status != simulation::corner_status::not_settled)
        continue;
      data.simulated.push_back(
          {c.corner.vin != report.built.vinmin, {c.output_power, c.efficiency}});
    }
  }
  return data;
}

std::vector<waveform_panel> waveform_panels_of(const simulation::simulation_result& result,
                                               converter_kind converter) {
  // A transformer's current is its primary's.
  const bool flyback = identity_of(converter).magnetic == magnetic_kind::transformer;
  std::vector<waveform_panel> panels;
  for (const simulation::corner_result& c : result.corners) {
    const simulation::corner_waveform& w = c.waveform;
    if (w.time_s.empty()) continue;
    waveform_panel panel;
    panel.title = c.label;
    panel.time_s = w.time_s;
    // The symbols an engineer writes beside a scope trace, short enough to stand whole beside
    // the strips of a quarter screen.
    panel.traces = {{flyback ? "Ipri" : "IL", "A", w.inductor_current},
                    {"Vsw", "V", w.switch_voltage},
                    {"Vout", "V", w.output_voltage}};
    panels.push_back(std::move(panel));
  }
  return panels;
}

}  // namespace qx
