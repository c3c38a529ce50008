// velk-wavgen: writes test-signal WAV files, and reads WAV files back to describe or
// compare them. Deliberately free of JUCE: the CLI test uses it to check what
// velk-render wrote, so it must not share velk-render's decoder.

#include "WavProbe.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Compilation stops on any host whose native byte order is not little-endian, which is the order
// WAV stores its sample bytes in.
static_assert (std::endian::native == std::endian::little, "sample bytes are copied as they are in memory");

namespace
{
    namespace wav = velk::wav;

    // Every message that main prints for a failed run starts with this name.
    constexpr const char* toolName = "velk-wavgen";
    // This constant sets the radians-per-frame step of each tone and the quarter-period phase
    // offset between channels.
    constexpr double pi = 3.14159265358979323846;

    // Carries the message of an expected error up to main, which prints it and exits with 2.
    // Throwing it unwinds the stack, so a file stream that is open is closed on the way out.
    struct Failure
    {
        std::string message;
    };

    // This function never returns, so callers such as parseBits need no return statement after
    // calling it.
    [[noreturn]] void fail (const std::string& message)
    {
        throw Failure { message };
    }

    // Only the --help path calls this, and it passes std::cout.
    void printUsage (std::ostream& out)
    {
        out << "Usage:\n"
               "  velk-wavgen --out FILE.wav [options]      write a test signal\n"
               "  velk-wavgen --info FILE.wav               describe a WAV file on one line\n"
               "  velk-wavgen --compare A.wav B.wav [--tolerance X] [--shift N]\n"
               "                                            compare two WAV files sample by sample\n"
               "\n"
               "Options for writing:\n"
               "  --rate HZ          sample rate (default 48000)\n"
               "  --channels N       1 to 8 (default 2)\n"
               "  --seconds S        length in seconds (default 1)\n"
               "  --samples N        length in sample frames (instead of --seconds)\n"
               "  --bits B           8, 16, 24, 32i (integer), 32f or 64f (float) (default 24)\n"
               "  --signal KIND      sine, noise, mix or silence (default sine)\n"
               "  --freq HZ          sine frequency (default 440)\n"
               "  --level DBFS       peak level (default -6)\n"
               "  --seed N           noise seed (default 1)\n"
               "\n"
               "mix is the tone at --freq, a second tone 8.5 times higher (left out when that\n"
               "would be above 0.45 times the rate) and a little noise.\n"
               "Channel c of a tone is shifted by c quarter periods and every channel gets its\n"
               "own noise, so the channels of a multichannel file always differ.\n"
               "\n"
               "--info prints channels, rate, frames, encoding, bits, peak and RMS in dBFS.\n"
               "--compare needs equal channel count, rate and length, and every sample pair\n"
               "within the tolerance (default 0); it exits 0 when the files match, 1 when they\n"
               "differ. With --shift N, B is taken to be A delayed by N frames: B's frame n+N\n"
               "is compared with A's frame n, and B's first N frames are not compared.\n"
               "Any error exits 2.\n";
    }

    // The whole text must parse as one finite number. A leading '+' is removed first because
    // from_chars rejects it. For example, "+3.5" gives 3.5, while "3.5x" fails because parsing
    // stops before the 'x'. "", "+" and "inf" also fail.
    double parseNumber (std::string_view option, std::string_view text)
    {
        // The empty check has to come before front(), which may not be called on an empty view.
        if (! text.empty() && text.front() == '+')
            text.remove_prefix (1);

        double value = 0.0;
        const auto [end, ec] = std::from_chars (text.data(), text.data() + text.size(), value);
        // The end check turns trailing characters into a failure. isfinite rejects "nan" and
        // "inf", so every caller can rely on getting a finite value.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
            fail (std::string (option) + " needs a number, got '" + std::string (text) + "'");
        return value;
    }

    // Unlike parseNumber, this function does not accept a '+' sign. Both bounds are inclusive. A
    // value too large for long long makes from_chars report result_out_of_range, and that gives
    // the same error message as any other bad value.
    long long parseInteger (std::string_view option, std::string_view text, long long min, long long max)
    {
        long long value = 0;
        const auto [end, ec] = std::from_chars (text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
            fail (std::string (option) + " needs a whole number from " + std::to_string (min) + " to "
                  + std::to_string (max) + ", got '" + std::string (text) + "'");
        return value;
    }

    // Converts a linear value to decibels with two decimals, so 0.5 gives "-6.02" and 1.0 gives
    // "0.00". Zero and negative values print "-inf", and infinity prints as "inf".
    std::string formatDb (double linear)
    {
        if (linear <= 0.0)
            return "-inf";
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", 20.0 * std::log10 (linear));
        return text;
    }

    //==============================================================================
    struct SampleFormat
    {
        // This field chooses between integer PCM and IEEE float storage.
        wav::Encoding encoding;
        // Bits per stored sample. Every value parseBits returns is a multiple of 8, and the byte
        // count is this value divided by 8.
        int bits;
    };

    // The command line spells 32 bits as "32i" or "32f" because that width exists in both
    // encodings. Every other width has only one encoding.
    SampleFormat parseBits (std::string_view text)
    {
        if (text == "8")   return { wav::Encoding::integerPcm, 8 };
        if (text == "16")  return { wav::Encoding::integerPcm, 16 };
        if (text == "24")  return { wav::Encoding::integerPcm, 24 };
        if (text == "32i") return { wav::Encoding::integerPcm, 32 };
        if (text == "32f") return { wav::Encoding::ieeeFloat, 32 };
        if (text == "64f") return { wav::Encoding::ieeeFloat, 64 };
        fail ("--bits must be 8, 16, 24, 32i, 32f or 64f, got '" + std::string (text) + "'");
    }

    // Appends the low `bytes` bytes of value, least significant first, and drops any higher bytes.
    // For example, 0x12345678 with bytes 2 appends 78 56.
    void putLe (std::vector<unsigned char>& out, std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((unsigned char) (value >> (8 * i)));
    }

    // Float formats store the value unscaled. Integer formats scale the value, round it to the
    // nearest integer and clamp it to the signed range of the width before storing it.
    void encodeSample (std::vector<unsigned char>& out, double x, SampleFormat format)
    {
        if (format.encoding == wav::Encoding::ieeeFloat)
        {
            if (format.bits == 32)
                putLe (out, std::bit_cast<std::uint32_t> ((float) x), 4);
            else
                putLe (out, std::bit_cast<std::uint64_t> (x), 8);
            return;
        }

        // Full scale is 2^(bits-1), the convention readers use when they turn integers
        // back into floats, so that +1.0 clips to the largest code and -1.0 is exact.
        const double scale = std::ldexp (1.0, format.bits - 1);
        // At 16 bits the scale is 32768: 1.0 becomes 32768 and is clamped to 32767, -1.0 stays
        // -32768, and 0.5 becomes 16384.
        const double q = std::clamp (std::nearbyint (x * scale), -scale, scale - 1.0);

        // The 8-bit code is offset by 128, which maps -128..127 onto the unsigned range 0..255.
        if (format.bits == 8)
            out.push_back ((unsigned char) ((int) q + 128)); // 8-bit WAV is unsigned
        else
            putLe (out, (std::uint64_t) (std::int64_t) q, format.bits / 8);
    }

    //==============================================================================
    struct GenerateOptions
    {
        // Output path. It may not be empty when generation starts.
        std::string path;
        // Sample rate in Hz. run only stores whole numbers from 1 to 1,000,000 here.
        double rate = 48000.0;
        int channels = 2;
        // Length in seconds, used only when samples is unset. When neither is set, the length is
        // one second.
        std::optional<double> seconds;
        // Length in frames. Setting it together with seconds is rejected in generate.
        std::optional<long long> samples;
        SampleFormat format { wav::Encoding::integerPcm, 24 };
        // Signal kind as typed on the command line. It is validated only in generate.
        std::string signal = "sine";
        double frequency = 440.0;
        // Peak level in dBFS. It is converted to a linear amplitude in generate.
        double levelDb = -6.0;
        // Seed for the noise generator. The same seed always produces the same noise samples.
        std::uint32_t seed = 1;
    };

    // Checks the options, writes the 44-byte header, then writes the samples frame by frame,
    // interleaving the channels and flushing to disk in blocks. The checks run before the file is
    // created, so an invalid option leaves no file behind.
    void generate (const GenerateOptions& o)
    {
        if (o.seconds && o.samples)
            fail ("give --seconds or --samples, not both");

        // Example: 0.5 seconds at 48000 Hz rounds to 24000 frames. With no length option the
        // length is one second.
        const long long frames = o.samples ? *o.samples : std::llround (o.seconds.value_or (1.0) * o.rate);
        // Only a negative --seconds value can reach this check, because --samples is parsed with a
        // minimum of 0.
        if (frames < 0)
            fail ("length must not be negative");

        const int bytesPerSample = o.format.bits / 8;
        // Example: 48000 frames × 2 channels × 3 bytes = 288000 bytes. The multiplication is done
        // in 64 bits so that an oversized request is caught instead of wrapping around.
        const std::uint64_t dataBytes = (std::uint64_t) frames * (std::uint64_t) o.channels * (std::uint64_t) bytesPerSample;
        // The RIFF and data size fields are only 32 bits wide. The margin leaves room for the
        // header bytes and the pad byte that are added to the RIFF size.
        if (dataBytes > 0xffffffffull - 64)
            fail ("file would be larger than a WAV file can be");

        // "mix" turns on both the tone and the noise, while "silence" turns on neither, so every
        // sample of a silent file is 0.
        const bool sine = o.signal == "sine" || o.signal == "mix";
        const bool noise = o.signal == "noise" || o.signal == "mix";
        if (! sine && ! noise && o.signal != "silence")
            fail ("--signal must be sine, noise, mix or silence, got '" + o.signal + "'");
        // The check is written as "not above 0" so that any frequency that is not strictly
        // positive fails.
        if (sine && ! (o.frequency > 0.0))
            fail ("--freq must be above 0");

        // A level of -6 dBFS gives an amplitude of about 0.501, and 0 dBFS gives 1.0.
        const double amplitude = std::pow (10.0, o.levelDb / 20.0);
        const bool mix = sine && noise;

        // The upper tone is not a harmonic of the lower one, so an exciter's harmonics of
        // either stay apart from the other in a spectrum.
        const double upperFrequency = 8.5 * o.frequency;
        // The upper tone is kept only when it lies below 0.45 times the rate. At 48 kHz a 440 Hz
        // base gives 3740 Hz, which is kept, while a 3000 Hz base gives 25500 Hz, which is above
        // 21600 Hz and dropped.
        const bool upperTone = mix && upperFrequency < 0.45 * o.rate;

        // In mix mode the gains add up to the full amplitude (0.55 + 0.3 + 0.15, or 0.8 + 0.2
        // without the upper tone). Because each part stays within ±1, the sum never exceeds the
        // requested peak.
        const double sineGain = mix ? (upperTone ? 0.55 : 0.8) * amplitude : amplitude;
        const double upperGain = upperTone ? 0.3 * amplitude : 0.0;
        const double noiseGain = mix ? (upperTone ? 0.15 : 0.2) * amplitude : amplitude;

        std::ofstream out (o.path, std::ios::binary | std::ios::trunc);
        if (! out)
            fail ("cannot create '" + o.path + "': " + std::strerror (errno));

        std::vector<unsigned char> bytes;
        // RIFF chunks must have even length. An odd data size, for example 8-bit mono with an odd
        // frame count, gets one zero byte after the samples. That byte counts in the RIFF size but
        // not in the data size.
        const bool padded = (dataBytes & 1) != 0;
        putLe (bytes, 0x46464952, 4); // "RIFF"
        // The RIFF size covers "WAVE" (4 bytes), the fmt chunk with its header (8 + 16), the data
        // chunk header (8), the samples and the optional pad byte.
        putLe (bytes, 4 + 24 + 8 + dataBytes + (padded ? 1 : 0), 4);
        putLe (bytes, 0x45564157, 4); // "WAVE"
        putLe (bytes, 0x20746d66, 4); // "fmt "
        // The fmt chunk body is the plain 16-byte layout without an extension, with format tag 3
        // for IEEE float and 1 for integer PCM.
        putLe (bytes, 16, 4);
        putLe (bytes, o.format.encoding == wav::Encoding::ieeeFloat ? 3 : 1, 2);
        putLe (bytes, (std::uint64_t) o.channels, 2);
        // Byte rate is the sample rate times the frame size, for example 48000 × 6 = 288000 for
        // 24-bit stereo.
        putLe (bytes, (std::uint64_t) std::llround (o.rate), 4);
        putLe (bytes, (std::uint64_t) std::llround (o.rate) * (std::uint64_t) (o.channels * bytesPerSample), 4);
        // Block align is the size of one frame: channels × bytes per sample, which is 6 for 24-bit
        // stereo.
        putLe (bytes, (std::uint64_t) (o.channels * bytesPerSample), 2);
        putLe (bytes, (std::uint64_t) o.format.bits, 2);
        putLe (bytes, 0x61746164, 4); // "data"
        putLe (bytes, dataBytes, 4);

        // One generator is shared by all channels and drawn in interleaved order, so each channel
        // of a frame receives a different noise value.
        std::mt19937 random (o.seed);
        // Phase step per frame in radians. For 440 Hz at 48000 Hz this is about 0.0576.
        const double omega = 2.0 * pi * o.frequency / o.rate;
        const double upperOmega = 2.0 * pi * upperFrequency / o.rate;

        for (long long n = 0; n < frames; ++n)
        {
            for (int c = 0; c < o.channels; ++c)
            {
                double x = 0.0;
                if (sine)
                    x += sineGain * std::sin (omega * (double) n + 0.5 * pi * c);
                if (upperTone)
                    x += upperGain * std::sin (upperOmega * (double) n + 0.5 * pi * c);
                if (noise)
                    x += noiseGain * ((double) random() / 2147483648.0 - 1.0);
                encodeSample (bytes, x, o.format);
            }

            // Once at least 64 KiB have built up, the buffer is written out. The header goes out
            // with the first write, and the check runs once per frame, so a write may be up to one
            // frame larger than 64 KiB.
            if (bytes.size() >= (1u << 16))
            {
                out.write ((const char*) bytes.data(), (std::streamsize) bytes.size());
                bytes.clear();
            }
        }

        // The pad byte must come after the last sample, so it is appended only after the loop.
        if (padded)
            bytes.push_back (0);

        out.write ((const char*) bytes.data(), (std::streamsize) bytes.size());
        // Closing before testing the stream means an error during the final flush is also
        // reported.
        out.close();
        if (! out)
            fail ("cannot write '" + o.path + "'");
    }

    //==============================================================================
    // Reads the samples of a WAV file as doubles, a chunk of frames at a time.
    class Reader
    {
    public:
        // Probes the header first and turns a probe error into a Failure that carries the path. It
        // accepts integer PCM from 8 to 32 bits and float at 32 or 64 bits, rejects truncated
        // files, and leaves the stream positioned at the first sample.
        explicit Reader (const std::string& pathToRead) : path (pathToRead)
        {
            try
            {
                info = wav::probe (path);
            }
            catch (const wav::ProbeError& e)
            {
                fail ("'" + path + "' " + e.what());
            }

            const bool known = (info.encoding == wav::Encoding::integerPcm && (info.bitsPerSample >= 8 && info.bitsPerSample <= 32))
                            || (info.encoding == wav::Encoding::ieeeFloat && (info.bitsPerSample == 32 || info.bitsPerSample == 64));
            if (! known)
                fail ("'" + path + "' has " + info.describeEncoding() + ", which velk-wavgen cannot read");
            if (info.isTruncated())
                fail ("'" + path + "' is truncated");

            in.open (path, std::ios::binary);
            in.seekg ((std::streamoff) info.dataOffset);
            if (! in)
                fail ("cannot read '" + path + "'");
        }

        // Moves forward by frames without decoding them, stopping at the end of the data. In a
        // 60-frame file, skipping 100 frames from the start leaves framesRead at 60, so the next
        // read returns 0.
        void skip (std::uint64_t frames)
        {
            framesRead = std::min (info.frames(), framesRead + frames);
            in.seekg ((std::streamoff) (info.dataOffset + framesRead * (std::uint64_t) info.blockAlign));
            if (! in)
                fail ("cannot read '" + path + "'");
        }

        // Returns the number of frames read, 0 at the end.
        std::size_t read (std::vector<double>& interleaved, std::size_t maxFrames)
        {
            // The request is capped at the frames remaining. At the end this gives 0, so raw is
            // emptied and the zero-byte read still succeeds.
            const std::size_t frames = (std::size_t) std::min<std::uint64_t> (maxFrames, info.frames() - framesRead);
            const std::size_t bytesPerSample = (std::size_t) info.bitsPerSample / 8;
            const std::size_t count = frames * (std::size_t) info.channels;

            // raw is reused from call to call, so reading in chunks does not allocate a new buffer
            // each time.
            raw.resize (count * bytesPerSample);
            if (! in.read ((char*) raw.data(), (std::streamsize) raw.size()))
                fail ("cannot read the samples of '" + path + "'");

            // interleaved holds frames × channels values afterwards, with the channels of each
            // frame next to each other.
            interleaved.resize (count);
            for (std::size_t i = 0; i < count; ++i)
                interleaved[i] = decode (raw.data() + i * bytesPerSample);

            framesRead += frames;
            return frames;
        }

        // The header values returned by the probe. They are public because printInfo and compare
        // read the format and frame count from them.
        wav::Info info;

    private:
        // Builds an unsigned integer from the little-endian bytes, then interprets it as a float
        // or as an integer scaled by 2^(bits−1).
        double decode (const unsigned char* p) const
        {
            std::uint64_t bits = 0;
            for (int i = 0; i < info.bitsPerSample / 8; ++i)
                bits |= (std::uint64_t) p[i] << (8 * i);

            if (info.encoding == wav::Encoding::ieeeFloat)
                return info.bitsPerSample == 32 ? (double) std::bit_cast<float> ((std::uint32_t) bits)
                                                : std::bit_cast<double> (bits);

            // 8-bit samples are unsigned, so code 0 gives -1.0, 128 gives 0.0 and 255 gives
            // 0.9921875.
            if (info.bitsPerSample == 8)
                return ((double) bits - 128.0) / 128.0;

            // Sign-extend from the sample's width.
            const int shift = 64 - info.bitsPerSample;
            // Shifting the sample's top bit into bit 63 and then shifting back as a signed value
            // copies the sign. At 24 bits, 0xFFFFFF is shifted by 40 and comes back as -1, which
            // decodes to -1/8388608.
            const auto value = (std::int64_t) (bits << shift) >> shift;
            return (double) value / std::ldexp (1.0, info.bitsPerSample - 1);
        }

        std::string path;
        std::ifstream in;
        std::vector<unsigned char> raw;
        // Frames consumed so far, whether read or skipped. read and skip use it to stay within
        // info.frames().
        std::uint64_t framesRead = 0;
    };

    // Each read decodes at most this many frames, so memory use does not depend on the file
    // length.
    constexpr std::size_t readChunkFrames = 8192;

    // Peak and RMS are taken over all samples of all channels together. An empty data chunk leaves
    // both at 0, and both print as "-inf". A full-scale sine shows a peak of 0.00 and an RMS of
    // about -3.01.
    void printInfo (const std::string& path)
    {
        Reader reader (path);
        std::vector<double> samples;
        double peak = 0.0, sumSquares = 0.0;
        std::uint64_t count = 0;

        while (reader.read (samples, readChunkFrames) > 0)
        {
            for (double x : samples)
            {
                peak = std::max (peak, std::abs (x));
                sumSquares += x * x;
            }
            count += samples.size();
        }

        const auto& info = reader.info;
        std::cout << "channels=" << info.channels << " rate=" << info.sampleRate << " frames=" << info.frames()
                  << " encoding=" << (info.encoding == wav::Encoding::ieeeFloat ? "float" : "pcm")
                  << " bits=" << info.bitsPerSample << " peak_dbfs=" << formatDb (peak)
                  << " rms_dbfs=" << formatDb (count > 0 ? std::sqrt (sumSquares / (double) count) : 0.0) << '\n';
    }

    // Returns 1 as soon as channels, rate or length differ, without reading any samples. Otherwise
    // it compares A's frame n with B's frame n + shift, keeps the largest absolute difference and
    // where it occurred, and returns 0 only when that difference is within the tolerance.
    int compare (const std::string& pathA, const std::string& pathB, double tolerance, std::uint64_t shift)
    {
        Reader a (pathA), b (pathB);

        if (a.info.channels != b.info.channels || a.info.sampleRate != b.info.sampleRate || a.info.frames() != b.info.frames())
        {
            std::cout << "differ: " << a.info.channels << " ch, " << a.info.sampleRate << " Hz, " << a.info.frames()
                      << " frames vs " << b.info.channels << " ch, " << b.info.sampleRate << " Hz, " << b.info.frames() << " frames\n";
            return 1;
        }

        // A shift equal to the length is allowed. It compares nothing, so the worst difference
        // stays 0 and the files match.
        if (shift > a.info.frames())
            fail ("--shift is longer than the files");

        b.skip (shift);
        // A's last shift frames are never read, because the frames B has for them were skipped at
        // B's start.
        const std::uint64_t framesToCompare = a.info.frames() - shift;

        std::vector<double> sa, sb;
        double worst = 0.0;
        std::uint64_t worstFrame = 0, frame = 0;
        int worstChannel = 0;

        while (frame < framesToCompare)
        {
            // Both readers are asked for the same count. B started shift frames later and has
            // exactly the same number of frames left, so sa and sb always have the same size.
            const auto wanted = (std::size_t) std::min<std::uint64_t> (readChunkFrames, framesToCompare - frame);
            const auto na = a.read (sa, wanted);
            b.read (sb, wanted);
            // This guards against a loop that makes no progress if A runs out before
            // framesToCompare is reached.
            if (na == 0)
                break;

            for (std::size_t i = 0; i < sa.size(); ++i)
            {
                // NaN compares false with everything, so test for "not within" rather
                // than "beyond" to make a NaN count as a difference.
                const double d = std::abs (sa[i] - sb[i]);
                if (! (d <= worst))
                {
                    // A NaN is recorded as infinity. It then exceeds any tolerance, because
                    // parseNumber only returns finite values, and it also blocks every later
                    // sample from replacing it.
                    worst = std::isnan (d) ? std::numeric_limits<double>::infinity() : d;
                    // The index is split into a frame and a channel. In stereo, i = 5 is frame +
                    // 2, channel 1. The frame is counted in A; in B it is that frame + shift.
                    worstFrame = frame + i / (std::size_t) a.info.channels;
                    worstChannel = (int) (i % (std::size_t) a.info.channels);
                }
            }
            frame += na;
        }

        // With the default tolerance of 0, every compared sample pair must decode to the same
        // value.
        const bool match = worst <= tolerance;
        std::cout << (match ? "match" : "differ") << ": max difference " << worst << " (" << formatDb (worst)
                  << " dBFS) at frame " << worstFrame << " channel " << worstChannel << " of " << framesToCompare
                  << " compared, tolerance " << tolerance << '\n';
        return match ? 0 : 1;
    }

    //==============================================================================
    int run (int argc, char** argv)
    {
        // argv[0], the program path, is left out, so args holds only the user's arguments.
        std::vector<std::string_view> args (argv + 1, argv + argc);
        if (args.empty())
            fail ("nothing to do (see --help)");

        if (args[0] == "--help" || args[0] == "-h")
        {
            printUsage (std::cout);
            return 0;
        }

        if (args[0] == "--info")
        {
            if (args.size() != 2)
                fail ("--info takes exactly one file");
            printInfo (std::string (args[1]));
            return 0;
        }

        if (args[0] == "--compare")
        {
            // A valid --compare line is the mode word, two files and option/value pairs, so the
            // argument count is odd and at least 3.
            if (args.size() < 3 || args.size() % 2 == 0)
                fail ("usage: --compare A.wav B.wav [--tolerance X] [--shift N]");

            double tolerance = 0.0;
            std::uint64_t shift = 0;
            for (std::size_t i = 3; i < args.size(); i += 2)
            {
                if (args[i] == "--tolerance")
                    tolerance = parseNumber (args[i], args[i + 1]);
                else if (args[i] == "--shift")
                    shift = (std::uint64_t) parseInteger (args[i], args[i + 1], 0, std::numeric_limits<std::uint32_t>::max());
                else
                    fail ("unknown --compare option '" + std::string (args[i]) + "'");
            }

            // The sign is checked after the loop, so a negative --tolerance fails even if it is
            // followed by other options.
            if (tolerance < 0.0)
                fail ("--tolerance must not be negative");
            return compare (std::string (args[1]), std::string (args[2]), tolerance, shift);
        }

        // In write mode every option takes exactly one value, and a later repeat of an option
        // replaces the earlier value. A lone trailing word without a value is reported here, even
        // if it is an unknown option.
        GenerateOptions o;
        for (std::size_t i = 0; i < args.size(); ++i)
        {
            const auto option = args[i];
            if (i + 1 >= args.size())
                fail ("option '" + std::string (option) + "' needs a value (or is unknown)");
            const auto value = args[++i];

            if (option == "--out")            o.path = value;
            else if (option == "--rate")      o.rate = (double) parseInteger (option, value, 1, 1'000'000);
            else if (option == "--channels")  o.channels = (int) parseInteger (option, value, 1, 8);
            else if (option == "--seconds")   o.seconds = parseNumber (option, value);
            else if (option == "--samples")   o.samples = parseInteger (option, value, 0, std::numeric_limits<std::uint32_t>::max());
            else if (option == "--bits")      o.format = parseBits (value);
            else if (option == "--signal")    o.signal = value;
            else if (option == "--freq")      o.frequency = parseNumber (option, value);
            else if (option == "--level")     o.levelDb = parseNumber (option, value);
            else if (option == "--seed")      o.seed = (std::uint32_t) parseInteger (option, value, 0, std::numeric_limits<std::uint32_t>::max());
            else fail ("unknown option '" + std::string (option) + "' (see --help)");
        }

        // --out can appear anywhere, so its presence can only be checked after all options have
        // been read.
        if (o.path.empty())
            fail ("--out is required");
        generate (o);
        return 0;
    }
}

// Expected errors (Failure) and any other standard exception both end in the same message format
// and exit code 2. Success and compare results come back from run as 0 or 1.
int main (int argc, char** argv)
{
    try
    {
        return run (argc, argv);
    }
    catch (const Failure& f)
    {
        std::cerr << toolName << ": error: " << f.message << '\n';
    }
    catch (const std::exception& e)
    {
        std::cerr << toolName << ": error: " << e.what() << '\n';
    }
    return 2;
}
