#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace velk
{

// Carries the two signals the spectrum display measures from the audio thread to whoever
// runs the analysers (the message thread), so that the transforms never run on the audio
// thread: a single-producer, single-consumer ring of sample pairs, plus markers for the
// moments the measurement has to start afresh.
//
// Producer (audio thread): push, markReset. Neither allocates, locks or waits; samples
// that find the ring full are dropped, and a gap marker tells the consumer that the
// samples around it do not join up. Consumer (one thread): drain.
class AnalysisFeed
{
public:
    static constexpr int capacity = 1 << 16; // about 1.4 s at 48 kHz

    enum class Event
    {
        reset, // start afresh: clear the analysers and the spectra, at this sample rate
        gap    // samples were lost here: the analysers' buffers start afresh, the spectra stay
    };

    AnalysisFeed();

    //------------------------------------------------------------------ audio thread
    void push (const float* processed, const float* harmonics, int numSamples) noexcept;
    void markReset (double sampleRate) noexcept;

    //------------------------------------------------------------------ consumer
    // Hands everything queued so far to the callbacks, in order:
    //   onSamples (const float* processed, const float* harmonics, int numSamples)
    //   onEvent (Event, double sampleRate)
    template <typename OnSamples, typename OnEvent>
    void drain (OnSamples&& onSamples, OnEvent&& onEvent)
    {
        for (;;)
        {
            // Ready count first, marker second: a marker that shows up after the count was
            // read lies beyond the counted samples, so they can all be handed on.
            const int ready = ringFifo.getNumReady();
            Marker marker {};
            if (! peekMarker (marker))
            {
                readSamples (ready, onSamples);
                return;
            }

            // The samples before a marker were queued before it; those not counted yet
            // arrive in the next round.
            readSamples ((int) std::min<std::uint64_t> ((std::uint64_t) ready, marker.position - consumed), onSamples);
            if (consumed < marker.position)
                continue;

            onEvent (marker.event, marker.sampleRate);
            markerFifo.finishedRead (1);
        }
    }

private:
    struct Marker
    {
        std::uint64_t position; // samples pushed before it
        Event event;
        double sampleRate;
    };

    bool peekMarker (Marker& marker) const noexcept;
    bool enqueueMarker (const Marker& marker) noexcept;

    template <typename OnSamples>
    void readSamples (int count, OnSamples& onSamples)
    {
        if (count <= 0)
            return;
        int start1, size1, start2, size2;
        ringFifo.prepareToRead (count, start1, size1, start2, size2);
        if (size1 > 0)
            onSamples (processedRing.data() + start1, harmonicsRing.data() + start1, size1);
        if (size2 > 0)
            onSamples (processedRing.data() + start2, harmonicsRing.data() + start2, size2);
        ringFifo.finishedRead (size1 + size2);
        consumed += (std::uint64_t) (size1 + size2);
    }

    std::vector<float> processedRing, harmonicsRing;
    juce::AbstractFifo ringFifo { capacity };

    static constexpr int markerCapacity = 32;
    std::array<Marker, markerCapacity> markers {};
    juce::AbstractFifo markerFifo { markerCapacity };

    // Producer side.
    std::uint64_t pushed = 0;
    bool markerPending = false; // a marker that found the marker queue full, tried again later
    bool dropping = false;      // samples were dropped and none has gone in since
    Marker pendingMarker {};

    // Consumer side.
    std::uint64_t consumed = 0;
};

} // namespace velk
