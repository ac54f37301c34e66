#pragma once
#include "base/DescribedError.h"

namespace vx {

// A media file that cannot be opened, read or decoded, with a description fit for the status line.
class MediaError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

} // namespace vx
