# The embedded resource set FenkBinaryData: the committed fonts of
# resources/fonts/ and the art that fenk_artgen draws at build time from the
# list artgen/FenkArt.txt. JUCE's juceaide generates the byte arrays and the
# name lookup, as juce_add_binary_data would; that function checks its inputs
# at configure time and depends only on its file list, so generated art could
# not be passed to it. Here the generator step depends on every input file.

# --- The art generator: juce_graphics only, run on the build machine --------
juce_add_console_app(fenk_artgen PRODUCT_NAME "fenk_artgen")
target_sources(fenk_artgen PRIVATE
    "${CMAKE_CURRENT_SOURCE_DIR}/artgen/FenkArtGen.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/ui/editor/FenkArtCopies.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/ui/editor/FenkArtResample.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/ui/editor/FenkKnobStrip.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/source/ui/foundation/FenkIconSvg.cpp")
fenk_warnings_are_errors("${CMAKE_CURRENT_SOURCE_DIR}/artgen/FenkArtGen.cpp")
target_include_directories(fenk_artgen PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_definitions(fenk_artgen PRIVATE
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    DONT_SET_USING_JUCE_NAMESPACE=1)
target_link_libraries(fenk_artgen PRIVATE
    juce::juce_graphics
    PkgConfig::FENKPC_FREETYPE2
    PkgConfig::FENKPC_FONTCONFIG
    Threads::Threads ${CMAKE_DL_LIBS}
    juce::juce_recommended_config_flags)

set(FENK_ART_LIST "${CMAKE_CURRENT_SOURCE_DIR}/artgen/FenkArt.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FENK_ART_LIST}")
set(FENK_ART_DIR "${CMAKE_CURRENT_BINARY_DIR}/fenk_art")
file(STRINGS "${FENK_ART_LIST}" _fenk_art_lines REGEX "^(png|svg)[ \t]")
set(FENK_ART_FILES)
foreach(line IN LISTS _fenk_art_lines)
    string(REGEX REPLACE "^(png|svg)[ \t]+([^ \t]+).*$" "\\2" name "${line}")
    list(APPEND FENK_ART_FILES "${FENK_ART_DIR}/${name}")
    # A png drawn at four times its size comes with its two smaller copies.
    if(line MATCHES "^png[ \t]" AND NOT line MATCHES "[ \t]own[ \t]*$")
        string(REGEX REPLACE "\\.png$" "" stem "${name}")
        list(APPEND FENK_ART_FILES "${FENK_ART_DIR}/${stem}.half.png" "${FENK_ART_DIR}/${stem}.quarter.png")
    endif()
endforeach()

add_custom_command(OUTPUT ${FENK_ART_FILES}
    COMMAND fenk_artgen "${FENK_ART_LIST}" "${FENK_ART_DIR}"
    DEPENDS fenk_artgen "${FENK_ART_LIST}"
    COMMENT "Drawing the embedded art"
    VERBATIM)

# --- The resource set -------------------------------------------------------
set(FENK_FONT_FILES
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/Jost-500-Medium.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/DejaVuSans.ttf"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/DejaVuSans-Bold.ttf")
set(FENK_RESOURCE_FILES ${FENK_FONT_FILES} ${FENK_ART_FILES})

set(_fenk_bd_dir "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_FenkResources/JuceLibraryCode")
file(MAKE_DIRECTORY "${_fenk_bd_dir}")
list(LENGTH FENK_RESOURCE_FILES _fenk_resource_count)
set(_fenk_bd_outputs "${_fenk_bd_dir}/FenkBinaryData.h")
foreach(index RANGE 1 ${_fenk_resource_count})
    list(APPEND _fenk_bd_outputs "${_fenk_bd_dir}/BinaryData${index}.cpp")
endforeach()
list(JOIN FENK_RESOURCE_FILES "\n" _fenk_resource_lines)
set(_fenk_bd_list "${_fenk_bd_dir}/input_file_list")
file(CONFIGURE OUTPUT "${_fenk_bd_list}" CONTENT "${_fenk_resource_lines}\n")

add_custom_command(OUTPUT ${_fenk_bd_outputs}
    COMMAND juce::juceaide binarydata FenkBinaryData FenkBinaryData.h "${_fenk_bd_dir}" "${_fenk_bd_list}"
    DEPENDS "${_fenk_bd_list}" ${FENK_RESOURCE_FILES}
    COMMENT "Embedding the fonts and art"
    VERBATIM)

add_library(FenkResources STATIC ${_fenk_bd_outputs})
target_include_directories(FenkResources INTERFACE "${_fenk_bd_dir}")
target_compile_features(FenkResources PRIVATE cxx_std_17)
set_target_properties(FenkResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
