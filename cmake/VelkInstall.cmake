# What a user gets: the three plug-in formats and the renderer, laid out where Linux hosts
# and desktops look for them. `velk-product` builds exactly what scripts/run installs and
# the Debian package holds, without the tests and the host checks and their own JUCE
# compile; `cmake --install` (prefix /usr for a package) places it.

include(GNUInstallDirs)

set(VELK_APP_ID "com.odrinaudio.velkvevudov")

add_custom_target(velk-product)
add_dependencies(velk-product VelkVevudov_VST3 VelkVevudov_LV2 VelkVevudov_Standalone)
if(VELK_BUILD_TOOLS)
    add_dependencies(velk-product velk-render velk-wavgen velk-snapshot)
endif()

# JUCE writes each bundle into the artefacts folder of the configuration; the bundle
# directories themselves are what hosts scan for, so they are installed whole. Hosts
# search lib/vst3 and lib/lv2 without an architecture triplet.
set(_velk_artefacts "${CMAKE_BINARY_DIR}/VelkVevudov_artefacts/$<CONFIG>")
install(DIRECTORY "${_velk_artefacts}/VST3/Velk Vevudov.vst3"
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "${_velk_artefacts}/LV2/Velk Vevudov.lv2"
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT plugins)

# The Standalone app under a command name without spaces, and its desktop integration.
install(PROGRAMS "$<TARGET_FILE:VelkVevudov_Standalone>"
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velk-vevudov COMPONENT plugins)
set(_velk_packaging "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
install(FILES "${_velk_packaging}/${VELK_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT plugins)
install(FILES "${_velk_packaging}/${VELK_APP_ID}.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT plugins)
install(FILES "${_velk_packaging}/${VELK_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT plugins)
install(FILES "${_velk_packaging}/velk-vevudov.1"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)

# The manual and the pictures it shows.
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/docs/manual.md"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velk-vevudov COMPONENT plugins)
install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/docs/images"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velk-vevudov COMPONENT plugins)

if(VELK_BUILD_TOOLS)
    install(TARGETS velk-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plugins)
    install(FILES "${_velk_packaging}/velk-render.1"
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)
endif()
