#pragma once
// The sound libraries' own diagnostics, kept off standard error: a missing
// device is told in one line of ours, not in the backends' internal ones.

namespace libwave {

// Before the first OpenAL call: OpenAL Soft's log and the ALSA library's
// error lines are silenced, unless ALSOFT_LOGLEVEL asks for the log.
void quiet_backend_logs();

}  // namespace libwave
