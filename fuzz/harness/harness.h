#ifndef CAMLINK_FUZZ_HARNESS_HARNESS_H_
#define CAMLINK_FUZZ_HARNESS_HARNESS_H_

// The fuzz harnesses of the readers of exchanged files. Each harness writes
// its input as the file a reader reads, calls the reader in the role it needs
// and checks what must hold whatever the file says. The same harnesses run
// under libFuzzer (fuzz_main.cpp) and replay the kept inputs in the test
// suite (tests/fuzz).
//
// A harness needs LK_FILE_DIR set to a directory of its own.

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

namespace camlink_fuzz {

struct Harness {
  const char* name;
  void (*run)(const uint8_t* data, size_t size);
};

// Every harness; the table ends with a null name.
extern const Harness kHarnesses[];
const Harness* FindHarness(const std::string& name);

// What a harness does when something that must hold does not: libFuzzer
// aborts, the test suite records a failure.
typedef void (*ViolationHandler)(const char* harness, const char* file, int line,
                                 const char* what);
void SetViolationHandler(ViolationHandler handler);
void ReportViolation(const char* harness, const char* file, int line, const char* what);

#define FUZZ_EXPECT(harness, condition)                                        \
  do {                                                                         \
    if (!(condition)) {                                                        \
      ::camlink_fuzz::ReportViolation((harness), __FILE__, __LINE__, #condition); \
    }                                                                          \
  } while (0)

// The seed inputs: files that the library's own writers produce, handed to
// `emit` with the harness they are meant for. Switches the manager's role
// while it writes.
typedef std::function<void(const char* harness, const std::string& name,
                           const std::string& content)>
    SeedSink;
void GenerateSeeds(const SeedSink& emit);
// The seeds of the simulator's network link: wire messages, a master's
// handshake, and host actions as a master sends them.
void GenerateLinkSeeds(const SeedSink& emit);

}  // namespace camlink_fuzz

#endif  // CAMLINK_FUZZ_HARNESS_HARNESS_H_
