#pragma once

// A reader of WAV headers only, in plain C++ so that velk-wavgen can use it without
// JUCE. velk-render uses it to say precisely why a file is refused (JUCE's reader only
// says that it could not open it) and to check what it has written.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velk::wav
{
    enum class Encoding
    {
        integerPcm,
        ieeeFloat,
        other
    };

    struct Info
    {
        Encoding encoding = Encoding::other;
        std::uint16_t formatTag = 0;   // after resolving WAVE_FORMAT_EXTENSIBLE's sub-format
        bool extensible = false;
        int channels = 0;
        std::uint32_t sampleRate = 0;
        int bitsPerSample = 0;
        int blockAlign = 0;
        std::uint64_t dataOffset = 0;
        std::uint64_t dataBytes = 0;
        std::uint64_t fileBytes = 0;

        std::uint64_t frames() const noexcept { return blockAlign > 0 ? dataBytes / (std::uint64_t) blockAlign : 0; }
        bool isTruncated() const noexcept { return dataOffset + dataBytes > fileBytes; }

        // "16-bit integer PCM", "32-bit float", "format tag 0x0002".
        std::string describeEncoding() const;
    };

    struct ProbeError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Throws ProbeError with a message that completes "input 'x' ..." style sentences,
    // e.g. "is not a WAV file (no RIFF/WAVE header)".
    Info probe (const std::string& path);
}
