#ifndef CAMLINK_REFERER_H_
#define CAMLINK_REFERER_H_

/// @file
/// CReferer: an implementation held with the reference that keeps it alive.

#include <stddef.h>

class CRefer;

/// Holds an implementation and the reference that keeps it alive. The clip
/// library's accessors (CVideoGetting) are built on it. The reference count is
/// the host's CRefer, known here by name only: its operations are reached when
/// the host's accessor instantiates this template.
/// @tparam Interface the interface held, which declares SetImp().
template <class Interface>
class CReferer : public Interface {
 public:
  /// Holds nothing.
  CReferer() : m_imp(NULL), m_ref(NULL) {}
  /// Drops the reference held (release()).
  virtual ~CReferer() { CReferer::release(); }

  /// Takes `imp` and a reference to `ref`: 1. 0 and no change when either is
  /// null. The new reference is taken before the old one is dropped, so
  /// setting the reference already held never lets its count reach zero.
  int SetImp(Interface* imp, CRefer* ref) override {
    if (imp == NULL || ref == NULL) return 0;
    m_imp = imp;
    AddRefTo(ref);
    if (m_ref != NULL) ReleaseOf(m_ref);
    m_ref = ref;
    return 1;
  }

  /// Drops the reference held and forgets the implementation.
  virtual void release() {
    if (m_ref != NULL) ReleaseOf(m_ref);
    m_imp = NULL;
    m_ref = NULL;
  }

  /// The implementation held, or null.
  virtual Interface* getImp() { return m_imp; }

 private:
  CReferer(const CReferer&);
  CReferer& operator=(const CReferer&);

  // Member templates, so the calls wait for the complete CRefer of the
  // instantiating translation unit.
  template <class Ref>
  static void AddRefTo(Ref* ref) { ref->AddRef(); }
  template <class Ref>
  static void ReleaseOf(Ref* ref) { ref->Release(); }

  Interface* m_imp;
  CRefer* m_ref;
};

#endif  // CAMLINK_REFERER_H_
