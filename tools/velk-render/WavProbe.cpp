/*
 * Reads the header of a RIFF or RF64 WAVE file with plain stream I/O, without decoding any audio.
 * probe walks the chunk list starting just after the 12-byte file header. It takes the data size
 * from a ds64 chunk in RF64 files, takes format fields from "fmt ", and takes offset and size from
 * "data", resolving an extensible format to its sub-format tag. It then checks the fields it found
 * for consistency. Info::frames and Info::isTruncated are derived from the sizes probe fills in,
 * so the caller can judge length and truncation.
 */
#include "WavProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace velk::wav
{
    namespace
    {
        // Bytes are assembled in little-endian order: 10 00 00 00 gives 16.
        std::uint32_t le32 (const unsigned char* p) noexcept
        {
            return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
        }

        std::uint16_t le16 (const unsigned char* p) noexcept
        {
            return (std::uint16_t) (p[0] | (p[1] << 8));
        }

        std::uint64_t le64 (const unsigned char* p) noexcept
        {
            // The low 32 bits come first, as in the ds64 chunk.
            return (std::uint64_t) le32 (p) | ((std::uint64_t) le32 (p + 4) << 32);
        }

        // Exactly four bytes are compared, so the chunk id needs no terminator.
        bool is (const unsigned char* p, const char* fourCC) noexcept
        {
            return std::memcmp (p, fourCC, 4) == 0;
        }

        // The remaining 14 bytes of every KSDATAFORMAT_SUBTYPE_* GUID that stands for a
        // plain format tag; anything else in an extensible header is some other codec.
        constexpr unsigned char subFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                      0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    }

    // Only integer PCM and float have a readable name. Any other tag prints as four hex digits, so
    // tag 2 gives "0x0002", which fits the 8-byte buffer with its terminator.
    std::string Info::describeEncoding() const
    {
        switch (encoding)
        {
            case Encoding::integerPcm: return std::to_string (bitsPerSample) + "-bit integer PCM";
            case Encoding::ieeeFloat:  return std::to_string (bitsPerSample) + "-bit float";
            case Encoding::other:      break;
        }

        char tag[8];
        std::snprintf (tag, sizeof (tag), "0x%04x", (unsigned) formatTag);
        return std::string ("compressed or unknown encoding (format tag ") + tag + ")";
    }

    Info probe (const std::string& path)
    {
        // stat runs first so that a directory, or a file that cannot be reached, gets its own
        // message with errno's reason. The size it reports also becomes fileBytes for the
        // truncation check.
        struct stat st {};
        if (::stat (path.c_str(), &st) != 0)
            throw ProbeError (std::string ("cannot be opened: ") + std::strerror (errno));
        if (S_ISDIR (st.st_mode))
            throw ProbeError ("is a directory");

        std::ifstream in (path, std::ios::binary);
        if (! in)
            throw ProbeError (std::string ("cannot be opened: ") + std::strerror (errno));

        Info info;
        info.fileBytes = (std::uint64_t) st.st_size;

        unsigned char header[12];
        // The header is the four-byte id ("RIFF" or "RF64"), a four-byte size that is not used,
        // and "WAVE".
        if (! in.read ((char*) header, sizeof (header)) || ! (is (header, "RIFF") || is (header, "RF64")) || ! is (header + 8, "WAVE"))
            throw ProbeError ("is not a WAV file (no RIFF/WAVE header)");

        const bool rf64 = is (header, "RF64");
        std::uint64_t rf64DataBytes = 0;
        bool haveFormat = false, haveData = false;
        // This is the file offset of the next chunk header.
        std::uint64_t position = 12;

        // The loop ends once both chunks are found, when a chunk header cannot be read, or when
        // the next chunk would start at or past the end of the file.
        while (! (haveFormat && haveData))
        {
            unsigned char chunk[8];
            if (! in.read ((char*) chunk, sizeof (chunk)))
                break;

            const std::uint32_t size = le32 (chunk + 4);
            const std::uint64_t bodyStart = position + 8;
            // The size field is used for skipping, except for a data chunk, whose size may come
            // from ds64.
            std::uint64_t bodyBytes = size;

            // A ds64 chunk is honoured only in an RF64 file; in a plain RIFF file it is skipped
            // like any unknown chunk. The 64-bit field at offset 8 is kept as the data size.
            if (is (chunk, "ds64") && rf64)
            {
                unsigned char ds64[24];
                if (size < 24 || ! in.read ((char*) ds64, sizeof (ds64)))
                    throw ProbeError ("is not a valid RF64 file (bad ds64 chunk)");
                rf64DataBytes = le64 (ds64 + 8);
            }
            else if (is (chunk, "fmt "))
            {
                // At most 40 bytes are read into a zeroed buffer, so a 16-byte fmt leaves the
                // extensible fields at zero. A longer fmt is skipped by the seek below, not by
                // reading.
                unsigned char fmt[40] {};
                if (size < 16 || ! in.read ((char*) fmt, std::min<std::uint32_t> (size, sizeof (fmt))))
                    throw ProbeError ("is not a valid WAV file (bad fmt chunk)");

                info.formatTag = le16 (fmt);
                info.channels = le16 (fmt + 2);
                info.sampleRate = le32 (fmt + 4);
                info.blockAlign = le16 (fmt + 12);
                info.bitsPerSample = le16 (fmt + 14);

                // For an extensible header the tag stays 0, and so counts as other, unless the
                // sub-format matches the known tail. In that case the first two sub-format bytes
                // become the tag.
                if (info.formatTag == 0xfffe)
                {
                    info.extensible = true;
                    info.formatTag = 0;
                    if (size >= 40 && std::memcmp (fmt + 26, subFormatTail, sizeof (subFormatTail)) == 0)
                        info.formatTag = le16 (fmt + 24);
                }

                info.encoding = info.formatTag == 1 ? Encoding::integerPcm
                              : info.formatTag == 3 ? Encoding::ieeeFloat
                                                    : Encoding::other;
                haveFormat = true;
            }
            else if (is (chunk, "data"))
            {
                info.dataOffset = bodyStart;
                // In RF64, a size field of 0xffffffff defers to the value read from ds64.
                info.dataBytes = (rf64 && size == 0xffffffffu) ? rf64DataBytes : size;
                bodyBytes = info.dataBytes;
                haveData = true;
                // The data chunk is usually last; its end may lie beyond a truncated file,
                // which is reported by the caller rather than here.
                if (haveFormat)
                    break;
            }

            position = bodyStart + bodyBytes;
            // For example, a chunk starting at 36 with size 13 has its body end at 57, so the next
            // chunk starts at 58.
            position += position & 1; // chunks are padded to an even length
            if (position >= info.fileBytes)
                break;
            // clear resets the failure flags that a short read may have set, so the seek and the
            // next read can still succeed.
            in.clear();
            in.seekg ((std::streamoff) position);
        }

        if (! haveFormat)
            throw ProbeError ("is not a valid WAV file (no fmt chunk)");
        if (! haveData)
            throw ProbeError ("is not a valid WAV file (no data chunk)");
        if (info.channels < 1)
            throw ProbeError ("is not a valid WAV file (no channels)");
        if (info.sampleRate == 0)
            throw ProbeError ("is not a valid WAV file (sample rate 0)");

        // Only PCM and float are checked, because the frame size is known for them. 16-bit stereo
        // needs a blockAlign of 4 and 24-bit mono a blockAlign of 3; anything else is reported.
        if (info.encoding != Encoding::other
            && (info.bitsPerSample % 8 != 0 || info.bitsPerSample == 0
                || info.blockAlign != info.channels * info.bitsPerSample / 8))
            throw ProbeError ("is not a valid WAV file (" + std::to_string (info.bitsPerSample) + " bits per sample with a "
                              + std::to_string (info.blockAlign) + "-byte frame for " + std::to_string (info.channels) + " channels)");

        return info;
    }
}
