// The measurements on sampled waveforms and the watches that halt a run, on waveforms whose
// answers are known.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "simulation/waveform_analysis.hpp"

namespace qx::simulation {
namespace {

constexpr double pi = 3.14159265358979323846;

// A triangle from 0 up to 1 and back over each period of 1, sampled at its corners and unevenly
// between them.
struct triangle {
  std::vector<double> time, value;
  explicit triangle(int periods) {
    for (int p = 0; p < periods; ++p)
      for (double f : {0.0, 0.1, 0.35, 0.5, 0.6, 0.9})
        add(p + f);
    add(periods);
  }
  void add(double t) {
    double f = t - std::floor(t);
    time.push_back(t);
    value.push_back(f < 0.5 ? 2 * f : 2 - 2 * f);
  }
};

TEST(Window, MeanMaxMinOfATriangle) {
  triangle w(4);
  // The mean of a triangle is half its height, over any whole number of periods.
  EXPECT_NEAR(window_mean(w.time, w.value, 1, 3), 0.5, 1e-12);
  // Over [0.25, 0.5] the rising edge runs from 0.5 to 1: mean 0.75.
  EXPECT_NEAR(window_mean(w.time, w.value, 0.25, 0.5), 0.75, 1e-12);
  EXPECT_NEAR(window_max(w.time, w.value, 1, 3), 1, 1e-12);
  EXPECT_NEAR(window_min(w.time, w.value, 1.2, 1.4), 0.4, 1e-12);  // interpolated at 1.2
}

TEST(Window, ShareBelowAThreshold) {
  // A current that is 0 for the last 40 % of each period and ramps elsewhere.
  std::vector<double> t = {0, 0.3, 0.6, 1, 1.3, 1.6, 2};
  std::vector<double> i = {0, 1, 0, 0, 1, 0, 0};
  EXPECT_NEAR(share_below(t, i, 0.01, 0, 2), 0.4, 1e-12);
}

TEST(Window, OnShareFollowsTheLatchOfTheDrive) {
  // On above 0.5, off below −0.5, held in between: the switch is on from 0 to 0.3 of each period.
  std::vector<double> t = {0, 0.05, 0.3, 0.31, 1, 1.05, 1.3, 1.31, 2};
  std::vector<double> d = {1, 0, 0, -1, 1, 0, 0, -1, 1};
  EXPECT_NEAR(on_share(t, d, 0, 2), 0.31, 1e-12);
}

// Feeds `value` at the times `t` into a fit of `frequencies` over windows of `segments`
// segments of `segment` seconds, and answers the amplitudes of the window that ends with segment
// `end`: [signal][frequency], the second signal twice the first less a constant.
std::vector<std::vector<std::complex<double>>> fitted(const std::vector<double>& t,
                                                      double (*value)(double),
                                                      std::vector<double> frequencies,
                                                      double segment, std::size_t segments,
                                                      std::size_t end) {
  window_tone_fit fit(std::move(frequencies), segment, segments, 2);
  for (double x : t)
    fit.add(x, {value(x), 2 * value(x) - 1});
  return fit.window(end);
}

TEST(Tones, AmplitudeAndPhaseOfACosineOverUnevenSamples) {
  // Over two whole periods of 100 Hz (20 segments of 1 ms) from uneven time points: amplitude
  // 0.5 at phase 0.4 rad, the offset 3 taken by the drift. The pieces between points are
  // integrated exactly; what is left is the straight line between points standing for the
  // cosine, (ω h)² / 12 of it with h up to 12 us: 5e-7.
  std::vector<double> t;
  for (int k = 0; k <= 3000; ++k)
    t.push_back(k * 1e-5 * (1 + 0.2 * std::sin(k * 0.7)));
  std::sort(t.begin(), t.end());
  auto cosine = [](double x) { return 3 + 0.5 * std::cos(2 * pi * 100 * x + 0.4); };
  auto a = fitted(t, cosine, {100}, 1e-3, 20, 25);
  EXPECT_NEAR(std::abs(a[0][0]), 0.5, 1e-5);
  EXPECT_NEAR(std::arg(a[0][0]), 0.4, 1e-5);
  EXPECT_NEAR(std::abs(a[1][0]), 1.0, 2e-5);
  EXPECT_NEAR(std::arg(a[1][0]), 0.4, 1e-5);
}

double tones_on_a_drift(double x) {
  return 30 + 2 * x + 50 * x * x + 0.5 * std::cos(2 * pi * 100 * x + 0.3) +
         0.2 * std::sin(2 * pi * 300 * x) + 0.01 * std::sin(2 * pi * 52000 * x);
}

TEST(Tones, FitSeparatesTonesFromADriftAndTheSwitchingRipple) {
  // Two odd multiples of 100 Hz on a slow parabolic drift and a 52 kHz ripple, over one period of
  // the lower tone (520 switching cycles): the fit recovers both, and finds nothing at the
  // third multiple it is asked for. Without the drift in the fit, its slope near 2.5 V/s over
  // the 10 ms window would leak about 2.5 V/s × 10 ms / π = 8 mV into the 100 Hz tone, 1.6 % of
  // it.
  std::vector<double> t;
  for (int k = 0; k <= 20000; ++k)
    t.push_back(k * 1e-6);
  const double segment = 1 / 52000.0;
  for (std::size_t end : {600u, 1000u}) {
    auto a = fitted(t, tones_on_a_drift, {100, 300, 500}, segment, 520, end);
    EXPECT_NEAR(std::abs(a[0][0]), 0.5, 1e-3) << end;
    EXPECT_NEAR(std::arg(a[0][0]), 0.3, 2e-3) << end;
    EXPECT_NEAR(std::abs(a[0][1]), 0.2, 1e-3) << end;
    EXPECT_NEAR(std::arg(a[0][1]), -pi / 2, 5e-3) << end;  // a sine is a cosine 90 degrees late
    EXPECT_LT(std::abs(a[0][2]), 1e-3) << end;
    EXPECT_NEAR(std::abs(a[1][0]), 1.0, 2e-3) << end;
  }
}

double small_tone_under_a_large_ripple(double x) {
  // A triangle of 2 V peak to peak at 52 kHz, a quarter of its period late (its fundamental
  // 8 / π² V, in the phase of a sine), with its time points (below) on its corners.
  const double phase = x * 52000 + 0.25 - std::floor(x * 52000 + 0.25);
  const double ripple = 4 * std::fabs(phase - 0.5) - 1;
  return 5 + 0.1 * x + ripple + 0.01 * std::cos(2 * pi * 200 * x + 1.1);
}

TEST(Tones, ASwitchingRippleAHundredTimesTheToneLeaksNeitherIntoItNorIntoTheDrift) {
  // The ripple at the divider of a converter can stand a hundred times above a tone the loop's
  // gain leaves there. Its harmonics are orthogonal to the tones and to the drift held over
  // whole cycles. A smooth line over the 260 cycles would take 6 × 0.81 V / (2π × 260) = 3 mV
  // of slope from the ripple's fundamental and pass 4 / (2π) of it, 2 mV, to the tone of 10 mV.
  std::vector<double> t;
  for (int k = 0; k <= 4 * 1040; ++k)
    t.push_back(k / (4 * 52000.0));
  auto a = fitted(t, small_tone_under_a_large_ripple, {200, 600}, 1 / 52000.0, 260, 1000);
  EXPECT_NEAR(std::abs(a[0][0]), 0.01, 1e-6);
  EXPECT_NEAR(std::arg(a[0][0]), 1.1, 1e-4);
  EXPECT_LT(std::abs(a[0][1]), 1e-6);
}

TEST(Tones, AWindowNotYetWholeNotYetRunOrAlreadyDroppedGivesNothing) {
  // 30.01 ms: 1560 whole segments; the fit keeps the last two windows' segments, 1040 of them.
  std::vector<double> t;
  for (int k = 0; k <= 30010; ++k)
    t.push_back(k * 1e-6);
  const double segment = 1 / 52000.0;
  EXPECT_EQ(fitted(t, tones_on_a_drift, {100, 300}, segment, 520, 519)[0][0], 0.0);
  EXPECT_EQ(fitted(t, tones_on_a_drift, {100, 300}, segment, 520, 1561)[0][0], 0.0);
  EXPECT_EQ(fitted(t, tones_on_a_drift, {100, 300}, segment, 520, 1039)[0][0], 0.0);
  EXPECT_NEAR(std::abs(fitted(t, tones_on_a_drift, {100, 300}, segment, 520, 1040)[0][0]), 0.5,
              1e-3);
  EXPECT_NEAR(std::abs(fitted(t, tones_on_a_drift, {100, 300}, segment, 520, 1560)[0][0]), 0.5,
              1e-3);
}

TEST(Resample, EvenlySpacedAcrossTheWindow) {
  triangle w(2);
  std::vector<double> r = resample(w.time, w.value, 0, 1, 5);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(r[0], 0, 1e-12);
  EXPECT_NEAR(r[1], 0.5, 1e-12);
  EXPECT_NEAR(r[2], 1, 1e-12);
  EXPECT_NEAR(r[3], 0.5, 1e-12);
}

TEST(CycleMeans, SplitAtThePeriodBoundaries) {
  cycle_averager a(1.0);
  triangle w(3);
  for (std::size_t i = 0; i < w.time.size(); ++i)
    a.add(w.time[i], w.value[i]);
  ASSERT_EQ(a.means().size(), 3u);
  for (double m : a.means())
    EXPECT_NEAR(m, 0.5, 1e-12);
}

TEST(Settling, ExponentialApproachIsJudgedByWhatRemains) {
  // Window means of 1 − 0.8^k (k = 3, 4, 5): the last change 0.08192 hides
  // 0.08192 × 0.8 / 0.2 = 0.32768 still to come.
  EXPECT_FALSE(windows_settled(0.488, 0.5904, 0.67232, 0.09));
  EXPECT_TRUE(windows_settled(0.488, 0.5904, 0.67232, 0.33));
  // A steady value settles; a bounce that is still large does not.
  EXPECT_TRUE(windows_settled(1, 1, 1, 1e-6));
  EXPECT_FALSE(windows_settled(0.5, 1.5, 1.5, 0.01));
}

// Feeds a watch with samples of v(t) (and a feedback pin) at `per_cycle` points a cycle.
template <class Watch, class Wave>
int feed(Watch& w, std::vector<std::string> names, Wave wave, int cycles, int per_cycle) {
  w.vectors(names);
  for (int k = 0; k <= cycles * per_cycle; ++k) {
    double t = static_cast<double>(k) / per_cycle;
    if (w.point(wave(t))) return k;
  }
  return -1;
}

TEST(SteadyStateWatch, HaltsOnceTheOutputHasSettled) {
  // An output that settles exponentially (time constant 5 cycles) with switching ripple on top.
  steady_state_watch w(1.0, {"out"}, {1e-4}, 8, 24, 300);
  int halted = feed(
      w, {"time", "out"},
      [](double t) {
        return std::vector<double>{t, 5 - 0.1 * std::exp(-t / 5) + 0.01 * std::sin(2 * pi * t)};
      },
      300, 20);
  EXPECT_GT(halted, 0);
  EXPECT_TRUE(w.settled());
  // 0.1 × exp(−t / 5) must be well inside 1e-4: t beyond 5 × ln(1000) = 34.5 cycles.
  EXPECT_GT(w.cycles(), 35);
  EXPECT_LT(w.cycles(), 120);
}

TEST(SteadyStateWatch, GivesUpWhenTheFeedbackPinStaysOff) {
  steady_state_watch w(1.0, {"out"}, {1e-4}, 8, 24, 300);
  w.give_up_without_regulation("fb", "", 1.235, 40);
  // The output still falls (it would for seconds) and the pin sits 5 % low.
  int halted = feed(
      w, {"time", "out", "fb"},
      [](double t) {
        return std::vector<double>{t, 5 - 0.001 * t, 1.17};
      },
      300, 20);
  EXPECT_GT(halted, 0);
  EXPECT_TRUE(w.lost_regulation());
  EXPECT_FALSE(w.settled());
  EXPECT_EQ(w.cycles(), 64);  // 24 cycles first, then 40 off the reference
}

TEST(SteadyStateWatch, ReportsAStandingErrorAtTheFeedbackPin) {
  steady_state_watch w(1.0, {"out"}, {1e-4}, 8, 24, 300);
  w.give_up_without_regulation("fb", "", 1.235, 40);
  w.set_standing_tolerance(0.003 * 1.235);
  feed(
      w, {"time", "out", "fb"},
      [](double t) {
        return std::vector<double>{t, 5, 1.2300};
      },
      300, 20);
  EXPECT_TRUE(w.standing_error_found());
  EXPECT_NEAR(w.standing_error(), -0.005, 1e-9);
}

TEST(StartUpWatch, HaltsWhenTheOvershootIsOver) {
  // A rise to 5 V overshooting to 5.5 V at cycle 20 and settling back (damped oscillation).
  start_up_watch w(1.0, "out", 5, 150);
  auto wave = [](double t) {
    double v = t < 10 ? 0.5 * t
                      : 5 + 0.5 * std::exp(-(t - 20) * (t - 20) / 40) *
                                (t < 20 ? 1 : std::cos((t - 20) / 3));
    return std::vector<double>{t, v};
  };
  int halted = feed(w, {"time", "out"}, wave, 150, 10);
  EXPECT_TRUE(w.reached());
  EXPECT_GT(halted, 200);   // past the peak at cycle 20
  EXPECT_LT(halted, 1000);  // well before the 150 cycles
}

TEST(StartUpWatch, ANegativeOutputRisesLikeAPositiveOne) {
  start_up_watch w(1.0, "out", -12, 150);
  feed(
      w, {"time", "out"},
      [](double t) {
        return std::vector<double>{t, -std::min(t, 12.0)};
      },
      150, 10);
  EXPECT_TRUE(w.reached());
}

}  // namespace
}  // namespace qx::simulation
