#ifndef CAMLINK_SIM_CAMERA_LIBRARY_H_
#define CAMLINK_SIM_CAMERA_LIBRARY_H_

// One camera's in-memory clip library, built from the recording tables for
// the camera's role: its own two cards, on the 3D master also the slave's two
// cards as it sees them (slots 2 and 3), and its shots.

#include <set>
#include <string>
#include <vector>

#include "camlink/lk_types.h"
#include "hostsim/clip_library.h"

namespace camsim {

class CameraLibrary {
 public:
  explicit CameraLibrary(LK_MACHINE_ID role);
  CameraLibrary(const CameraLibrary&) = delete;
  CameraLibrary& operator=(const CameraLibrary&) = delete;

  // The card roots of the camera's own slots 0 and 1, as the pairing and
  // search operations take them.
  q7_middle_clip_manager::CRoot** Roots() { return m_roots; }
  hostsim::SimCard& OwnCard(unsigned long slot) { return m_own[slot]; }
  hostsim::SimShotManager& Shots() { return m_shots; }

  // Shot `index` (0-based; synchronized playback numbers shots from 1), or null.
  hostsim::SimShot* Shot(size_t index);
  size_t ShotCount() const { return m_shotList.size(); }
  std::vector<CShot*> AllShots();

  // On the 3D master: a right-eye clip on the slave's card, as the master
  // sees it. Null when there is no such clip.
  hostsim::SimClip* SlaveClipSeenByMaster(const std::string& name);
  // On the 3D master, once the slave has deleted a right-eye clip: the clip
  // leaves the master's view of the slave's card and its 3D shot. False when
  // there was no such clip.
  bool ForgetRightEyeClip(const std::string& name);

  // A shot named by its own clips, "A+B"; "(no clips)" for an empty shot.
  static std::string ShotName(const CShot& shot);

 private:
  void Build3DMaster();
  void Make3DMasterShots();
  void Build3DSlave();
  void BuildSync(bool master);

  hostsim::SimCard m_own[2] = {hostsim::SimCard(0), hostsim::SimCard(1)};
  hostsim::SimCard m_slaveSeen[2] = {hostsim::SimCard(2), hostsim::SimCard(3)};
  q7_middle_clip_manager::CRoot* m_roots[2] = {&m_own[0], &m_own[1]};
  hostsim::SimShotManager m_shots;
  std::vector<hostsim::SimShot*> m_shotList;
  std::set<std::string> m_forgotten;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_CAMERA_LIBRARY_H_
