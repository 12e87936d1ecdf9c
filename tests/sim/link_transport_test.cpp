// The simulator's file transport between two exchange directories, both ends
// in one process: files arrive byte for byte, fault rules drop or corrupt
// exactly the next file of their name, and a frame that names anything but
// one of the library's exchange files, or a path out of the directory, is
// refused and reported while the files after it still arrive.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cameras/temp_dir.h"
#include "camlink/link_util.h"
#include "support/link_test.h"
#include "transport/exchange_names.h"
#include "transport_pair.h"

namespace camsim {
namespace {

using camlink_test::FileExists;
using camlink_test::ReadFile;
using camlink_test::WriteFile;

TEST_F(LinkTransportThreads, FileArrivesByteForByteInTheOtherDirectory) {
  const std::string content = "[CMD] Cmd_PL\n0 R001 1500\n2 TOTAL 1500";  // no final line end
  Write("Cmd_PL", content);
  EXPECT_EQ(m_sender->Carry("Cmd_PL"), CarryOutcome::kSent);
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].name, "Cmd_PL");
  EXPECT_FALSE(arrivals[0].lost);
  EXPECT_EQ(arrivals[0].content, content);
  EXPECT_EQ(ReadFile(m_receiverDir + "/Cmd_PL"), content);
}

TEST_F(LinkTransportThreads, DropRuleTakesOnlyTheNextFileOfItsName) {
  Write("Cmd_Del.cmp", "[CMD] Cmd_Del\n[RESP] 0\n");
  Write("Cmd_Fmt", "[CMD] Cmd_Fmt\n");
  m_sender->DropNext("Cmd_Del.cmp", 5);
  m_sender->DropNext("Cmd_Fmt", 7);
  int error = 0;
  EXPECT_EQ(m_sender->Carry("Cmd_Del.cmp", &error), CarryOutcome::kDropped);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(m_sender->Carry("Cmd_Fmt", &error), CarryOutcome::kDropped);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(m_sender->Carry("Cmd_Del.cmp"), CarryOutcome::kSent);  // the rule was used up

  // A lost completion file is told to the other side; a lost command is not.
  std::vector<Arrival> arrivals = Arrivals(2);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals[0].name, "Cmd_Del.cmp");
  EXPECT_TRUE(arrivals[0].lost);
  EXPECT_EQ(arrivals[0].error, 5);
  EXPECT_FALSE(arrivals[1].lost);
  EXPECT_EQ(arrivals[1].content, "[CMD] Cmd_Del\n[RESP] 0\n");
  EXPECT_FALSE(FileExists(m_receiverDir + "/Cmd_Fmt"));
}

TEST_F(LinkTransportThreads, CorruptRuleChangesTheBytesOnTheWayOnly) {
  Write("N_Q7Inf", "[CMD] N_Q7Inf\n[PARAM] 1\n");
  m_sender->CorruptNext("N_Q7Inf", "[PARAM] 1", "[PARAM] 2");
  EXPECT_EQ(m_sender->Carry("N_Q7Inf"), CarryOutcome::kSent);
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].content, "[CMD] N_Q7Inf\n[PARAM] 2\n");
  EXPECT_EQ(ReadFile(m_senderDir + "/N_Q7Inf"), "[CMD] N_Q7Inf\n[PARAM] 1\n");
}

TEST_F(LinkTransportThreads, OnlyTheLibrarysExchangeFilesAreCarried) {
  // Files that are there to read: only their names keep them home.
  for (const char* name : {"Cmd_Zoom", "none", "N_Q7Inf.cmp"}) Write(name, "kept at home");
  WriteFile(m_base + "/escape", "kept at home");
  for (const char* name : {"", ".", "..", "../escape", "a/b", "x\ny", "Cmd_Zoom", "none", "N_Q7Inf.cmp"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(m_sender->IsExchangeFile(name));
    EXPECT_EQ(m_sender->Carry(name), CarryOutcome::kFailed);
  }
  for (const char* name : {"Cmd_PL", "Cmd_ServiceLog.cmp", "N_ReqQ7Stat"}) {
    EXPECT_TRUE(m_sender->IsExchangeFile(name)) << name;
  }
  EXPECT_EQ(m_sender->Carry("Cmd_Fmt"), CarryOutcome::kFailed);  // nothing to read
  EXPECT_TRUE(Arrivals(1).empty());
}

// Each bad frame is refused and reported; the good file sent after it still
// arrives, and nothing is written but that file.
TEST_F(LinkTransportThreads, BadFramesAreRefusedAndTheLinkGoesOn) {
  struct Case {
    const char* what;
    Message frame;
    const char* reported;
  };
  const std::string longName = "Cmd_" + std::string(200, 'x');
  const Case cases[] = {
      {"a parent path", {"file", "../escape", "bytes", "0"}, "\"../escape\": not a plain name"},
      {"a path with a separator", {"file", "sub/Cmd_PL", "bytes", "0"}, "not a plain name"},
      {"an absolute path", {"file", "/escape", "bytes", "0"}, "not a plain name"},
      {"the parent itself", {"file", "..", "bytes", "0"}, "not a plain name"},
      {"an empty name", {"file", "", "bytes", "0"}, "not a plain name"},
      {"a name with a line end", {"file", "Cmd_PL\n", "bytes", "0"}, "\"Cmd_PL?\""},
      {"an absurdly long name", {"file", longName, "bytes", "0"}, "...\""},
      {"an unknown command", {"file", "Cmd_Zoom", "bytes", "0"}, "\"Cmd_Zoom\": not an exchange file"},
      {"the type that is never written", {"file", "none", "bytes", "0"}, "not an exchange file"},
      {"a notification's completion", {"file", "N_Q7Inf.cmp", "bytes", "0"}, "not an exchange file"},
      {"a lost command file", {"lost", "Cmd_Fmt", "5", "0"}, "the loss of \"Cmd_Fmt\""},
      {"an unknown kind", {"delete", "Cmd_PL", "bytes", "0"}, "unknown layout"},
      {"a part missing", {"file", "Cmd_PL", "bytes"}, "unknown layout"},
      {"a send time beyond any bound", {"file", "Cmd_PL", "bytes", "-9223372036854775808"}, "sent at"},
      {"a send time that is no number", {"file", "Cmd_PL", "bytes", "soon"}, "sent at \"soon\""},
      {"a loss whose error is no number", {"lost", "Cmd_PL.cmp", "x5", "0"}, "with the error \"x5\""},
      // Its report (the content and a few fields) would not fit a message.
      {"a file larger than the link carries", {"file", "Cmd_PL", std::string(kMaxFileBytes + 1, 'x'), "0"},
       "at most 1048576"},
  };
  size_t reports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SendMessage(m_link[0], c.frame, 1000), WireResult::kOk);
    std::vector<std::string> errors = LinkErrors(++reports);
    ASSERT_EQ(errors.size(), reports);
    EXPECT_NE(errors.back().find("refused"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(c.reported), std::string::npos) << errors.back();
  }
  Write("Cmd_Del", "[CMD] Cmd_Del\n");
  EXPECT_EQ(m_sender->Carry("Cmd_Del"), CarryOutcome::kSent);
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].name, "Cmd_Del");
  EXPECT_FALSE(FileExists(m_base + "/escape"));
  EXPECT_FALSE(FileExists(m_receiverDir + "/sub"));
  EXPECT_FALSE(FileExists(m_receiverDir + "/Cmd_Zoom"));
  EXPECT_FALSE(FileExists(m_receiverDir + "/N_Q7Inf.cmp"));
}

// A stream that cannot be followed any more ends the loop, reported: lengths
// beyond the limits, and a frame that stops half-way (the loop must not read
// on from the middle of a frame).
TEST_F(LinkTransportThreads, BrokenStreamEndsTheLoop) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reported;
  };
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The rest of the half frame, and a whole good frame, come after the stall.
  const std::string good = u32(4) + u32(4) + "file" + u32(7) + "Cmd_Del" + u32(1) + "x" + u32(1) + "0";
  const Case cases[] = {
      {"too many parts", u32(0xFFFFFFFF), "broken stream"},
      {"a part too large", u32(4) + u32(0x7FFFFFFF), "broken stream"},
      {"a frame stalled half-way", good.substr(0, 14), "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    m_dir.Remove();
    m_linkErrors.clear();
    m_arrivals.clear();
    SetUp();
    ASSERT_EQ(write(m_link[0], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    // The loop gives a stalled frame five seconds.
    std::vector<std::string> errors;
    for (int i = 0; i < 8 && errors.empty(); ++i) errors = LinkErrors(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reported), std::string::npos) << errors[0];
    ASSERT_EQ(write(m_link[0], good.data() + 14, good.size() - 14), static_cast<ssize_t>(good.size() - 14));
    ASSERT_EQ(write(m_link[0], good.data(), good.size()), static_cast<ssize_t>(good.size()));
    EXPECT_TRUE(Arrivals(1).empty());
  }
}

TEST_F(LinkTransportThreads, FrameTrickledInByteByByteArrives) {
  std::string bytes;
  Message frame{"file", "Cmd_Seek", "[CMD] Cmd_Seek\n[PARAM] 12\n", "0"};
  // Framed as the wire does it, sent one byte at a time.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(SendMessage(pair[0], frame, 1000), WireResult::kOk);
  char c;
  close(pair[0]);
  while (read(pair[1], &c, 1) == 1) bytes += c;
  close(pair[1]);
  for (char byte : bytes) {
    ASSERT_EQ(write(m_link[0], &byte, 1), 1);
    usleep(300);
  }
  std::vector<Arrival> arrivals = Arrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].content, frame[2]);
  EXPECT_EQ(ReadFile(m_receiverDir + "/Cmd_Seek"), frame[2]);
}

// A link planted in the exchange directory is not followed: the arrival is
// reported as not written and the file it points at stays as it was.
TEST_F(LinkTransportThreads, ArrivalDoesNotFollowASymbolicLink) {
  WriteFile(m_base + "/outside", "untouched");
  ASSERT_EQ(symlink((m_base + "/outside").c_str(), (m_receiverDir + "/Cmd_PL").c_str()), 0);
  Write("Cmd_PL", "[CMD] Cmd_PL\n");
  EXPECT_EQ(m_sender->Carry("Cmd_PL"), CarryOutcome::kSent);
  std::vector<std::string> errors = LinkErrors(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot write the arrived file"), std::string::npos) << errors[0];
  EXPECT_EQ(ReadFile(m_base + "/outside"), "untouched");
  EXPECT_TRUE(Arrivals(1).empty());
}

// What someone planted in the exchange directory under an exchange file's
// name is neither followed nor waited on: a symbolic link, a FIFO without a
// reader (which would block an open for writing for ever), a directory; a
// hard link to another file is not written through.
TEST(ExchangeFiles, OnlyPlainFilesAreReadOrWritten) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(dir.Create("camlink-planted", error)) << error;
  const std::string outside = dir.Path() + "/outside";
  WriteFile(outside, "untouched");
  ASSERT_EQ(symlink(outside.c_str(), (dir.Path() + "/link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.Path() + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir.Path() + "/dir").c_str(), 0700), 0);
  for (const char* name : {"link", "fifo", "dir"}) {
    SCOPED_TRACE(name);
    std::string path = dir.Path() + "/" + name, content;
    EXPECT_FALSE(WriteWholeFile(path, "planted"));
    EXPECT_FALSE(ReadWholeFile(path, content));
  }
  ASSERT_EQ(link(outside.c_str(), (dir.Path() + "/hard").c_str()), 0);
  EXPECT_FALSE(WriteWholeFile(dir.Path() + "/hard", "planted"));
  EXPECT_EQ(ReadFile(outside), "untouched");
  std::string content;
  ASSERT_TRUE(WriteWholeFile(dir.Path() + "/Cmd_PL", "[CMD] Cmd_PL\n"));
  ASSERT_TRUE(ReadWholeFile(dir.Path() + "/Cmd_PL", content));
  EXPECT_EQ(content, "[CMD] Cmd_PL\n");
  // A file too large to carry is read only far enough to tell.
  ASSERT_TRUE(WriteWholeFile(dir.Path() + "/big", std::string(kMaxFileBytes + 100000, 'x')));
  ASSERT_TRUE(ReadWholeFile(dir.Path() + "/big", content));
  EXPECT_GT(content.size(), kMaxFileBytes);
  EXPECT_LT(content.size(), kMaxFileBytes + 100000);
}

}  // namespace
}  // namespace camsim
