/*
 * Wraps the POSIX calls, repeating a blocking wait that a signal handler interrupts.
 */
#include "Kits/HostOS/Core/Semaphore.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace hostos {

Semaphore::Semaphore(unsigned initialCount) { sem_init(&sem_, 0, initialCount); }
Semaphore::~Semaphore() { sem_destroy(&sem_); }

void Semaphore::signal() { sem_post(&sem_); }

void Semaphore::wait() {
  while (sem_wait(&sem_) != 0 && errno == EINTR) {
  }
}

bool Semaphore::tryWait() { return sem_trywait(&sem_) == 0; }

bool Semaphore::waitFor(double seconds) {
  timespec deadline;
  // `sem_timedwait` takes an absolute time on this clock, so a retry after EINTR keeps the
  // original deadline.
  clock_gettime(CLOCK_REALTIME, &deadline);
  const double whole = std::floor(seconds < 0 ? 0 : seconds);
  deadline.tv_sec += static_cast<time_t>(whole);
  deadline.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
  // Nanoseconds must stay below one second: 0.6 s plus 0.7 s carries to 1 s and 0.3 s.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    if (sem_timedwait(&sem_, &deadline) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace hostos
