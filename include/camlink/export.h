#ifndef CAMLINK_EXPORT_H_
#define CAMLINK_EXPORT_H_

/// @file
/// Visibility and format-checking attributes of the public headers.

/// libcamlink is built with hidden visibility; only what carries CAMLINK_API is
/// part of the shared library's interface.
#define CAMLINK_API __attribute__((visibility("default")))

/// Members of an exported class that stay inside the library.
#define CAMLINK_LOCAL __attribute__((visibility("hidden")))

/// Around the host's declarations (forward declarations in these headers
/// included): the host's classes keep default visibility in this
/// hidden-visibility library, so an entity that a host header defines inline
/// (a logger's function-local static, say) is the host's one entity, never a
/// hidden copy. A class's visibility is fixed where it is first declared.
#define CAMLINK_HOST_BEGIN _Pragma("GCC visibility push(default)")
/// Ends CAMLINK_HOST_BEGIN.
#define CAMLINK_HOST_END _Pragma("GCC visibility pop")

/// printf-style checking of a log format against its arguments.
#define CAMLINK_PRINTF(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

#endif  // CAMLINK_EXPORT_H_
