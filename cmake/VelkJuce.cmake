# Pulls JUCE's CMake API and the modules we use out of the machine-level cache that
# scripts/setup fills from Debian's juce-modules-source packages.
#
# JUCEConfig.cmake is deliberately not used: it imports Debian's prebuilt juceaide and
# manifest helpers, which need a newer glibc than Debian 12 has. JUCEUtils builds the
# LV2 and VST3 manifest helpers from module sources by itself, and juceaide is only
# called for Apple/Windows resources and JuceHeader.h, none of which we use.

set(VELK_JUCE_ROOT "/var/cache/velk/juce-8.0.6+ds" CACHE PATH "Unpacked juce-modules-source packages")

set(_velk_juce_cmake "${VELK_JUCE_ROOT}/usr/lib/x86_64-linux-gnu/cmake/JUCE-8.0.6")
set(_velk_juce_modules "${VELK_JUCE_ROOT}/usr/share/juce/modules")

if(NOT EXISTS "${_velk_juce_cmake}/JUCEUtils.cmake" OR NOT EXISTS "${_velk_juce_modules}/juce_core")
    message(FATAL_ERROR "JUCE 8.0.6 not found under ${VELK_JUCE_ROOT}; run scripts/setup first")
endif()

set(JUCE_MODULES_DIR "${_velk_juce_modules}" CACHE INTERNAL "The path to JUCE modules")
include("${_velk_juce_cmake}/JUCEModuleSupport.cmake")
include("${_velk_juce_cmake}/JUCEUtils.cmake")

foreach(_module IN ITEMS
        juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
        juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors
        juce_audio_utils juce_audio_plugin_client juce_dsp)
    juce_add_module("${_velk_juce_modules}/${_module}" ALIAS_NAMESPACE juce)
endforeach()
