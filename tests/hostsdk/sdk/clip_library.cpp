// The second host SDK's clip library and logger.

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "camlink_host_sdk.h"
#include "records.h"

namespace testsdk {

// Aborts the process when either guard word no longer equals kGuard. Each checked method calls it
// first, so a write that spilled over a value's fields stops the run at the next use instead of
// being read back as data.
void CheckGuards(uint32_t head, uint32_t tail, const char* what) {
  if (head != kGuard || tail != kGuard) {
    fprintf(stderr, "testsdk: the guard words of a %s were overwritten\n", what);
    abort();
  }
}

// The record keeps its own copy of the name, while codec, frame rate and start timecode keep their
// member defaults until the host assigns them.
ClipRecord::ClipRecord(const std::string& clipName, unsigned long clipSlot,
                       unsigned long clipDuration)
    : name(clipName), slot(clipSlot), duration(clipDuration) {}
ClipRecord::~ClipRecord() {}

int ClipRecord::TESTSDK_NAME(GetName, Title)(std::string& out) {
  out = name;
  return 0;
}

// Points the handle at this record without copying or owning it, so the record must outlive every
// CClip filled here.
int ClipRecord::TESTSDK_NAME(GetClip, FillClip)(CClip& clip) {
  clip.Set(this);
  return 0;
}

PairRecord::~PairRecord() {}

// Replaces the iterator's list with a copy of the right pointers and rewinds it to position 0; the
// clips themselves stay shared.
int PairRecord::TESTSDK_NAME(GetRightClipList, RightEye)(
    q7_middle_clip_manager::CClipIterator& clips) {
  clips.Assign(right);
  return 0;
}

Card::~Card() {}

// The card owns the new record through its unique_ptr, so the returned reference stays valid when
// m_clips grows: reallocation moves the pointers, not the records. Every clip added here gets the
// card's slot.
ClipRecord& Card::Add(const std::string& name, unsigned long duration) {
  m_clips.emplace_back(new ClipRecord(name, m_slot, duration));
  return *m_clips.back();
}

int Card::TESTSDK_NAME(Search, FirstWhere)(CClip& clip,
                                            q7_middle_clip_manager::ICondition& condition,
                                            q7_middle_clip_manager::ICompare& order) {
  // Keeps the matching clip that order ranks first. A candidate replaces best only when it
  // strictly precedes it, so among equal clips the earliest added wins; e.g. matches A, B, C where
  // B and C tie and both precede A give B.
  ClipRecord* best = nullptr;
  for (const std::unique_ptr<ClipRecord>& candidate : m_clips) {
    if (!condition.TESTSDK_NAME(IsMatch, Accepts)(*candidate)) continue;
    if (best == nullptr || order.TESTSDK_NAME(Compare, Precedes)(*candidate, *best)) best = candidate.get();
  }
  // No clip matched, so clip is left as it was.
  if (best == nullptr) return -1;
  clip.Set(best);
  return 0;
}

// Exact, case-sensitive comparison; with duplicate names the earliest added clip is returned, and
// -1 leaves clip unchanged.
int Card::TESTSDK_NAME(FindClip, ClipNamed)(const std::string& name, CClip& clip) {
  for (const std::unique_ptr<ClipRecord>& candidate : m_clips) {
    if (candidate->name == name) {
      clip.Set(candidate.get());
      return 0;
    }
  }
  return -1;
}

namespace {

// The video properties of one clip; the last release destroys it.
class ClipVideo : public IVideoGetting, public CRefer {
 public:
  // Holds the record by raw pointer, so the record must outlive this object. The count starts at
  // 0, meaning nothing owns the object until something calls AddRef.
  explicit ClipVideo(ClipRecord* clip) : m_clip(clip) {}
  // This object's own SetImp does nothing and reports 0.
  int SetImp(IVideoGetting*, CRefer*) override { return 0; }
  // Decodes the record's four BCD bytes through CTimecode::SetData; a byte out of range makes it
  // return -1 and leaves timecode untouched.
  int GetStartTimecode(CTimecode& timecode) override {
    unsigned char bytes[4];
    std::copy(m_clip->startTimecode, m_clip->startTimecode + 4, bytes);
    return timecode.SetData(bytes);
  }
  int GetCodec(CCodec& codec) override {
    codec = m_clip->codec;
    return 0;
  }
  void AddRef() override { ++m_count; }
  // Dropping the last reference deletes the object, so no member may be touched after that call.
  void Release() override {
    if (--m_count == 0) delete this;
  }
  // Lets GetVideoGetting tell whether any reference was taken during SetImp.
  int Count() const { return m_count; }

 private:
  ClipRecord* m_clip;
  int m_count = 0;
};

// Reads two BCD digits from one byte: 0x56 gives 5 * 10 + 6 = 56.
unsigned BcdValue(unsigned char byte) { return (byte >> 4) * 10u + (byte & 0x0F); }
// Inverse of BcdValue: 56 gives (5 << 4) | 6 = 0x56. Each caller in this file passes a value under
// 60.
unsigned char Bcd(unsigned value) {
  return static_cast<unsigned char>(((value / 10) << 4) | (value % 10));
}

// 24 hours * 3600 seconds * 30 frames = 2592000, so every count here stays in [0, 2591999].
const long long kFramesPerDay = 24LL * 3600 * 30;

}  // namespace
}  // namespace testsdk

using testsdk::CheckGuards;
using testsdk::kGuard;

// The logger.

#if defined(TESTSDK_LETTER)
// GetInstance is the header's: a second logger means that a copy of it lives
// on elsewhere, and lines logged there would never reach this host.
COutputLog::COutputLog() {
  // Counts constructions over the whole run; the second one aborts before it can collect lines of
  // its own.
  static int built = 0;
  if (++built > 1) {
    fprintf(stderr, "testsdk: a second logger was built\n");
    abort();
  }
}
#else
COutputLog::COutputLog() {}

// Function-local static: it is built on the first call, exactly once even when threads race on
// that call, and every caller gets the same object.
COutputLog* COutputLog::GetInstance() {
  static COutputLog log;
  return &log;
}
#endif

// The file and line arguments are dropped. Each level stores its word plus the message, e.g.
// Warn(f, 3, "low") stores "warn low". Lines pile up in call order without limit.
void COutputLog::Error(const char*, long, const char* message) {
  m_lines.push_back(std::string("error ") + message);
}
void COutputLog::Warn(const char*, long, const char* message) {
  m_lines.push_back(std::string("warn ") + message);
}
void COutputLog::Info(const char*, long, const char* message) {
  m_lines.push_back(std::string("info ") + message);
}
void COutputLog::Trace(const char*, long, const char* message) {
  m_lines.push_back(std::string("trace ") + message);
}

// Clips.

IClip::~IClip() {}

// A default clip has no record, so every getter fails with -1 and leaves its output alone.
CClip::CClip() : m_head(kGuard), m_label(), m_record(nullptr), m_spare(), m_tail(kGuard) {}
// Delegating to the default constructor gives the copy its own guard words. Only the record
// pointer is shared, so both handles see the same record.
CClip::CClip(const CClip& other) : CClip() { m_record = other.m_record; }
CClip& CClip::operator=(const CClip& other) {
  // Only this object's guards are checked; the source is read as it is.
  CheckGuards(m_head, m_tail, "CClip");
  m_record = other.m_record;
  return *this;
}
CClip::~CClip() { CheckGuards(m_head, m_tail, "CClip"); }

void CClip::Set(testsdk::ClipRecord* record) {
  CheckGuards(m_head, m_tail, "CClip");
  m_record = record;
}

int CClip::GetName(std::string& name) {
  CheckGuards(m_head, m_tail, "CClip");
  if (m_record == nullptr) return -1;
  name = m_record->name;
  return 0;
}

int CClip::GetSlotNumber(unsigned long& slot) {
  CheckGuards(m_head, m_tail, "CClip");
  if (m_record == nullptr) return -1;
  slot = m_record->slot;
  return 0;
}

int CClip::GetDuration(unsigned long& duration) {
  CheckGuards(m_head, m_tail, "CClip");
  if (m_record == nullptr) return -1;
  duration = m_record->duration;
  return 0;
}

int CClip::GetVideoGetting(IVideoGetting& getter) {
  CheckGuards(m_head, m_tail, "CClip");
  if (m_record == nullptr) return -1;
  // The new ClipVideo starts with a count of 0. If SetImp took no reference the count is still 0
  // and the object is deleted here; otherwise the last Release frees it.
  testsdk::ClipVideo* video = new testsdk::ClipVideo(m_record);
  int taken = getter.SetImp(video, video);
  if (video->Count() == 0) delete video;
  // Only a SetImp result of exactly 1 counts as success.
  return taken == 1 ? 0 : -1;
}

namespace q7_middle_clip_manager {

// Starts empty at position 0, which is already the end.
CClipIterator::CClipIterator() : m_head(kGuard), m_position(0), m_spare(), m_tail(kGuard) {}
// Copies both the pointer list and the position, so the copy walks on its own while the IClip
// objects stay shared.
CClipIterator::CClipIterator(const CClipIterator& other) : CClipIterator() {
  m_clips = other.m_clips;
  m_position = other.m_position;
}
CClipIterator& CClipIterator::operator=(const CClipIterator& other) {
  CheckGuards(m_head, m_tail, "CClipIterator");
  m_clips = other.m_clips;
  m_position = other.m_position;
  return *this;
}
CClipIterator::~CClipIterator() { CheckGuards(m_head, m_tail, "CClipIterator"); }

// Takes a copy of clips and rewinds, so later changes to the caller's vector never reach the
// iterator.
void CClipIterator::Assign(const std::vector<IClip*>& clips) {
  CheckGuards(m_head, m_tail, "CClipIterator");
  m_clips = clips;
  m_position = 0;
}

void CClipIterator::TESTSDK_NAME(Reverse, TurnRound)() {
  CheckGuards(m_head, m_tail, "CClipIterator");
  // Reverses the list in place and rewinds, so Current then gives the former last clip.
  std::reverse(m_clips.begin(), m_clips.end());
  m_position = 0;
}
bool CClipIterator::TESTSDK_NAME(IsEmpty, HoldsNone)() const { return m_clips.empty(); }
// True both on an empty list and once Next has passed the last clip.
bool CClipIterator::TESTSDK_NAME(IsEnd, PastLast)() const {
  return m_position >= m_clips.size();
}
IClip* CClipIterator::TESTSDK_NAME(Current, Here)() const {
  // Gives null past the end instead of reading beyond the vector.
  return m_position >= m_clips.size() ? nullptr : m_clips[m_position];
}
void CClipIterator::TESTSDK_NAME(Next, Step)() {
  CheckGuards(m_head, m_tail, "CClipIterator");
  // Stops at size(), so extra calls keep the iterator at the end and the position never grows
  // further.
  if (m_position < m_clips.size()) ++m_position;
}
void CClipIterator::TESTSDK_NAME(First, Rewind)() {
  CheckGuards(m_head, m_tail, "CClipIterator");
  m_position = 0;
}

#if !defined(TESTSDK_LETTER)
ICondition::~ICondition() {}
ICompare::~ICompare() {}
#endif
CRoot::~CRoot() {}

// Orders by name with std::string's operator<, byte by byte, so "A10" sorts before "A9".
bool CClipCompare::IsLessThan(IClip& a, IClip& b) {
  std::string nameA;
  std::string nameB;
  a.TESTSDK_NAME(GetName, Title)(nameA);
  b.TESTSDK_NAME(GetName, Title)(nameB);
  return nameA < nameB;
}

}  // namespace q7_middle_clip_manager

CClipUtil::CClipUtil(IClip* clip) : m_head(kGuard), m_spare(), m_clip(clip), m_tail(kGuard) {}
CClipUtil::~CClipUtil() { CheckGuards(m_head, m_tail, "CClipUtil"); }

int CClipUtil::GetFrameRate(unsigned long& code, bool& flag) {
  CheckGuards(m_head, m_tail, "CClipUtil");
  if (m_clip == nullptr) return -1;
  // Every clip handle of this SDK is one of its clip records.
  const testsdk::ClipRecord* record = static_cast<testsdk::ClipRecord*>(m_clip);
  // The record's raw code and flag, by default 0x1E00007C and false.
  code = record->frameRate;
  flag = record->frameRateFlag;
  return 0;
}

// Shots.

I3DPair::~I3DPair() {}

CShot::CShot() : m_head(kGuard), m_record(nullptr), m_spare(), m_tail(kGuard) {}
CShot::CShot(const CShot& other) : CShot() { m_record = other.m_record; }
CShot& CShot::operator=(const CShot& other) {
  CheckGuards(m_head, m_tail, "CShot");
  m_record = other.m_record;
  return *this;
}
CShot::~CShot() { CheckGuards(m_head, m_tail, "CShot"); }

// Stores a non-owning pointer, so the shot record must outlive this handle and all its copies.
void CShot::Set(testsdk::ShotRecord* record) { m_record = record; }

I3DPair* CShot::TESTSDK_NAME(Get3DPair, Pairing)() const {
  CheckGuards(m_head, m_tail, "CShot");
  // The pair stays owned by the record's unique_ptr. The result is null when there is no record or
  // no pair.
  return m_record != nullptr ? m_record->pair.get() : nullptr;
}

int CShot::GetClipList(q7_middle_clip_manager::CClipIterator& clips) const {
  CheckGuards(m_head, m_tail, "CShot");
  if (m_record == nullptr) return -1;
  // Copies the shot's own clip list into clips and rewinds it; the -1 path leaves clips unchanged.
  clips.Assign(m_record->own);
  return 0;
}

CShotManager::~CShotManager() {}

// Video properties.

CRefer::~CRefer() {}
#if !defined(TESTSDK_LETTER)
IVideoGetting::~IVideoGetting() {}
#endif

CVideoGetting::CVideoGetting() : m_head(kGuard), m_spare(), m_tail(kGuard) {}
CVideoGetting::~CVideoGetting() { CheckGuards(m_head, m_tail, "CVideoGetting"); }

int CVideoGetting::GetStartTimecode(CTimecode& timecode) {
  CheckGuards(m_head, m_tail, "CVideoGetting");
  // Forwards to the implementation from getImp(). With none set it returns -1 and leaves the
  // output unchanged.
  IVideoGetting* imp = getImp();
  return imp != nullptr ? imp->GetStartTimecode(timecode) : -1;
}

int CVideoGetting::GetCodec(CCodec& codec) {
  CheckGuards(m_head, m_tail, "CVideoGetting");
  IVideoGetting* imp = getImp();
  return imp != nullptr ? imp->GetCodec(codec) : -1;
}

// Codecs: this SDK's own byte values; a first byte of 3, a second byte of 0
// or a word of 0 in the two intra-frame families stands for any value.

CCodec::CCodec() : CCodec(0, 0, 0) {}
#if defined(TESTSDK_LETTER)
CCodec::CCodec(unsigned char first, unsigned char second, uint16_t word)
    : m_first(first), m_second(second), m_word(word) {}
CCodec::CCodec(const CCodec& other) = default;
CCodec& CCodec::operator=(const CCodec& other) = default;
CCodec::~CCodec() {}
#else
CCodec::CCodec(unsigned char first, unsigned char second, uint16_t word)
    : m_head(kGuard), m_word(word), m_spare(), m_second(second), m_first(first), m_tail(kGuard) {}
// Delegates to the three-byte constructor so the copy gets guard words of its own.
CCodec::CCodec(const CCodec& other) : CCodec(other.m_first, other.m_second, other.m_word) {}
CCodec& CCodec::operator=(const CCodec& other) {
  CheckGuards(m_head, m_tail, "CCodec");
  m_first = other.m_first;
  m_second = other.m_second;
  m_word = other.m_word;
  return *this;
}
CCodec::~CCodec() { CheckGuards(m_head, m_tail, "CCodec"); }
uint16_t CCodec::Word() const { return m_word; }
unsigned char CCodec::Second() const { return m_second; }
unsigned char CCodec::First() const { return m_first; }
#endif

const CCodec CCodec::LUMEN25(0x61, 0x25, 0x0A25);
const CCodec CCodec::LUMEN50(0x61, 0x50, 0x0A50);
const CCodec CCodec::LUMENHD(0x62, 0x99, 0x0AFF);
const CCodec CCodec::CONSUMER_DV(0x70, 0x01, 0x0D00);
const CCodec CCodec::HQI_720(0x03, 0x00, 0x0B72);
const CCodec CCodec::HQI_1080(0x7B, 0x00, 0x0000);

// Frame rates: the code's first byte is the whole-number rate.

#if defined(TESTSDK_LETTER)
CFrameRate::CFrameRate(unsigned long code)
    : m_rate(static_cast<unsigned char>(code >> 24)), m_code(code), m_tail(kGuard) {}
CFrameRate::CFrameRate(const CFrameRate& other) : CFrameRate(other.m_code) {}
CFrameRate& CFrameRate::operator=(const CFrameRate& other) {
  CheckGuards(kGuard, m_tail, "CFrameRate");
  m_code = other.m_code;
  m_rate = other.m_rate;
  return *this;
}
CFrameRate::~CFrameRate() { CheckGuards(kGuard, m_tail, "CFrameRate"); }
#else
// The rate is bits 24 to 31 of the code: 0x1E00007C gives 0x1E, that is 30.
CFrameRate::CFrameRate(unsigned long code)
    : m_head(kGuard), m_code(code), m_spare(), m_rate(static_cast<unsigned char>(code >> 24)),
      m_tail(kGuard) {}
CFrameRate::CFrameRate(const CFrameRate& other) : CFrameRate(other.m_code) {}
CFrameRate& CFrameRate::operator=(const CFrameRate& other) {
  CheckGuards(m_head, m_tail, "CFrameRate");
  m_code = other.m_code;
  m_rate = other.m_rate;
  return *this;
}
CFrameRate::~CFrameRate() { CheckGuards(m_head, m_tail, "CFrameRate"); }
unsigned char CFrameRate::GetRate() const { return m_rate; }
#endif
unsigned long CFrameRate::Code() const { return m_code; }

// Codes whose low byte is 0x7C have 1080 lines, all others 720.
unsigned long GetScanLine(const CCodec&, const CFrameRate& rate) {
  // Only the rate code's low byte decides, and the codec is ignored. 0x1E00007C gives 1080, while
  // 0x1E000058 would give 720.
  return (rate.Code() & 0xFF) == 0x7C ? 1080 : 720;
}

// Timecodes.

CTimecode::CTimecode()
    : m_head(kGuard), m_standard(0), m_frames(0), m_valid(true), m_tail(kGuard) {}
// Delegating to the default constructor first puts the guard words in place, because operator=
// checks them before copying.
CTimecode::CTimecode(const CTimecode& other) : CTimecode() { *this = other; }
CTimecode& CTimecode::operator=(const CTimecode& other) {
  CheckGuards(m_head, m_tail, "CTimecode");
  m_standard = other.m_standard;
  m_frames = other.m_frames;
  m_valid = other.m_valid;
  return *this;
}
CTimecode::~CTimecode() { CheckGuards(m_head, m_tail, "CTimecode"); }

int CTimecode::GetString(std::string& text, bool) const {
  if (!m_valid) return -1;
  char buf[48];
  // Splits the count at 30 frames a second whatever the standard: 108000 frames an hour, 1800 a
  // minute, 30 a second. So 2591999 prints as 23:59:59:29.
  snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", m_frames / 108000,
           m_frames / 1800 % 60, m_frames / 30 % 60, m_frames % 30);
  text = buf;
  return 0;
}

int CTimecode::SetString(const std::string& text) {
  unsigned h, m, s, f;
  // All four fields must be read, each at most two digits; "1:2" fails here.
  if (sscanf(text.c_str(), "%2u:%2u:%2u:%2u", &h, &m, &s, &f) != 4) return -1;
  // The range check comes before any write, so a refused label leaves the count unchanged.
  if (h > 23 || m > 59 || s > 59 || f > 29) return -1;
  // "01:00:00:05" gives ((1 * 60 + 0) * 60 + 0) * 30 + 5 = 108005. A successful set also makes the
  // timecode valid again.
  m_frames = ((h * 60LL + m) * 60 + s) * 30 + f;
  m_valid = true;
  return 0;
}

bool CTimecode::GetDropFlag() { return false; }

int CTimecode::GetTotalFrame(unsigned long* frames) const {
  if (!m_valid || frames == nullptr) return -1;
  *frames = static_cast<unsigned long>(m_frames);
  return 0;
}

int CTimecode::Increment(long frames) {
  if (!m_valid) return -1;
  // Reduces the step first, then adds a whole day once more so a negative sum wraps. From 0,
  // Increment(-1) gives (-1 + 2592000) % 2592000 = 2591999, and any whole number of days changes
  // nothing.
  m_frames = ((m_frames + frames % testsdk::kFramesPerDay) % testsdk::kFramesPerDay +
              testsdk::kFramesPerDay) % testsdk::kFramesPerDay;
  return 0;
}

// The standard is stored, but the counting methods in this file still use 30 frames a second.
int CTimecode::SetVideoStd(unsigned long standard) {
  CheckGuards(m_head, m_tail, "CTimecode");
  m_standard = standard;
  return 0;
}

int CTimecode::GetData(unsigned char* data) const {
  CheckGuards(m_head, m_tail, "CTimecode");
  if (!m_valid || data == nullptr) return -1;
  // BCD with the lowest unit first: 12:34:56:07 gives 0x07, 0x56, 0x34, 0x12.
  data[0] = testsdk::Bcd(static_cast<unsigned>(m_frames % 30));
  data[1] = testsdk::Bcd(static_cast<unsigned>(m_frames / 30 % 60));
  data[2] = testsdk::Bcd(static_cast<unsigned>(m_frames / 1800 % 60));
  data[3] = testsdk::Bcd(static_cast<unsigned>(m_frames / 108000));
  return 0;
}

int CTimecode::SetData(unsigned char* data) {
  CheckGuards(m_head, m_tail, "CTimecode");
  if (data == nullptr) return -1;
  // The top bits of each byte are masked off before decoding, so only the digit bits count toward
  // the value.
  unsigned f = testsdk::BcdValue(data[0] & 0x3F), s = testsdk::BcdValue(data[1] & 0x7F);
  unsigned m = testsdk::BcdValue(data[2] & 0x7F), h = testsdk::BcdValue(data[3] & 0x3F);
  // Validated before any write, so a refused byte leaves the count and validity as they were.
  if (h > 23 || m > 59 || s > 59 || f > 29) return -1;
  m_frames = ((h * 60LL + m) * 60 + s) * 30 + f;
  m_valid = true;
  return 0;
}
