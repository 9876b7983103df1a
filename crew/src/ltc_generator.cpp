/*
 * Makes linear timecode audio with libltc, one frame per call. The constructor sets up the encoder
 * at the start time and hands it to m_encoder as its last step, so after a failure m_encoder stays
 * empty and next_frame adds nothing.
 */
#include <ltc.h>

#include <cstring>

#include "hokuva/crew/timecode.h"
#include "libutils/error.h"

namespace hokuva {

struct ltc_generator_t::encoder_t {
  LTCEncoder* m_ltc = nullptr;
  ~encoder_t() {
    if (m_ltc) ltc_encoder_free(m_ltc);
  }
};

namespace {
// The standard matters for the parity set below, whose bit has another place in 25-frame code.
LTC_TV_STANDARD standard_of(int nominal) {
  if (nominal == 25) return LTC_TV_625_50;
  if (nominal == 24) return LTC_TV_FILM_24;
  return LTC_TV_525_60;
}
}  // namespace

ltc_generator_t::ltc_generator_t(double sample_rate, double fps, const timecode_t& start) {
  int nominal = 30;
  bool drop = false;
  if (!timecode_rate(fps, nominal, drop)) {
    libutils::report("timecode: %g frames per second is not a supported rate", fps);
    return;
  }
  const LTC_TV_STANDARD standard = standard_of(nominal);
  auto encoder = std::make_unique<encoder_t>();
  encoder->m_ltc = ltc_encoder_create(sample_rate, timecode_frames_per_second(fps), standard, 0);
  if (!encoder->m_ltc) {
    libutils::report("timecode: the LTC encoder could not be made");
    return;
  }
  SMPTETimecode first;
  std::memset(&first, 0, sizeof first);
  std::strcpy(first.timezone, "+0000");
  first.hours = static_cast<unsigned char>(start.m_hours);
  first.mins = static_cast<unsigned char>(start.m_minutes);
  first.secs = static_cast<unsigned char>(start.m_seconds);
  first.frame = static_cast<unsigned char>(start.m_frames);
  ltc_encoder_set_timecode(encoder->m_ltc, &first);
  // The drop-frame flag decides how the encoder steps past each minute.
  LTCFrame frame;
  // Read back after the start time is set, so the changed frame keeps it. Parity covers the
  // drop-frame flag and so has to follow it.
  ltc_encoder_get_frame(encoder->m_ltc, &frame);
  frame.dfbit = drop ? 1 : 0;
  ltc_frame_set_parity(&frame, standard);
  ltc_encoder_set_frame(encoder->m_ltc, &frame);
  m_encoder = std::move(encoder);
}

ltc_generator_t::~ltc_generator_t() = default;

void ltc_generator_t::next_frame(std::vector<uint8_t>& out) {
  if (!m_encoder) return;
  ltc_encoder_encode_frame(m_encoder->m_ltc);
  ltcsnd_sample_t* samples = nullptr;
  // The final 1 empties the encoder's buffer, so each call appends only its own frame. The step
  // comes afterwards, so the first frame carries the start time.
  const int count = ltc_encoder_get_bufferptr(m_encoder->m_ltc, &samples, 1);
  if (count > 0) out.insert(out.end(), samples, samples + count);
  ltc_encoder_inc_timecode(m_encoder->m_ltc);
}

}  // namespace hokuva
