#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velk
{
// JUCE's XML parser can loop forever on some malformed input: stray bytes that are not
// UTF-8 (its own CharPointer_UTF8::isValidString lets some through), and a processing
// instruction followed by text inside an element. Its DTD support expands entities, which
// a hostile file can make explode. Everything read from disk or handed over by a host goes
// through these checks before the parser sees it.

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut-off tail.
bool isStrictUtf8 (const void* data, std::size_t size) noexcept;

// Strict UTF-8, no processing instruction other than a leading XML declaration, and no
// "<!" other than comments and CDATA sections (so no DTD). Everything we write passes.
bool isSafeForXmlParser (const void* data, std::size_t size) noexcept;

// The document element of stored XML text, or nullptr when it is unsafe or unreadable.
std::unique_ptr<juce::XmlElement> parseStoredXml (const void* data, std::size_t size);

// The XML inside a host state blob in JUCE's binary layout ("VC2!", a little-endian
// 32-bit length, the text), or nullptr when the blob is damaged or unsafe.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int size);
} // namespace velk
