// The clip iterator of the in-memory clip library: an ordered list of clip
// handles with a position.

#include <algorithm>

#include "hostlib/clip.h"
#include "hostsim/handle_bodies.h"

namespace q7_middle_clip_manager {

CClipIterator::CClipIterator() : m_handle(new Handle()) {}
CClipIterator::CClipIterator(const CClipIterator& other) : m_handle(new Handle(*other.m_handle)) {}
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a value copied onto itself is unchanged
CClipIterator& CClipIterator::operator=(const CClipIterator& other) {
  *m_handle = *other.m_handle;
  return *this;
}
CClipIterator::~CClipIterator() { delete m_handle; }

void CClipIterator::First() { m_handle->pos = 0; }

void CClipIterator::Next() {
  if (m_handle->pos < m_handle->clips.size()) ++m_handle->pos;
}

bool CClipIterator::IsEnd() const { return m_handle->pos >= m_handle->clips.size(); }

IClip* CClipIterator::Current() const {
  return IsEnd() ? nullptr : m_handle->clips[m_handle->pos];
}

bool CClipIterator::IsEmpty() const { return m_handle->clips.empty(); }

int CClipIterator::Count() const { return static_cast<int>(m_handle->clips.size()); }

void CClipIterator::Reverse() {
  std::reverse(m_handle->clips.begin(), m_handle->clips.end());
  m_handle->pos = 0;
}

}  // namespace q7_middle_clip_manager
