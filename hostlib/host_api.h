#ifndef HOSTLIB_HOST_API_H_
#define HOSTLIB_HOST_API_H_

/// @file
/// Visibility of the host's declarations in the in-repo stand-in.

/// Marks a class or function of the host's libraries. Their symbols are
/// resolved from the host process at load time, so they keep default
/// visibility even in a library built with hidden visibility.
#define HOSTLIB_API __attribute__((visibility("default")))

namespace hostsim {
/// The in-memory host's way to its own objects' handles. The contract leaves
/// the handles opaque; only the host that defines them reaches into them.
struct HandleAccess;
}  // namespace hostsim

#endif  // HOSTLIB_HOST_API_H_
