#pragma once
#include <sys/prctl.h>

namespace vx {

// No transparent huge pages for this process: x264 asks for them on each of its picture buffers,
// and a stage-sized picture rounded up to whole 2 MB pages cost a recording about 15 MB of
// resident memory for no gain the presenter could see. False when the system refused.
inline bool limitMemory() {
    return prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
}

} // namespace vx
