/*
 * Checks bytes before JUCE's XML parser sees them, and unpacks binary plug-in state. isStrictUtf8
 * rejects malformed UTF-8. isSafeForXmlParser adds that, after an optional byte-order mark,
 * leading white space and declaration, no processing instruction appears and every "<!" opens a
 * comment or a CDATA section, so DOCTYPE and ENTITY markup is rejected. parseStoredXml and
 * parseStateBlob run these checks and return null on any failure.
 */
#include "presets/StoredXml.h"

#include <cstring>
#include <string_view>

namespace velk
{

bool isStrictUtf8 (const void* data, std::size_t size) noexcept
{
    const auto* p = static_cast<const std::uint8_t*> (data);
    for (std::size_t i = 0; i < size;)
    {
        const std::uint8_t b = p[i];
        if (b < 0x80) { ++i; continue; }
        int extra = 0;
        std::uint32_t min = 0;
        // The lead byte fixes the number of continuation bytes and the smallest code point that
        // length may encode, so overlong forms fail.
        if ((b & 0xe0) == 0xc0)      { extra = 1; min = 0x80; }
        else if ((b & 0xf0) == 0xe0) { extra = 2; min = 0x800; }
        else if ((b & 0xf8) == 0xf0) { extra = 3; min = 0x10000; }
        else return false;
        // The whole sequence must fit. Example: size 2 with a three-byte lead at index 0 gives 0 +
        // 2 >= 2, so it is rejected.
        if (i + (std::size_t) extra >= size)
            return false;
        // Keeps the payload bits of the lead byte: 5 for two-byte forms, 4 for three-byte forms, 3
        // for four-byte forms.
        std::uint32_t c = b & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + (std::size_t) k] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i + (std::size_t) k] & 0x3fu);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
        // surrogate halves.
        if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

bool isSafeForXmlParser (const void* data, std::size_t size) noexcept
{
    if (! isStrictUtf8 (data, size))
        return false;

    std::string_view text (static_cast<const char*> (data), size);

    // A leading byte-order mark, white space and the XML declaration are fine.
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix (1);
    if (text.substr (0, 5) == "<?xml")
    {
        const auto end = text.find ("?>");
        if (end == std::string_view::npos)
            return false;
        text.remove_prefix (end + 2);
    }

    // Any processing instruction after the declaration fails.
    if (text.find ("<?") != std::string_view::npos)
        return false;

    // Each "<!" found is checked, including one inside a comment; the search resumes 2 bytes past
    // the last match.
    for (auto at = text.find ("<!"); at != std::string_view::npos; at = text.find ("<!", at + 2))
    {
        const auto rest = text.substr (at);
        if (rest.substr (0, 4) != "<!--" && rest.substr (0, 9) != "<![CDATA[")
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const void* data, std::size_t size)
{
    // The size must fit in an int for String::fromUTF8.
    if (data == nullptr || size > (std::size_t) std::numeric_limits<int>::max() || ! isSafeForXmlParser (data, size))
        return nullptr;
    return juce::XmlDocument::parse (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int size)
{
    // The same layout and checks as juce::AudioProcessor::getXmlFromBinary, with the text
    // vetted before it is parsed.
    if (data == nullptr || size <= 8)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The first four bytes must equal the fixed tag, read as little-endian.
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;
    const auto stated = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (stated <= 0)
        return nullptr;
    // The stated length is clamped to the bytes actually present. Example: size 108 with a stated
    // length of 200 gives 100.
    const auto length = (std::size_t) std::min (stated, size - 8);
    // The text ends at the first zero byte, as it does for JUCE's reader.
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    return parseStoredXml (text, zero != nullptr ? (std::size_t) (zero - text) : length);
}

} // namespace velk
