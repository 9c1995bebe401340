#pragma once
// A crowd of hostile clients for the load test: many connections from many loopback addresses
// (all of 127/8 is loopback), each opening with the same bytes and then dripping, reading or
// keeping still as told; a connection the server closes is opened again at once, so the
// pressure holds for as long as the crowd runs.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace sb::tools {

struct CrowdPlan {
  std::string name;
  std::vector<std::string> addresses;
  int perAddress = 1;
  std::string opening;       // sent on each connection as it opens
  double dripSeconds = 0;    // then one byte this often (0: never)
  bool reads = true;         // reads what the server says (else never, with a small window)
  bool sendAgain = false;    // sends the opening again after each answer (a request loop)
};

class AttackCrowd {
 public:
  AttackCrowd(int port, CrowdPlan plan);
  ~AttackCrowd();
  AttackCrowd(const AttackCrowd&) = delete;
  void Stop();
  // Connections the server closed (each was opened again).
  long CutOff() const { return cutOff_; }
  long Sent() const { return sent_; }

 private:
  void Run();
  int Open(const std::string& address);

  int port_;
  CrowdPlan plan_;
  std::atomic<bool> stop_{false};
  std::atomic<long> cutOff_{0}, sent_{0};
  std::thread thread_;
};

}  // namespace sb::tools
