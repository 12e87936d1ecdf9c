#ifndef CAMLINK_EXPORT_H_
#define CAMLINK_EXPORT_H_

// libcamlink is built with hidden visibility; only what carries CAMLINK_API is
// part of the shared library's interface.
#define CAMLINK_API __attribute__((visibility("default")))

// printf-style checking of a log format against its arguments.
#define CAMLINK_PRINTF(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

#endif  // CAMLINK_EXPORT_H_
