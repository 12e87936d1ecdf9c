#ifndef HOSTSIM_HANDLE_BODIES_H_
#define HOSTSIM_HANDLE_BODIES_H_

// What the opaque handles of the in-memory host's values point to. Only the
// in-memory host's own sources include this.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "hostlib/clip_library.h"

class CClipBody;
class CShotBody;

class CClip::Handle {
 public:
  std::shared_ptr<CClipBody> body;
};

class CShot::Handle {
 public:
  std::shared_ptr<CShotBody> body;
};

class q7_middle_clip_manager::CClipIterator::Handle {
 public:
  std::vector<IClip*> clips;
  size_t pos = 0;
};

class CClipUtil::Handle {
 public:
  IClip* clip = nullptr;
};

class CFrameRate::Handle {
 public:
  unsigned long code;
};

class CTimecode::Handle {
 public:
  unsigned char data[4];
  unsigned long videoStd;
  bool hasData;
};

#endif  // HOSTSIM_HANDLE_BODIES_H_
