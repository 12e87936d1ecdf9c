#ifndef HOSTLIB_HOST_API_H_
#define HOSTLIB_HOST_API_H_

// Symbols of the host's libraries are resolved from the host process at load
// time; they keep default visibility even in a library built hidden.
#define HOSTLIB_API __attribute__((visibility("default")))

#endif  // HOSTLIB_HOST_API_H_
