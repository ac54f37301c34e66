#pragma once
#include "platform/SoundFileDecoder.h"

namespace vx {

// Sound of audio files and movies through FFmpeg, resampled to the asked format.
class FfmpegSoundFileDecoder final : public SoundFileDecoder {
public:
    std::shared_ptr<const PcmBuffer> decode(const QString& path, PcmFormat format,
                                            double maxSeconds) override;
};

} // namespace vx
