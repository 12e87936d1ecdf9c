// The clip iterator of the in-memory clip library: an ordered list of clip
// handles with a position.

#include <algorithm>

#include "hostlib/clip.h"

namespace q7_middle_clip_manager {

CClipIterator::CClipIterator() : m_pos(0) {}

void CClipIterator::First() { m_pos = 0; }

void CClipIterator::Next() {
  if (m_pos < m_clips.size()) ++m_pos;
}

bool CClipIterator::IsEnd() const { return m_pos >= m_clips.size(); }

IClip* CClipIterator::Current() const { return IsEnd() ? nullptr : m_clips[m_pos]; }

bool CClipIterator::IsEmpty() const { return m_clips.empty(); }

int CClipIterator::Count() const { return static_cast<int>(m_clips.size()); }

void CClipIterator::Reverse() {
  std::reverse(m_clips.begin(), m_clips.end());
  m_pos = 0;
}

void CClipIterator::Clear() {
  m_clips.clear();
  m_pos = 0;
}

void CClipIterator::Add(IClip* clip) { m_clips.push_back(clip); }

}  // namespace q7_middle_clip_manager
