// The host's clip library as a camera without clips has it: every list is
// empty, every clip query fails and no shot has a 3D pair object. It defines
// what libcamlink calls of the clip library, so the consumer links without
// leaving any of the library's imports unresolved.

#include <hostlib/clip_library.h>

CClip::CClip() {}
CClip::~CClip() {}
int CClip::GetDuration(unsigned long&) const { return -1; }
int CClip::GetSlotNumber(unsigned long&) const { return -1; }
int CClip::GetName(std::string&) const { return -1; }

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
