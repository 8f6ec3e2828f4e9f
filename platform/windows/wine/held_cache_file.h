#pragma once
// Wine: WinINet reuses a cache file's name once the file is gone; holding it keeps it taken.
//
// A file of WinINet's cache held open by the program until it is deleted, so
// that deleting it by name can only ever hit this file. Internal to the
// Windows backend.
//
// WinINet under Wine gives a new entry the first free name of its kind
// (`picture[0]`, `picture[1]`, ...): a name is free again as soon as its file
// is gone, and WinINet crashes when a request's file disappears between its
// naming and its opening. Deleted by name after its entry and handle were let
// go, a request's file could already be another request's new one, of this
// process or of another that shares the user's cache. While the program holds
// its own handle on the file, the file stays on disk (at most marked for
// deletion), so its name stays taken; it goes with the last handle on it.

#include <windows.h>

#include <string>

namespace tavelloq::platform::windows::wine {

class HeldCacheFile {
  public:
    HeldCacheFile() = default;
    // Holds the file at `path`; holds nothing when there is none.
    explicit HeldCacheFile(const std::wstring& path);
    ~HeldCacheFile();
    HeldCacheFile(const HeldCacheFile&) = delete;
    HeldCacheFile& operator=(const HeldCacheFile&) = delete;

    bool Held() const { return file_ != INVALID_HANDLE_VALUE; }
    // Marks the held file for deletion and lets it go: it is gone once
    // WinINet's own handles on it are closed too. Nothing when none is held.
    void Delete();

  private:
    std::wstring path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace tavelloq::platform::windows::wine
