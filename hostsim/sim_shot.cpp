// Shots, 3D pair objects and the CShot values of the in-memory clip library.

#include "hostsim/sim_shot.h"

#include <algorithm>
#include <utility>

#include "hostsim/handle_bodies.h"
#include "hostsim/handles.h"

namespace hostsim {
namespace {

// Turns the owned clip pointers into the raw IClip pointers a list holds; null places stay null,
// and the pointers stay valid only while the owner of `from` keeps those clips.
void Fill(q7_middle_clip_manager::CClipIterator& clips,
          const std::vector<std::shared_ptr<SimClip>>& from) {
  std::vector<IClip*> handles;
  handles.reserve(from.size());
  for (const std::shared_ptr<SimClip>& clip : from) handles.push_back(clip.get());
  HandleAccess::Fill(clips, handles);
}

}  // namespace

// Value-initializing m_answers makes all seven answers start false.
Sim3DPair::Sim3DPair() : m_answers() {}

Sim3DPair::~Sim3DPair() {}

Sim3DPair& Sim3DPair::AddRight(SimClip& clip) {
  m_right.push_back(clip.shared_from_this());
  return *this;
}

Sim3DPair& Sim3DPair::AddLeft(SimClip& clip) {
  m_left.push_back(clip.shared_from_this());
  return *this;
}

Sim3DPair& Sim3DPair::Set(PairQuery query, bool answer) {
  m_answers[static_cast<int>(query)] = answer;
  return *this;
}

Sim3DPair& Sim3DPair::OnRightClipList(std::function<void()> hook) {
  m_onRightClipList = std::move(hook);
  return *this;
}

int Sim3DPair::GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) {
  // The hook runs before the failure check, so it still runs when the right list is set to fail.
  if (m_onRightClipList) m_onRightClipList();
  if (int code = ResultOf(Op::kRightClipList)) return code;
  Fill(clips, m_right);
  return 0;
}

int Sim3DPair::GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) {
  // The left list shares the kRightClipList switch with the right list, and no hook runs here.
  if (int code = ResultOf(Op::kRightClipList)) return code;
  Fill(clips, m_left);
  return 0;
}

// Each SimShot gets a fresh body at construction, so its builders never meet a null body; copies
// made afterwards share that body.
SimShot::SimShot() { HandleAccess::SetBody(*this, std::make_shared<CShotBody>()); }

SimShot& SimShot::Add(SimClip& clip) {
  BodyOf(*this)->AddClip(clip);
  return *this;
}

SimShot& SimShot::AddNullClip() {
  BodyOf(*this)->AddNullClip();
  return *this;
}

SimShot& SimShot::AddRight(SimClip& clip) {
  Pair().AddRight(clip);
  return *this;
}

// Makes the pair object on the body at the first call; until then CShot::Get3DPair answers null.
Sim3DPair& SimShot::Pair() { return BodyOf(*this)->MakePair(); }

SimShot& SimShot::Fail(Op op, int code) {
  BodyOf(*this)->Fail(op, code);
  return *this;
}

SimShot& SimShot::Heal(Op op) {
  BodyOf(*this)->Heal(op);
  return *this;
}

}  // namespace hostsim

CShotBody::CShotBody() {}

// Unregisters this body from each clip it held, so no clip's holder list goes on naming a
// destroyed shot; null places are skipped.
CShotBody::~CShotBody() {
  for (const std::shared_ptr<CClipBody>& clip : m_clips) {
    if (clip) clip->RemoveHolder(this);
  }
}

void CShotBody::AddClip(hostsim::SimClip& clip) {
  m_clips.push_back(clip.shared_from_this());
  // Registering as a holder is what lets the shot manager find this shot from the clip.
  clip.AddHolder(this);
}

void CShotBody::AddNullClip() { m_clips.push_back(nullptr); }

// Looks in the clip's holder list rather than scanning m_clips; a null clip place cannot be passed
// here.
bool CShotBody::Holds(const CClipBody* clip) const {
  const std::vector<const CShotBody*>& holders = clip->Holders();
  return std::find(holders.begin(), holders.end(), this) != holders.end();
}

int CShotBody::GetClipList(q7_middle_clip_manager::CClipIterator& clips) const {
  if (int code = ResultOf(hostsim::Op::kOwnClipList)) return code;
  hostsim::Fill(clips, m_clips);
  return 0;
}

hostsim::Sim3DPair& CShotBody::MakePair() {
  if (!m_pair) m_pair.reset(new hostsim::Sim3DPair());
  return *m_pair;
}

// CShot: a value that refers to a shot body; an empty value has no clips and
// no 3D pair object.

CShot::CShot() : m_handle(nullptr) {}
// Starts with no handle, so the assignment allocates one only when the source has a body.
CShot::CShot(const CShot& other) : m_handle(nullptr) { *this = other; }
CShot& CShot::operator=(const CShot& other) {
  // Copying an empty value into an empty one makes no handle.
  if (this != &other && (m_handle != nullptr || hostsim::BodyOf(other))) {
    hostsim::HandleAccess::SetBody(*this, hostsim::BodyOf(other));
  }
  return *this;
}
CShot::~CShot() { delete m_handle; }

int CShot::GetClipList(q7_middle_clip_manager::CClipIterator& clips) const {
  const std::shared_ptr<CShotBody>& body = hostsim::BodyOf(*this);
  // An empty value answers -1.
  return body ? body->GetClipList(clips) : -1;
}

I3DPair* CShot::Get3DPair() const {
  const std::shared_ptr<CShotBody>& body = hostsim::BodyOf(*this);
  return body ? body->Pair() : nullptr;
}
