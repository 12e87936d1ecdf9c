// SMPTE timecodes of the in-memory clip library.
//
// The four data bytes are binary-coded decimal, lowest unit first:
//   byte 0  frames   (bits 0-5; bit 6 is set when the standard drops frames)
//   byte 1  seconds  (bits 0-6)
//   byte 2  minutes  (bits 0-6)
//   byte 3  hours    (bits 0-5)
// Drop-frame counting (29.97) skips the labels ;00 and ;01 at the start of
// every minute except each tenth one.

#include <stdio.h>

#include "hostlib/video.h"
#include "hostsim/handle_bodies.h"
#include "hostsim/timecode_faults.h"
#include "hostsim/video_formats.h"

namespace {

struct Label {
  unsigned hours, minutes, seconds, frames;
};

// Unknown standard codes fall back to the default standard, so a stored code never makes decoding
// fail.
const hostsim::VideoStandard& StandardOf(unsigned long code) {
  const hostsim::VideoStandard* standard = hostsim::FindVideoStandard(code);
  return standard != nullptr ? *standard : hostsim::DefaultVideoStandard();
}

// Masks off flag bits, then rejects a units nibble above 9; e.g. 0x59 gives 59 and 0x5A fails,
// while the tens range is left to IsValidLabel.
bool FromBcd(unsigned char byte, unsigned char mask, unsigned& value) {
  byte &= mask;
  unsigned tens = byte >> 4;
  unsigned units = byte & 0x0F;
  if (units > 9) return false;
  value = tens * 10 + units;
  return true;
}

// Packs two BCD digits, e.g. 47 becomes 0x47; callers pass values below 100.
unsigned char ToBcd(unsigned value) {
  return static_cast<unsigned char>(((value / 10) << 4) | (value % 10));
}

bool IsValidLabel(const Label& l, const hostsim::VideoStandard& standard) {
  // Frames count from 0, so they must stay below the standard's fps.
  if (l.hours > 23 || l.minutes > 59 || l.seconds > 59 || l.frames >= standard.fps) return false;
  // In drop-frame counting the first two labels of most minutes do not exist.
  if (standard.dropFrame && l.seconds == 0 && l.frames < 2 && l.minutes % 10 != 0) return false;
  return true;
}

unsigned long FramesPerDay(const hostsim::VideoStandard& standard) {
  // At 30 fps this gives 2,592,000 frames a day; in drop-frame counting 2 × 24 × 54 = 2592 labels
  // are skipped, leaving 2,589,408.
  unsigned long perDay = 24UL * 3600 * standard.fps;
  // 2 labels dropped in 54 of every 60 minutes.
  if (standard.dropFrame) perDay -= 2UL * 24 * 54;
  return perDay;
}

unsigned long LabelToFrames(const Label& l, const hostsim::VideoStandard& standard) {
  unsigned long fps = standard.fps;
  // Counts as if every label existed, then drop-frame takes 2 off for each minute but every tenth:
  // 00:10:00;00 at 30 fps gives 18000 − 2 × (10 − 1) = 17982.
  unsigned long frames = ((l.hours * 60UL + l.minutes) * 60 + l.seconds) * fps + l.frames;
  if (standard.dropFrame) {
    unsigned long totalMinutes = l.hours * 60UL + l.minutes;
    frames -= 2 * (totalMinutes - totalMinutes / 10);
  }
  return frames;
}

Label FramesToLabel(unsigned long frames, const hostsim::VideoStandard& standard) {
  unsigned long fps = standard.fps;
  if (standard.dropFrame) {
    // Add back the labels skipped before this frame.
    const unsigned long perTenMinutes = 600 * fps - 18;
    const unsigned long perMinute = 60 * fps - 2;
    unsigned long tens = frames / perTenMinutes;
    unsigned long rest = frames % perTenMinutes;
    unsigned long skipped = 18 * tens;
    // The first minute of each block keeps all its labels and each later one skips 2: at 30 fps
    // frame 1800 gives rest 1800, (1800 − 2) / 1798 = 1, so 2 are skipped and the label is
    // 00:01:00;02.
    if (rest >= 2) skipped += 2 * ((rest - 2) / perMinute);
    frames += skipped;
  }
  Label l;
  l.frames = static_cast<unsigned>(frames % fps);
  unsigned long seconds = frames / fps;
  l.seconds = static_cast<unsigned>(seconds % 60);
  l.minutes = static_cast<unsigned>((seconds / 60) % 60);
  // Hours wrap at 24, so a count of a day or more folds back past midnight.
  l.hours = static_cast<unsigned>((seconds / 3600) % 24);
  return l;
}

bool DecodeData(const unsigned char* data, const hostsim::VideoStandard& standard, Label& l) {
  // Bit 6 of the frames byte, the drop flag, is masked off and not compared; the decoded label
  // must also be valid for the standard.
  return FromBcd(data[0], 0x3F, l.frames) && FromBcd(data[1], 0x7F, l.seconds) &&
         FromBcd(data[2], 0x7F, l.minutes) && FromBcd(data[3], 0x3F, l.hours) &&
         IsValidLabel(l, standard);
}

void EncodeData(const Label& l, const hostsim::VideoStandard& standard, unsigned char* data) {
  // The drop flag bit always comes from the current standard, not from the data that was decoded.
  data[0] = static_cast<unsigned char>(ToBcd(l.frames) | (standard.dropFrame ? 0x40 : 0));
  data[1] = ToBcd(l.seconds);
  data[2] = ToBcd(l.minutes);
  data[3] = ToBcd(l.hours);
}

}  // namespace

CTimecode::CTimecode()
    : m_handle(new Handle{{0, 0, 0, 0}, hostsim::DefaultVideoStandard().code, true}) {}

int CTimecode::SetData(unsigned char* data) {
  if (hostsim::TimecodeCallFails("SetData")) return -1;
  if (data == nullptr) return -1;
  const hostsim::VideoStandard& standard = StandardOf(m_handle->videoStd);
  Label l;
  // Decoding and then re-encoding sets the drop flag bit from this timecode's standard, whatever
  // bit the caller passed.
  if (!DecodeData(data, standard, l)) return -1;
  EncodeData(l, standard, m_handle->data);
  m_handle->hasData = true;
  return 0;
}

int CTimecode::GetData(unsigned char* data) const {
  if (hostsim::TimecodeCallFails("GetData")) return -1;
  // Copies exactly four bytes, so `data` must have room for them.
  if (data == nullptr || !m_handle->hasData) return -1;
  for (int i = 0; i < 4; ++i) data[i] = m_handle->data[i];
  return 0;
}

int CTimecode::SetVideoStd(unsigned long standardCode) {
  if (hostsim::TimecodeCallFails("SetVideoStd")) return -1;
  const hostsim::VideoStandard* standard = hostsim::FindVideoStandard(standardCode);
  if (standard == nullptr) return -1;
  // Without data only the standard changes, and the timecode stays without data.
  if (!m_handle->hasData) {
    m_handle->videoStd = standard->code;
    return 0;
  }
  // The label is kept when the new standard has it, otherwise it restarts.
  Label l;
  // e.g. 00:01:00:00 is no label in a drop-frame standard, so switching to one resets it to
  // 00:00:00:00.
  if (!DecodeData(m_handle->data, StandardOf(m_handle->videoStd), l) ||
      !IsValidLabel(l, *standard)) {
    l = Label{0, 0, 0, 0};
  }
  m_handle->videoStd = standard->code;
  EncodeData(l, *standard, m_handle->data);
  return 0;
}

int CTimecode::Increment(long frames) {
  if (hostsim::TimecodeCallFails("Increment")) return -1;
  const hostsim::VideoStandard& standard = StandardOf(m_handle->videoStd);
  Label l;
  if (!m_handle->hasData || !DecodeData(m_handle->data, standard, l)) return -1;
  long long perDay = static_cast<long long>(FramesPerDay(standard));
  // Reducing `frames` first keeps the sum within one day, and the double modulo turns a negative
  // total into its positive remainder: at 30 fps without drop, 00:00:00:00 incremented by −1 gives
  // 2,591,999, which is 23:59:59:29.
  long long total = static_cast<long long>(LabelToFrames(l, standard)) + frames % perDay;
  total = ((total % perDay) + perDay) % perDay;  // wraps at midnight both ways
  EncodeData(FramesToLabel(static_cast<unsigned long>(total), standard), standard, m_handle->data);
  return 0;
}

int CTimecode::GetTotalFrame(unsigned long* frames) const {
  if (hostsim::TimecodeCallFails("GetTotalFrame")) return -1;
  if (frames == nullptr || !m_handle->hasData) return -1;
  const hostsim::VideoStandard& standard = StandardOf(m_handle->videoStd);
  Label l;
  if (!DecodeData(m_handle->data, standard, l)) return -1;
  *frames = LabelToFrames(l, standard);
  return 0;
}

// Reads only the standard, so it answers even for a timecode without data.
bool CTimecode::GetDropFlag() { return StandardOf(m_handle->videoStd).dropFrame; }

int CTimecode::SetString(const std::string& text) {
  if (hostsim::TimecodeCallFails("SetString")) return -1;
  unsigned h, m, s, f;
  char sep1, sep2, sep3;
  char rest;
  // NOLINTNEXTLINE(cert-err34-c): two digits a field cannot overflow, and the count is checked
  if (sscanf(text.c_str(), "%2u%c%2u%c%2u%c%2u%c", &h, &sep1, &m, &sep2, &s, &sep3, &f, &rest) !=
      7) {
    return -1;
  }
  // The last separator may be ':', '.' or ';' in any standard; it does not choose drop-frame
  // counting.
  if (sep1 != ':' || sep2 != ':' || (sep3 != ':' && sep3 != '.' && sep3 != ';')) return -1;
  const hostsim::VideoStandard& standard = StandardOf(m_handle->videoStd);
  Label l{h, m, s, f};
  if (!IsValidLabel(l, standard)) return -1;
  EncodeData(l, standard, m_handle->data);
  m_handle->hasData = true;
  return 0;
}

int CTimecode::GetString(std::string& text, bool withStandard) const {
  if (hostsim::TimecodeCallFails("GetString")) return -1;
  const hostsim::VideoStandard& standard = StandardOf(m_handle->videoStd);
  Label l;
  if (!m_handle->hasData || !DecodeData(m_handle->data, standard, l)) return -1;
  char buf[48];
  snprintf(buf, sizeof buf, "%02u:%02u:%02u%c%02u", l.hours, l.minutes, l.seconds,
           standard.dropFrame ? '.' : ':', l.frames);
  text = buf;
  if (withStandard) {
    snprintf(buf, sizeof buf, " (%u%s)", standard.fps, standard.dropFrame ? " drop" : "");
    text += buf;
  }
  return 0;
}
