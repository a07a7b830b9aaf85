#pragma once
// The "__lock" file of a folder being written or in use. Kept open for as
// long as the folder must not be evicted or cleaned; on the local file
// system it also holds an exclusive advisory lock (flock), which is what the
// in-use test of other processes and of the cache's cleaner looks for.
// In-memory folders ("mem:") get a plain open file.
//
// Threading: one owner at a time. Closing does not delete the file.

#include <memory>
#include <string>

class File;

class CacheLockFile
{
public:
    CacheLockFile();
    ~CacheLockFile();
    CacheLockFile(const CacheLockFile&) = delete;
    CacheLockFile& operator=(const CacheLockFile&) = delete;

    // Creates or empties the file and holds it; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

private:
    std::unique_ptr<File> m_File; // in-memory folders
    int m_Descriptor = -1;        // local folders, holding the flock
};
