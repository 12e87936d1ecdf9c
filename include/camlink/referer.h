#ifndef CAMLINK_REFERER_H_
#define CAMLINK_REFERER_H_

#include <stddef.h>

#include "hostlib/video.h"

// Holds an implementation and the reference that keeps it alive. The clip
// library's accessors (CVideoGetting) are built on it.
template <class Interface>
class CReferer : public Interface {
 public:
  CReferer() : m_imp(NULL), m_ref(NULL) {}
  virtual ~CReferer() { release(); }

  // Takes `imp` and a reference to `ref`; 0 and no change when either is null.
  // The new reference is taken before the old one is dropped, so setting the
  // reference already held never lets its count reach zero.
  int SetImp(Interface* imp, CRefer* ref) override {
    if (imp == NULL || ref == NULL) return 0;
    m_imp = imp;
    ref->AddRef();
    if (m_ref != NULL) m_ref->Release();
    m_ref = ref;
    return 1;
  }

  virtual void release() {
    if (m_ref != NULL) m_ref->Release();
    m_imp = NULL;
    m_ref = NULL;
  }

  virtual Interface* getImp() { return m_imp; }

 private:
  CReferer(const CReferer&);
  CReferer& operator=(const CReferer&);

  Interface* m_imp;
  CRefer* m_ref;
};

#endif  // CAMLINK_REFERER_H_
