#include "shell/lock_wait_notice.h"

bool LockWaitNotice::progress(std::chrono::milliseconds waited) {
    if (waited < lockNoticeDelay) return true;
    if (!notice_)
        notice_ = std::make_unique<TWaitNotice>(app_, "Waiting for another workstation...");
    // The poll runs the idle pass, which must leave the notice standing.
    struct Telling {
        bool& flag;
        explicit Telling(bool& f) : flag(f) { flag = true; }
        ~Telling() { flag = false; }
    } telling(telling_);
    if (notice_->poll()) return true;
    notice_.reset();
    return false;
}

void LockWaitNotice::dismiss() {
    if (!telling_) notice_.reset();
}
