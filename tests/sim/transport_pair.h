#ifndef CAMLINK_TESTS_SIM_TRANSPORT_PAIR_H_
#define CAMLINK_TESTS_SIM_TRANSPORT_PAIR_H_

// Two of the simulator's transports on one socket pair, both in the test's
// process, each with its own exchange directory.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cameras/temp_dir.h"
#include "camlink/link_util.h"
#include "support/link_test.h"
#include "transport/exchange_names.h"
#include "transport/link_transport.h"
#include "transport/record.h"

namespace camsim {

// Two transports on one socket pair; the receiving one runs its loop on a
// thread and collects the arrivals. Reports go to a socket that is drained.
class LinkTransportThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_link), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_reports), 0);
    std::string error;
    ASSERT_TRUE(m_dir.Create("camlink-transport", error)) << error;
    m_base = m_dir.Path();
    m_senderDir = m_dir.Sub("sender");
    m_receiverDir = m_dir.Sub("receiver");
    ASSERT_FALSE(m_senderDir.empty() || m_receiverDir.empty());
    m_reporter.reset(new Reporter(m_reports[0], false));
    m_sender.reset(new LinkTransport(m_link[0], m_senderDir, "slave", "master", *m_reporter));
    m_receiver.reset(new LinkTransport(m_link[1], m_receiverDir, "master", "slave", *m_reporter));
    CLinkUtil util;
    m_sender->AcceptOnly(ExchangeFileNames(util));
    m_receiver->AcceptOnly(ExchangeFileNames(util));
    m_drain = std::thread([this] {
      Message m;
      Record record;
      while (ReceiveMessage(m_reports[1], m, -1, 1000) == WireResult::kOk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Record::FromMessage(m, record) && record.Kind() == "link-error") {
          m_linkErrors.push_back(record.Get("text"));
        }
      }
    });
    m_loop = std::thread([this] {
      m_receiver->ReceiveLoop([this](const Arrival& a) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.push_back(a);
      });
    });
  }
  void TearDown() override {
    m_receiver->Stop();
    m_loop.join();
    shutdown(m_reports[0], SHUT_RDWR);
    m_drain.join();
    for (int fd : {m_link[0], m_link[1], m_reports[0], m_reports[1]}) close(fd);
  }
  // Waits until `count` arrivals are in, or two seconds have passed.
  std::vector<Arrival> Arrivals(size_t count) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_arrivals.size() >= count) return m_arrivals;
      }
      usleep(10000);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
  }
  // The transport failures reported so far, after a moment for them to come.
  std::vector<std::string> LinkErrors(size_t count) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_linkErrors.size() >= count) return m_linkErrors;
      }
      usleep(10000);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linkErrors;
  }
  void Write(const std::string& name, const std::string& content) {
    camlink_test::WriteFile(m_senderDir + "/" + name, content);
  }

  TempDir m_dir;
  int m_link[2] = {-1, -1};
  int m_reports[2] = {-1, -1};
  std::string m_base, m_senderDir, m_receiverDir;
  std::unique_ptr<Reporter> m_reporter;
  std::unique_ptr<LinkTransport> m_sender, m_receiver;
  std::thread m_drain, m_loop;
  std::mutex m_mutex;
  std::vector<Arrival> m_arrivals;
  std::vector<std::string> m_linkErrors;
};

}  // namespace camsim

#endif  // CAMLINK_TESTS_SIM_TRANSPORT_PAIR_H_
