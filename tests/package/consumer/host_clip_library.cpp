// The host's clip library as a camera without clips has it: every list is
// empty, every clip, video and timecode query fails and no shot has a 3D pair
// object. It defines what libcamlink calls of the clip library, so the
// consumer links without leaving any of the library's imports unresolved.

#include <hostlib/clip_library.h>

CClip::CClip() {}
CClip::~CClip() {}
int CClip::GetDuration(unsigned long&) { return -1; }
int CClip::GetSlotNumber(unsigned long&) { return -1; }
int CClip::GetName(std::string&) { return -1; }

CShot::CShot() {}
CShot::CShot(const CShot& other) : m_body(other.m_body) {}
CShot::~CShot() {}
int CShot::GetClipList(q7_middle_clip_manager::CClipIterator&) const { return 0; }
I3DPair* CShot::Get3DPair() const { return nullptr; }

namespace q7_middle_clip_manager {

CClipIterator::CClipIterator() : m_pos(0) {}
void CClipIterator::First() { m_pos = 0; }
void CClipIterator::Next() {
  if (m_pos < m_clips.size()) ++m_pos;
}
bool CClipIterator::IsEnd() const { return m_pos >= m_clips.size(); }
IClip* CClipIterator::Current() const { return IsEnd() ? nullptr : m_clips[m_pos]; }
bool CClipIterator::IsEmpty() const { return m_clips.empty(); }
void CClipIterator::Reverse() { m_pos = 0; }

bool CClipCompare::IsLessThan(IClip&, IClip&) { return false; }

}  // namespace q7_middle_clip_manager

// Video properties: no clip has any.
int CClip::GetVideoGetting(IVideoGetting&) { return -1; }

CClipUtil::CClipUtil(IClip* clip) : m_clip(clip) {}
int CClipUtil::GetFrameRate(unsigned long&, bool&) { return -1; }

CVideoGetting::CVideoGetting() {}
CVideoGetting::~CVideoGetting() {}
int CVideoGetting::GetCodec(CCodec&) { return -1; }
int CVideoGetting::GetStartTimecode(CTimecode&) { return -1; }
int CVideoGetting::GetEndTimecode(CTimecode&) { return -1; }
int CVideoGetting::GetFrameRateCode(unsigned long&) { return -1; }
int CVideoGetting::GetWidth(unsigned long&) { return -1; }
int CVideoGetting::GetHeight(unsigned long&) { return -1; }
int CVideoGetting::GetAspectRatio(unsigned long&) { return -1; }
int CVideoGetting::GetBitRate(unsigned long&) { return -1; }
int CVideoGetting::GetScanMode(unsigned long&) { return -1; }
int CVideoGetting::GetChromaFormat(unsigned long&) { return -1; }
int CVideoGetting::GetBitDepth(unsigned long&) { return -1; }
int CVideoGetting::GetGopLength(unsigned long&) { return -1; }
int CVideoGetting::GetFrameCount(unsigned long&) { return -1; }

// Codecs and frame rates: the constants exist, no clip has them.
const CCodec CCodec::LUMEN25;
const CCodec CCodec::LUMEN50;
const CCodec CCodec::LUMENHD;
const CCodec CCodec::CONSUMER_DV;
const CCodec CCodec::HQI_720;
const CCodec CCodec::HQI_1080;

CFrameRate::CFrameRate(unsigned long code)
    : m_rate(static_cast<unsigned char>(code >> 24)), m_code(code) {}
unsigned long GetScanLine(const CCodec&, const CFrameRate&) { return 0; }

// Timecodes: none can be set up.
CTimecode::CTimecode() : m_data{0, 0, 0, 0}, m_videoStd(0) {}
int CTimecode::SetData(unsigned char*) { return -1; }
int CTimecode::GetData(unsigned char*) const { return -1; }
int CTimecode::SetVideoStd(unsigned long) { return -1; }
int CTimecode::Increment(long) { return -1; }
int CTimecode::GetTotalFrame(unsigned long*) const { return -1; }
bool CTimecode::GetDropFlag() { return false; }
int CTimecode::SetString(const std::string&) { return -1; }
int CTimecode::GetString(std::string&, bool) const { return -1; }
