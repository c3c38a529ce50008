#include "processor/AnalysisFeed.h"

#include <algorithm>

namespace velk
{

AnalysisFeed::AnalysisFeed()
    : processedRing ((size_t) capacity), harmonicsRing ((size_t) capacity)
{
}

bool AnalysisFeed::enqueueMarker (const Marker& marker) noexcept
{
    int start1, size1, start2, size2;
    markerFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;
    markers[(size_t) (size1 > 0 ? start1 : start2)] = marker;
    markerFifo.finishedWrite (1);
    return true;
}

bool AnalysisFeed::peekMarker (Marker& marker) const noexcept
{
    if (markerFifo.getNumReady() < 1)
        return false;
    int start1, size1, start2, size2;
    markerFifo.prepareToRead (1, start1, size1, start2, size2);
    marker = markers[(size_t) (size1 > 0 ? start1 : start2)];
    return true;
}

void AnalysisFeed::markReset (double sampleRate) noexcept
{
    const Marker marker { pushed, Event::reset, sampleRate };
    dropping = false;
    // A reset supersedes whatever marker was still waiting: everything before it is
    // thrown away anyway.
    markerPending = ! enqueueMarker (marker);
    pendingMarker = marker;
}

void AnalysisFeed::push (const float* processed, const float* harmonics, int numSamples) noexcept
{
    if (markerPending)
    {
        // The waiting marker goes in now, at this position. Until it is in, nothing else
        // may go in either: these samples come after it, and the consumer would take them
        // for samples from before it.
        pendingMarker.position = pushed;
        markerPending = ! enqueueMarker (pendingMarker);
        if (markerPending)
            return;
    }

    // What fits goes in; a consumer that has fallen behind, or a block longer than the
    // whole ring, loses the rest, and one gap marks the place however much went missing.
    const int fits = std::min (numSamples, ringFifo.getFreeSpace());
    if (fits > 0)
    {
        int start1, size1, start2, size2;
        ringFifo.prepareToWrite (fits, start1, size1, start2, size2);
        std::copy (processed, processed + size1, processedRing.begin() + start1);
        std::copy (harmonics, harmonics + size1, harmonicsRing.begin() + start1);
        std::copy (processed + size1, processed + size1 + size2, processedRing.begin() + start2);
        std::copy (harmonics + size1, harmonics + size1 + size2, harmonicsRing.begin() + start2);
        ringFifo.finishedWrite (size1 + size2);
        pushed += (std::uint64_t) (size1 + size2);
        dropping = false;
    }

    if (fits < numSamples && ! dropping)
    {
        pendingMarker = { pushed, Event::gap, 0.0 };
        markerPending = ! enqueueMarker (pendingMarker);
        dropping = true;
    }
}

} // namespace velk
