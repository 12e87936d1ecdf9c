#ifndef CAMLINK_EXPORT_H_
#define CAMLINK_EXPORT_H_

/// @file
/// Visibility and format-checking attributes of the public headers.

/// libcamlink is built with hidden visibility; only what carries CAMLINK_API is
/// part of the shared library's interface.
#define CAMLINK_API __attribute__((visibility("default")))

/// Members of an exported class that stay inside the library.
#define CAMLINK_LOCAL __attribute__((visibility("hidden")))

/// printf-style checking of a log format against its arguments.
#define CAMLINK_PRINTF(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

#endif  // CAMLINK_EXPORT_H_
