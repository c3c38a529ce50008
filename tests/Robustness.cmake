# VELK_SANITIZER is set by scripts/test-sanitizers ("address" or "thread"); the flags
# themselves come in through CMAKE_CXX_FLAGS so that JUCE and our code are built alike.
set(VELK_SANITIZER "" CACHE STRING "Sanitizer this tree is built with: empty, address or thread")

# One thread processes, the message thread loads, saves, undoes and restores, a third
# automates; and the soak test's long random automation with hostile input. Allocation
# counting replaces the global operator new, which the sanitizers' own allocators need,
# so it is only compiled into unsanitized builds.
add_executable(velk-robustness-tests "${CMAKE_CURRENT_LIST_DIR}/StressTests.cpp" "${CMAKE_CURRENT_LIST_DIR}/SoakTests.cpp")
target_link_libraries(velk-robustness-tests PRIVATE velk_test_main)
if(VELK_SANITIZER STREQUAL "")
    target_sources(velk-robustness-tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/AudioThreadProbes.cpp")
    target_compile_definitions(velk-robustness-tests PRIVATE VELK_COUNT_ALLOCATIONS=1)
    target_link_libraries(velk-robustness-tests PRIVATE ${CMAKE_DL_LIBS})
endif()
gtest_discover_tests(velk-robustness-tests DISCOVERY_TIMEOUT 120
                     PROPERTIES LABELS robustness ENVIRONMENT "VELK_SOAK_SECONDS=60")

include("${CMAKE_CURRENT_LIST_DIR}/fuzz/Fuzz.cmake")
