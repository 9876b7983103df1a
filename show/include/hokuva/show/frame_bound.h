#pragma once
// The most points any frame of a show can draw, from the lifetimes of its
// rising shells and star layers: an upper bound for every show time, equal
// to the true peak for the shows the builders make.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

// Computed once per show, before it plays (launch points play no part).
std::size_t frame_bound(const std::vector<firework_t>& show);

// The same bound for a show handed over in runs of shells, in order of
// launch (a script's shots, made one at a time): memory follows the runs
// whose points overlap in time, not the show.
class frame_bound_runs_t {
 public:
  frame_bound_runs_t();
  ~frame_bound_runs_t();
  // next_launch: no shell of a later run launches before it (infinity: last run).
  void add(const std::vector<firework_t>& run, double next_launch);
  // Once the last run is in.
  std::size_t most() const { return static_cast<std::size_t>(m_most); }

 private:
  struct pending_t;
  std::unique_ptr<pending_t> m_pending;
  std::int64_t m_now = 0, m_most = 0;
};

}  // namespace hokuva
