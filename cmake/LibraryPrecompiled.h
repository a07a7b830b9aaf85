// The standard headers every library's precompiled header holds (see
// kyvex_library_pch in Kyvex.cmake). Marked as a system header so that the
// compiler's warnings about the standard library's own inlined code stay
// silent, as they are when a source includes these headers itself.
#pragma GCC system_header

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>
