#ifndef CAMLINK_REFERER_H_
#define CAMLINK_REFERER_H_

/// @file
/// CReferer: an implementation held with the reference that keeps it alive.

#include <stddef.h>

#include "camlink/export.h"

// CReferer is built into the host's accessor: like the host's declarations,
// it keeps default visibility in this hidden-visibility library.
CAMLINK_HOST_BEGIN

class CRefer;

/// How CReferer takes and drops a reference on the host's reference count:
/// by default its AddRef() and Release(). A host whose reference count names
/// these operations otherwise specializes this for its CRefer in the seam's
/// camlink_host_refer.h, which a libcamlink built against that seam installs
/// as camlink/host_refer.h and this header includes, so that the SDK's own
/// CVideoGetting sees the same specialization.
/// @tparam Ref the reference-count class.
template <class Ref>
struct CReferCount {
  /// Takes one reference on `ref` (declared only where Ref has AddRef()).
  template <class R = Ref>
  static auto AddRef(R& ref) -> decltype(ref.AddRef(), void()) {
    ref.AddRef();
  }
  /// Drops one reference from `ref` (declared only where Ref has Release()).
  template <class R = Ref>
  static auto Release(R& ref) -> decltype(ref.Release(), void()) {
    ref.Release();
  }
};

// The seam's reference-count operations, where it names them (see above).
#if defined(__has_include)
#if __has_include(<camlink/host_refer.h>)
#include <camlink/host_refer.h>
#endif
#endif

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
  static void AddRefTo(Ref* ref) { CReferCount<Ref>::AddRef(*ref); }
  template <class Ref>
  static void ReleaseOf(Ref* ref) { CReferCount<Ref>::Release(*ref); }

  Interface* m_imp;
  CRefer* m_ref;
};

CAMLINK_HOST_END

#endif  // CAMLINK_REFERER_H_
