#pragma once
// The title of the gallery loaded last: written by the load on the window thread,
// read by the preview and download tasks on their own threads. Readers get a
// copy taken under the lock, so no read ever sees a half-written title.

#include <mutex>

#include "platform/text_types.h"

namespace tavelloq {

class SharedTitle {
  public:
    Text Get() const {
        std::lock_guard lock(mutex_);
        return title_;
    }
    // The previous title is released after the lock, when `title` goes.
    void Set(Text title) {
        std::lock_guard lock(mutex_);
        title_.swap(title);
    }

  private:
    mutable std::mutex mutex_;
    Text title_;
};

// Empty when the program starts. Never destroyed: background tasks may still
// read it while the program ends.
extern SharedTitle& GalleryTitle;

}  // namespace tavelloq
