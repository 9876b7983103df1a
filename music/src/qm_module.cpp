// qm-dsp's tempo tracker behind a plain C interface, in a module of its own:
// qm-dsp brings linear algebra libraries (ATLAS, LAPACK, gfortran) that only
// an analysis needs, so the programs open this module when they analyse
// music instead of mapping those libraries at every start.
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <cstddef>
#include <vector>

#include "qm_module.h"

extern "C" std::size_t hokuva_qm_track(const double* df, std::size_t n, double df_rate, double prior_bpm,
                                       double* beats) {
  std::vector<double> values(df, df + n), periods(n, 0.0), tempi, found;
  TempoTrackV2 tracker(float(df_rate * 512), 512);
  tracker.calculateBeatPeriod(values, periods, tempi, prior_bpm, false);
  tracker.calculateBeats(values, periods, found);
  std::size_t count = 0;
  for (double b : found)
    if (count < n) beats[count++] = b;
  return count;
}
