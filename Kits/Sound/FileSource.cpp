/*
 * Serves a decoder's reads from a window onto a file or a memory block. File access goes through
 * one set of callbacks, the caller's or the disk functions below, so the rest of the class treats
 * both alike. A read is clipped to the window, then moves the callbacks' cursor only if it is not
 * already where the window position needs it. The window position and that cursor are tracked
 * apart and meet again at each transfer.
 */
#include "Kits/Sound/FileSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ksound {
namespace {

Result diskOpen(const char* name, int, unsigned* size, void** handle, void**)
{
  FILE* file = std::fopen(name, "rb");
  if (!file)
    return ERR_FILE_NOTFOUND;
  // Decoders ask for whole buffers; a second buffer here would only copy.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::fseek(file, 0, SEEK_END);
  long end = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // The size is reported as a 32-bit unsigned, so a longer file is refused. The handle has not
  // been handed over yet, so it must be closed here.
  if (end < 0 || end > 0xFFFFFFFFL)
  {
    std::fclose(file);
    return ERR_FILE_BAD;
  }
  *size = unsigned(end);
  *handle = file;
  return OK;
}

Result diskClose(void* handle, void*)
{
  std::fclose(static_cast<FILE*>(handle));
  return OK;
}

Result diskRead(void* handle, void* buffer, unsigned size, unsigned* got, void*)
{
  *got = unsigned(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
  return *got == size ? OK : ERR_FILE_EOF;
}

Result diskSeek(void* handle, unsigned position, void*)
{
  return std::fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? OK : ERR_FILE_COULDNOTSEEK;
}

}  // namespace

Result FileSource::open(const char* name, const FileCallbacks& callbacks, void* userData,
                        uint64_t offset, uint64_t length, std::unique_ptr<FileSource>* source)
{
  std::unique_ptr<FileSource> file(new FileSource);
  // With either open or read missing, the whole set is replaced by the disk functions, whose
  // mayGrow stays false.
  file->callbacks_ = callbacks.present() ? callbacks : FileCallbacks{diskOpen, diskClose, diskRead, diskSeek};
  file->userData_ = userData;
  unsigned fileSize = 0;
  Result result = file->callbacks_.open(name, 0, &fileSize, &file->handle_, &file->userData_);
  if (result != OK)
    return result;
  // An offset equal to the file size passes and gives an empty window. On this return the
  // destructor closes the handle just opened.
  if (offset > fileSize)
    return ERR_FILE_BAD;
  file->offset_ = offset;
  // For a 1000-byte file and offset 200, length 0 or 900 gives 800, and length 300 stays 300.
  file->length_ = length == 0 ? fileSize - offset : std::min<uint64_t>(length, fileSize - offset);
  file->callbackPosition_ = 0;
  *source = std::move(file);
  return OK;
}

std::unique_ptr<FileSource> FileSource::fromMemory(std::vector<uint8_t> bytes)
{
  std::unique_ptr<FileSource> file(new FileSource);
  file->isMemory_ = true;
  // Taken before the move below empties bytes.
  file->length_ = bytes.size();
  file->memory_ = std::move(bytes);
  return file;
}

FileSource::~FileSource()
{
  if (handle_ && callbacks_.close)
    callbacks_.close(handle_, userData_);
}

Result FileSource::readRaw(void* buffer, size_t size, size_t* got)
{
  if (isMemory_)
  {
    *got = size;
    std::memcpy(buffer, memory_.data() + position_, size);
    return OK;
  }
  // Sequential reads never seek, so callbacks without a seek function still work from offset 0.
  if (callbackPosition_ != offset_ + position_)
  {
    if (!callbacks_.seek)
      return ERR_FILE_COULDNOTSEEK;
    Result sought = callbacks_.seek(handle_, unsigned(offset_ + position_), userData_);
    if (sought != OK)
      return sought;
    callbackPosition_ = offset_ + position_;
  }
  unsigned read = 0;
  Result result = callbacks_.read(handle_, buffer, unsigned(size), &read, userData_);
  *got = std::min<size_t>(read, size);
  callbackPosition_ += *got;
  return result;
}

Result FileSource::read(void* buffer, size_t size, size_t* got)
{
  *got = 0;
  // This clipping is also what bounds the memory copy in readRaw, which makes no check of its own.
  size_t wanted = size_t(std::min<uint64_t>(size, length_ - position_));
  Result result = wanted ? readRaw(buffer, wanted, got) : ERR_FILE_EOF;
  position_ += *got;
  // A clipped read that succeeded still tells of the end: with 100 bytes left and 150 asked for,
  // 100 arrive with ERR_FILE_EOF.
  if (result == OK && *got < size)
    return ERR_FILE_EOF;
  // User files may end early while their data still arrive (a download
  // announcing its expected size): short of the announced end, that is
  // data not there yet.
  if (result == ERR_FILE_EOF && callbacks_.mayGrow && position_ < length_)
    return ERR_NOTREADY;
  return result;
}

Result FileSource::seek(uint64_t position)
{
  if (position > length_)
    return ERR_FILE_COULDNOTSEEK;
  if (!isMemory_ && position != position_ && !callbacks_.seek)
    return ERR_FILE_COULDNOTSEEK;
  // position_ changes only once the callback succeeds, so a failed seek leaves tell() as it was.
  if (!isMemory_ && position != position_)
  {
    Result result = callbacks_.seek(handle_, unsigned(offset_ + position), userData_);
    if (result != OK)
      return ERR_FILE_COULDNOTSEEK;
    callbackPosition_ = offset_ + position;
  }
  position_ = position;
  return OK;
}

}  // namespace ksound
