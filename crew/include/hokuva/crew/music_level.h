#pragma once
// The music's level over a crew plan's show, for the report's timeline.
#include "hokuva/crew/crew_plan.h"

namespace hokuva {

// Fills plan.m_wave_min and m_wave_max (`buckets` of them over the plan's
// duration) from its music, placed at its start time; leaves them empty
// when there is no music or it cannot be read (the reader says why).
void add_music_level(crew_plan_t& plan, size_t buckets = 600);

}  // namespace hokuva
