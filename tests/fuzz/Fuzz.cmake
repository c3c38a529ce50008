# libFuzzer targets over everything that reads bytes from outside: host state blobs, user
# preset files, typed dial values and the preferences file. They need clang and a tree
# configured by scripts/test-sanitizers (ASan + UBSan with fuzzer coverage on all code).
# Kept inputs that once crashed or hung are replayed by velk-fuzz-regressions in every
# build, so a fix stays fixed even where libFuzzer is not available.
set(_fuzz "${CMAKE_CURRENT_LIST_DIR}")
add_library(velk_fuzz_common STATIC "${_fuzz}/FuzzCommon.cpp")
target_link_libraries(velk_fuzz_common PUBLIC velk_shared)

add_executable(velk-fuzz-regressions "${_fuzz}/ReplayRegressions.cpp"
    "${_fuzz}/FuzzStateBlob.cpp" "${_fuzz}/FuzzUserPreset.cpp" "${_fuzz}/FuzzValueText.cpp" "${_fuzz}/FuzzPreferences.cpp")
target_compile_definitions(velk-fuzz-regressions PRIVATE VELK_FUZZ_REPLAY=1
    VELK_FUZZ_DIR="${_fuzz}")
target_link_libraries(velk-fuzz-regressions PRIVATE velk_fuzz_common GTest::gtest)
add_test(NAME velk-fuzz-regressions COMMAND velk-fuzz-regressions)
set_tests_properties(velk-fuzz-regressions PROPERTIES LABELS unit TIMEOUT 300)

# Writes the seed corpora with our own code (run once; the output is committed).
add_executable(velk-fuzz-seeds "${_fuzz}/MakeSeeds.cpp")
target_link_libraries(velk-fuzz-seeds PRIVATE velk_fuzz_common)

if(VELK_SANITIZER STREQUAL "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    foreach(_pair IN ITEMS state_blob:FuzzStateBlob user_preset:FuzzUserPreset
                           value_text:FuzzValueText preferences:FuzzPreferences)
        string(REPLACE ":" ";" _pair "${_pair}")
        list(GET _pair 0 _target)
        list(GET _pair 1 _source)
        add_executable(velk-fuzz-${_target} "${_fuzz}/${_source}.cpp")
        target_link_libraries(velk-fuzz-${_target} PRIVATE velk_fuzz_common)
        target_link_options(velk-fuzz-${_target} PRIVATE -fsanitize=fuzzer)
    endforeach()
endif()
