// The host's clip library as a camera without clips has it: every list is
// empty, every clip, video and timecode query fails and no shot has a 3D pair
// object. It defines what libcamlink calls of the clip library, so the
// consumer links without leaving any of the library's imports unresolved.
// No value needs anything behind its handle: the handles stay null.

#include <hostlib/clip_library.h>

CClip::CClip() : m_handle(nullptr) {}
CClip::~CClip() {}
int CClip::GetDuration(unsigned long&) { return -1; }
int CClip::GetSlotNumber(unsigned long&) { return -1; }
int CClip::GetName(std::string&) { return -1; }

CShot::CShot() : m_handle(nullptr) {}
CShot::CShot(const CShot&) : m_handle(nullptr) {}
CShot::~CShot() {}
int CShot::GetClipList(q7_middle_clip_manager::CClipIterator&) const { return 0; }
I3DPair* CShot::Get3DPair() const { return nullptr; }

namespace q7_middle_clip_manager {

CClipIterator::CClipIterator() : m_handle(nullptr) {}
CClipIterator::~CClipIterator() {}
void CClipIterator::First() {}
void CClipIterator::Next() {}
bool CClipIterator::IsEnd() const { return true; }
IClip* CClipIterator::Current() const { return nullptr; }
bool CClipIterator::IsEmpty() const { return true; }
void CClipIterator::Reverse() {}

bool CClipCompare::IsLessThan(IClip&, IClip&) { return false; }

}  // namespace q7_middle_clip_manager

// Video properties: no clip has any.
int CClip::GetVideoGetting(IVideoGetting&) { return -1; }

CClipUtil::CClipUtil(IClip*) : m_handle(nullptr) {}
CClipUtil::~CClipUtil() {}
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

// Codecs and frame rates: the constants exist (all zero bytes), no clip has
// them. libcamlink reads a codec's four bytes and a frame rate's first byte
// itself; their accessors are not needed.
CCodec::CCodec() : m_first(0), m_second(0), m_word(0) {}
CCodec::~CCodec() {}
const CCodec CCodec::LUMEN25;
const CCodec CCodec::LUMEN50;
const CCodec CCodec::LUMENHD;
const CCodec CCodec::CONSUMER_DV;
const CCodec CCodec::HQI_720;
const CCodec CCodec::HQI_1080;

CFrameRate::CFrameRate(unsigned long) : m_rate(0), m_handle(nullptr) {}
CFrameRate::~CFrameRate() {}
unsigned long GetScanLine(const CCodec&, const CFrameRate&) { return 0; }

// Timecodes: none can be set up.
CTimecode::CTimecode() : m_handle(nullptr) {}
CTimecode::~CTimecode() {}
int CTimecode::SetData(unsigned char*) { return -1; }
int CTimecode::GetData(unsigned char*) const { return -1; }
int CTimecode::SetVideoStd(unsigned long) { return -1; }
int CTimecode::Increment(long) { return -1; }
int CTimecode::GetTotalFrame(unsigned long*) const { return -1; }
bool CTimecode::GetDropFlag() { return false; }
int CTimecode::SetString(const std::string&) { return -1; }
int CTimecode::GetString(std::string&, bool) const { return -1; }
