// The clip library and logger of the SDK declared in clipkit.h.

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "clipkit.h"
#include "records.h"

namespace clipkit {

ClipRecord::ClipRecord(const std::string& clipName, unsigned long clipSlot,
                       unsigned long clipDuration)
    : name(clipName), slot(clipSlot), duration(clipDuration) {}
ClipRecord::~ClipRecord() {}

int ClipRecord::GetName(std::string& out) {
  out = name;
  return 0;
}

// The clip only points at this record, so the record must outlive every clip set from it.
int ClipRecord::GetClip(CClip& clip) {
  clip.m_record = this;
  return 0;
}

PairRecord::~PairRecord() {}
// Both lists go through Fill, which hands over to CClipIterator::Take and so refuses an iterator
// already holding clips.
int PairRecord::GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) {
  return Fill(clips, right);
}
int PairRecord::GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) {
  return Fill(clips, left);
}

Card::~Card() {}

// The card owns each record through unique_ptr. The returned reference stays valid as the vector
// grows, because the record itself does not move.
ClipRecord& Card::Add(const std::string& name, unsigned long duration) {
  m_clips.emplace_back(new ClipRecord(name, m_slot, duration));
  return *m_clips.back();
}

// The first record with that name wins; -1 when no record has it.
int Card::FindClip(const std::string& name, CClip& clip) {
  for (const std::unique_ptr<ClipRecord>& candidate : m_clips) {
    if (candidate->name == name) return candidate->GetClip(clip);
  }
  return -1;
}

// Records for which IsMatch returns 0 are skipped. A later match replaces the best one only when
// Compare returns nonzero, so on a tie the earlier record stays. Returns -1 when nothing matches.
int Card::Search(CClip& clip, q7_middle_clip_manager::ICondition& condition,
                 q7_middle_clip_manager::ICompare& order) {
  ClipRecord* best = nullptr;
  for (const std::unique_ptr<ClipRecord>& candidate : m_clips) {
    if (condition.IsMatch(*candidate) == 0) continue;
    if (best == nullptr || order.Compare(*candidate, *best) != 0) best = candidate.get();
  }
  return best != nullptr ? best->GetClip(clip) : -1;
}

namespace {

// The video properties of one clip; the last dropped reference destroys it.
class ClipVideo : public IVideoGetting, public CRefer {
 public:
  explicit ClipVideo(ClipRecord* clip) : m_clip(clip) {}
  int SetImp(IVideoGetting*, CRefer*) override { return 0; }
  int GetStartTimecode(CTimecode& timecode) override {
    unsigned char bytes[4];
    // Copied into a local array because SetData takes a non-const pointer.
    std::copy(m_clip->startTimecode, m_clip->startTimecode + 4, bytes);
    return timecode.SetData(bytes);
  }
  int GetCodec(CCodec& codec) override {
    codec = m_clip->codec;
    return 0;
  }
  int Hold() override { return ++m_count; }
  // When the count reaches zero the object deletes itself and must not be touched again.
  int Let() override {
    int left = --m_count;
    if (left == 0) delete this;
    return left;
  }
  int Count() const { return m_count; }

 private:
  ClipRecord* m_clip;
  int m_count = 0;
};

// Two-digit BCD, for example 0x59 gives 5*10+9 = 59 and Bcd(59) gives 0x59; only 0 to 99
// round-trip.
unsigned BcdValue(unsigned char byte) { return (byte >> 4) * 10u + (byte & 0x0F); }
unsigned char Bcd(unsigned value) {
  return static_cast<unsigned char>(((value / 10) << 4) | (value % 10));
}

// 30 frames per second for a day: 2,592,000 frames.
const long long kFramesPerDay = 24LL * 3600 * 30;

}  // namespace
}  // namespace clipkit

// The logger.

COutputLog::COutputLog() {
  // The counter is shared by every construction, so building a second logger in the process
  // aborts.
  static int built = 0;
  if (++built > 1) {
    fprintf(stderr, "clipkit: a second logger was built\n");
    abort();
  }
}

// The level word is prefixed to the message, and the line number goes to a parallel vector at the
// same index. The file name argument is dropped by every caller.
int COutputLog::Keep(const char* level, int line, const char* message) {
  m_lines.push_back(std::string(level) + " " + message);
  m_numbers.push_back(line);
  return 0;
}
int COutputLog::Error(const char*, int line, const char* message) {
  return Keep("error", line, message);
}
int COutputLog::Warn(const char*, int line, const char* message) {
  return Keep("warn", line, message);
}
int COutputLog::Info(const char*, int line, const char* message) {
  return Keep("info", line, message);
}
int COutputLog::Trace(const char*, int line, const char* message) {
  return Keep("trace", line, message);
}

// Clips.

IClip::~IClip() {}

CClip::CClip() : m_record(nullptr) {}
CClip::~CClip() {}

int CClip::GetName(std::string& name) {
  if (m_record == nullptr) return -1;
  name = m_record->name;
  return 0;
}

int CClip::GetSlotNumber(unsigned long& slot) {
  if (m_record == nullptr) return -1;
  slot = m_record->slot;
  return 0;
}

int CClip::GetDuration(unsigned long& duration) {
  if (m_record == nullptr) return -1;
  duration = m_record->duration;
  return 0;
}

// The same object serves as implementation and reference. If SetImp took no reference the count is
// still 0 and the object is deleted here; otherwise the getter's references decide its life.
// Returns 0 only when SetImp returned 1.
int CClip::GetVideoGetting(IVideoGetting& getter) {
  if (m_record == nullptr) return -1;
  clipkit::ClipVideo* video = new clipkit::ClipVideo(m_record);
  int taken = getter.SetImp(video, video);
  if (video->Count() == 0) delete video;
  return taken == 1 ? 0 : -1;
}

namespace q7_middle_clip_manager {

CClipIterator::CClipIterator() : m_at(0) {}
CClipIterator::~CClipIterator() {}

// A list takes clips once; a list that holds clips already refuses more.
int CClipIterator::Take(const std::vector<IClip*>& clips) {
  // A list takes clips only once; a second Take on a non-empty list returns -1 and keeps the first
  // clips.
  if (!m_clips.empty()) return -1;
  m_clips = clips;
  m_at = 0;
  return 0;
}

int CClipIterator::First() {
  m_at = 0;
  return 0;
}
int CClipIterator::Next() {
  // Next stops at the end, where IsEnd gives 1 and Current gives null.
  if (m_at >= m_clips.size()) return -1;
  ++m_at;
  return 0;
}
int CClipIterator::IsEnd() const { return m_at >= m_clips.size() ? 1 : 0; }
IClip* CClipIterator::Current() const { return m_at < m_clips.size() ? m_clips[m_at] : nullptr; }
// Reports an empty list as 7 and a non-empty one as 0.
int CClipIterator::IsEmpty() const { return m_clips.empty() ? 7 : 0; }
int CClipIterator::Count() const { return static_cast<int>(m_clips.size()); }

CRoot::~CRoot() {}

// Clips in order of their names, byte by byte; -1 (yes) when a comes first.
int CClipCompare::IsLessThan(IClip& a, IClip& b) {
  std::string nameA;
  std::string nameB;
  a.GetName(nameA);
  b.GetName(nameB);
  // Equal names give 0, so neither clip counts as first.
  return nameA < nameB ? -1 : 0;
}

}  // namespace q7_middle_clip_manager

CClipUtil::CClipUtil(IClip* clip) : m_clip(clip) {}
CClipUtil::~CClipUtil() {}

int CClipUtil::GetFrameRate(unsigned long& code, bool& flag) {
  if (m_clip == nullptr) return -1;
  // Every clip handle of this SDK is one of its clip records.
  const clipkit::ClipRecord* record = static_cast<clipkit::ClipRecord*>(m_clip);
  code = record->frameRate;
  flag = record->frameRateFlag;
  return 0;
}

// Shots.

namespace stereo {
StereoPairing::~StereoPairing() {}
int StereoPairing::Fill(q7_middle_clip_manager::CClipIterator& clips,
                        const std::vector<IClip*>& from) {
  return clips.Take(from);
}
}  // namespace stereo

CShot::CShot() : m_record(nullptr) {}
// Copies share the record pointer; no shot owns its record.
CShot::CShot(const CShot& other) : m_record(other.m_record) {}
CShot& CShot::operator=(const CShot& other) {
  m_record = other.m_record;
  return *this;
}
CShot::~CShot() {}

void CShot::Set(clipkit::ShotRecord* record) { m_record = record; }

stereo::StereoPairing* CShot::Get3DPair() const {
  return m_record != nullptr ? m_record->pair.get() : nullptr;
}

int CShot::GetClipList(q7_middle_clip_manager::CClipIterator& clips) const {
  if (m_record == nullptr) return -1;
  // -1 without a record; otherwise the shot's own clips go to the iterator through Take.
  return clips.Take(m_record->own);
}

CShotManager::~CShotManager() {}

// Video properties. IVideoGetting's, ICondition's and ICompare's destructors
// (and with them their type information) are libcamlink's.

CRefer::~CRefer() {}

CVideoGetting::CVideoGetting() {}
CVideoGetting::~CVideoGetting() {}

int CVideoGetting::GetCodec(CCodec& codec) {
  // -1 when no implementation has been set.
  IVideoGetting* imp = getImp();
  return imp != nullptr ? imp->GetCodec(codec) : -1;
}

int CVideoGetting::GetStartTimecode(CTimecode& timecode) {
  IVideoGetting* imp = getImp();
  return imp != nullptr ? imp->GetStartTimecode(timecode) : -1;
}

// Codecs: this SDK's own byte values.

CCodec::CCodec() : CCodec(0, 0, 0) {}
CCodec::CCodec(unsigned char first, unsigned char second, uint16_t word)
    : m_first(first), m_second(second), m_word(word) {}

const CCodec CCodec::LUMEN25(0x61, 0x25, 0x0A25);
const CCodec CCodec::LUMEN50(0x61, 0x50, 0x0A50);
const CCodec CCodec::LUMENHD(0x62, 0x99, 0x0AFF);
const CCodec CCodec::CONSUMER_DV(0x70, 0x01, 0x0D00);
const CCodec CCodec::HQI_720(0x03, 0x00, 0x0B72);
const CCodec CCodec::HQI_1080(0x7B, 0x00, 0x0000);

// Frame rates: the code's first byte is the whole-number rate.

CFrameRate::CFrameRate(unsigned long code)
    : m_rate(static_cast<unsigned char>(code >> 24)), m_code(code) {}
CFrameRate::~CFrameRate() {}

// Codes whose low byte is 0x7C have 1080 lines, all others 720.
int GetScanLine(const CCodec&, const CFrameRate& rate) {
  return (rate.Code() & 0xFF) == 0x7C ? 1080 : 720;
}

// Timecodes.

CTimecode::CTimecode() : m_standard(0), m_frames(0), m_valid(1) {}
CTimecode::~CTimecode() {}

int CTimecode::GetString(std::string& text, bool) const {
  if (m_valid == 0) return -1;
  char buf[48];
  // 108000 frames per hour and 1800 per minute at 30 fps. For example, 111695 frames reads as
  // 01:02:03:05.
  snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", m_frames / 108000,
           m_frames / 1800 % 60, m_frames / 30 % 60, m_frames % 30);
  text = buf;
  return 0;
}

int CTimecode::SetString(const std::string& text) {
  unsigned h, m, s, f;
  // Each field reads at most two digits. Out-of-range values return -1 and leave the stored frames
  // untouched.
  if (sscanf(text.c_str(), "%2u:%2u:%2u:%2u", &h, &m, &s, &f) != 4) return -1;
  if (h > 23 || m > 59 || s > 59 || f > 29) return -1;
  // For 01:02:03:05 this gives ((60+2)*60+3)*30+5 = 111695.
  m_frames = ((h * 60LL + m) * 60 + s) * 30 + f;
  m_valid = 1;
  return 0;
}

int CTimecode::GetDropFlag() { return 0; }

int CTimecode::GetTotalFrame(unsigned long* frames) const {
  // -1 for an invalid timecode or a null pointer.
  if (m_valid == 0 || frames == nullptr) return -1;
  *frames = static_cast<unsigned long>(m_frames);
  return 0;
}

int CTimecode::Increment(long frames) {
  if (m_valid == 0) return -1;
  // The count wraps into 0 to kFramesPerDay-1, also for negative steps. For example, 0 with -1
  // gives -1, then -1+2592000, so the result is 2591999, shown as 23:59:59:29.
  m_frames = ((m_frames + frames % clipkit::kFramesPerDay) % clipkit::kFramesPerDay +
              clipkit::kFramesPerDay) % clipkit::kFramesPerDay;
  return 0;
}

int CTimecode::SetVideoStd(unsigned long standard) {
  m_standard = standard;
  return 0;
}

int CTimecode::GetData(unsigned char* data) const {
  if (m_valid == 0 || data == nullptr) return -1;
  // The bytes run frames, seconds, minutes, hours, each in BCD, which is the order SetData reads
  // them back.
  data[0] = clipkit::Bcd(static_cast<unsigned>(m_frames % 30));
  data[1] = clipkit::Bcd(static_cast<unsigned>(m_frames / 30 % 60));
  data[2] = clipkit::Bcd(static_cast<unsigned>(m_frames / 1800 % 60));
  data[3] = clipkit::Bcd(static_cast<unsigned>(m_frames / 108000));
  return 0;
}

int CTimecode::SetData(unsigned char* data) {
  if (data == nullptr) return -1;
  // The masks keep 6 bits of the frame and hour bytes and 7 of the second and minute bytes before
  // decoding. Out-of-range values are then rejected without changing the timecode.
  unsigned f = clipkit::BcdValue(data[0] & 0x3F), s = clipkit::BcdValue(data[1] & 0x7F);
  unsigned m = clipkit::BcdValue(data[2] & 0x7F), h = clipkit::BcdValue(data[3] & 0x3F);
  if (h > 23 || m > 59 || s > 59 || f > 29) return -1;
  m_frames = ((h * 60LL + m) * 60 + s) * 30 + f;
  m_valid = 1;
  return 0;
}
