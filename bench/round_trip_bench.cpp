// A command round trip between two processes, a master and a slave, with the
// host's notifications carried over a socket pair and the files in one shared
// directory: the master queues "Cmd_Del" and waits, the slave takes the command
// in, its waiting thread answers, and the master takes the answer in. Beside
// it the floor: the same files written and read with no waiting at all.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "bench_env.h"
#include "camlink/link_if.h"
#include "hostsim/sim_log.h"
#include "link/link_mgr_access.h"
#include "samples.h"

namespace {

// The host's "a file has arrived" message: the file's name and a newline.
void Send(int fd, const std::string& name) {
  std::string message = name + "\n";
  const char* p = message.data();
  size_t left = message.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool Receive(int fd, std::string& name) {
  name.clear();
  char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    name += c;
  }
}

LinkQueue Queue(LK_CMD_TYPE type) {
  LinkQueue q = LinkQueue();
  q.type = type;
  return q;
}

// The slave camera: takes each arrived command in; with `waiting`, a second
// thread waits for the request and answers it, otherwise the intake answers
// at once.
[[noreturn]] void RunSlave(int fd, const std::string& dir, bool waiting) {
  LinkMgrAccess::Reset();  // the parent's manager is not this camera's
  setenv("MODE3D", "2", 1);
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  mgr->SetMachineIdFromEnv();
  if (waiting) {
    std::thread worker([fd, mgr] {
      for (;;) {
        LinkQueue q = Queue(LK_CMD_DEL);
        if (mgr->WaitRequest(q) != 0) continue;
        CLinkIF().SetResp(LK_CMD_DEL, 0, 0xFFFFFFFFUL);
        Send(fd, "Cmd_Del.cmp");
      }
    });
    worker.detach();
  }
  std::string name;
  while (Receive(fd, name)) {
    std::string path = dir + "/" + name;
    LinkQueue q = Queue(LK_CMD_NONE);
    mgr->RequestCmd(&path[0], q);
    if (!waiting) {
      CLinkIF().SetResp(LK_CMD_DEL, 0, 0xFFFFFFFFUL);
      Send(fd, "Cmd_Del.cmp");
    }
  }
  _exit(0);
}

void BM_CommandRoundTrip(benchmark::State& state, bool waiting, bool sealed) {
  // Both cameras take the seal from the environment (the slave inherits it).
  if (sealed) {
    setenv("LK_SEAL", "1", 1);
  } else {
    unsetenv("LK_SEAL");
  }
  camlink_bench::BenchEnv env("1");
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  pid_t slave = fork();
  if (slave == 0) {
    close(fds[0]);
    RunSlave(fds[1], env.Dir(), waiting);
  }
  close(fds[1]);
  int fd = fds[0];
  CLinkMgr& mgr = env.Mgr();

  // The master's intake thread hands each arrived completion file to RespCmd.
  std::thread intake;
  if (waiting) {
    intake = std::thread([fd, &env, &mgr] {
      std::string name;
      while (Receive(fd, name)) {
        std::string path = env.Path(name);
        LinkQueue answer = Queue(LK_CMD_NONE);
        mgr.RespCmd(&path[0], answer, 0);
      }
    });
  }

  camlink_bench::Samples samples;
  for (auto _ : state) {
    int64_t start = camlink_bench::MonotonicNs();
    LinkQueue q = Queue(LK_CMD_DEL);
    mgr.SetDelClip(nullptr, LK_CMD_PARAM_0);
    mgr.SetCmdQueue(q, "");
    Send(fd, "Cmd_Del");
    if (!waiting) {
      std::string name;
      Receive(fd, name);
      std::string path = env.Path(name);
      LinkQueue answer = Queue(LK_CMD_NONE);
      mgr.RespCmd(&path[0], answer, 0);
    }
    if (mgr.WaitCmdQueue(q) != 0 || q.resp != 0) {
      state.SkipWithError("the round trip failed");
      break;
    }
    int64_t elapsed = camlink_bench::MonotonicNs() - start;
    state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
    samples.Add(elapsed);
  }
  shutdown(fd, SHUT_RDWR);
  if (intake.joinable()) intake.join();
  close(fd);
  waitpid(slave, nullptr, 0);
  samples.Report(state);
  unsetenv("LK_SEAL");
}
BENCHMARK_CAPTURE(BM_CommandRoundTrip, waiting, true, false)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommandRoundTrip, waiting_sealed, true, true)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommandRoundTrip, floor_no_wait, false, false)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommandRoundTrip, floor_no_wait_sealed, false, true)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
