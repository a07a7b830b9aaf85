#pragma once
// A counting semaphore over POSIX sem_t, for hand-offs between any threads.
#include <semaphore.h>

namespace hostos {

class Semaphore {
 public:
  explicit Semaphore(unsigned initialCount = 0);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  void signal();
  void wait();
  // Waits at most `seconds` (>= 0); returns whether a count was taken.
  bool waitFor(double seconds);
  bool tryWait();

 private:
  sem_t sem_;
};

}  // namespace hostos
