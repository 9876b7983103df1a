// The C interface of the qm-dsp module (qm_module.cpp), and the module as
// the beat tracker finds it: opened on first use, once, from beside the
// running program.
#pragma once
#include <cstddef>

extern "C" {
// qm-dsp's tempo tracker over n onset detection values at df_rate a second,
// its tempo prior centred on prior_bpm: the beats, as (fractional) indexes
// into df, into `beats` (room for n); how many.
std::size_t hokuva_qm_track(const double* df, std::size_t n, double df_rate, double prior_bpm, double* beats);
}

namespace hokuva::detail {

// The module's tracker; null after one line on the standard error stream
// when the module cannot be opened.
using qm_track_fn = decltype(&hokuva_qm_track);
qm_track_fn qm_track();

}  // namespace hokuva::detail
