#pragma once
#include "platform/SoundFileDecoder.h"

namespace vx {

// Sound of audio files and movies through FFmpeg, resampled to the asked format as it is read.
class FfmpegSoundFileDecoder final : public SoundFileDecoder {
public:
    std::unique_ptr<SoundStream> open(const QString& path, PcmFormat format) override;
};

} // namespace vx
