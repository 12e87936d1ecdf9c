#ifndef HOSTSIM_HANDLE_BODIES_H_
#define HOSTSIM_HANDLE_BODIES_H_

// What the opaque handles of the in-memory host's values point to. Only the
// in-memory host's own sources include this.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <tuple>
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

// Codec values are kept once each for the life of the process, so a codec
// value is a plain pointer to its bytes.
class CCodec::Handle {
 public:
  unsigned char first;
  unsigned char second;
  uint16_t word;

  bool operator<(const Handle& other) const {
    return std::tie(first, second, word) < std::tie(other.first, other.second, other.word);
  }
};

class CFrameRate::Handle {
 public:
  unsigned char rate;
  unsigned long code;
};

class CTimecode::Handle {
 public:
  unsigned char data[4];
  unsigned long videoStd;
  bool hasData;
};

#endif  // HOSTSIM_HANDLE_BODIES_H_
