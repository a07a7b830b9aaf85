#pragma once
// Included first by the clang fuzz build only (scripts/ci/image.sh): the
// clang of this platform lacks the builtin that the standard library's
// std::source_location needs. This stand-in has the same layout (one
// pointer, null meaning "unknown"), so calls into the g++-built logging
// library pass it unchanged and print no source position.
#define _GLIBCXX_SOURCE_LOCATION 1
namespace std
{
struct source_location
{
    static constexpr source_location current() noexcept { return source_location(); }
    constexpr const char* file_name() const noexcept { return ""; }
    constexpr const char* function_name() const noexcept { return ""; }
    constexpr unsigned line() const noexcept { return 0; }
    constexpr unsigned column() const noexcept { return 0; }
    const void* m_Impl = nullptr;
};
} // namespace std
