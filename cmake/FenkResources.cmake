# Embedded images, fonts and factory data from resources/. Generated inputs
# must be listed as explicit dependencies: juce_add_binary_data only depends
# on the files named here.
file(GLOB_RECURSE FENK_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/*")
list(FILTER FENK_RESOURCE_FILES EXCLUDE REGEX "\\.md$|/\\.")
if(FENK_RESOURCE_FILES)
    juce_add_binary_data(FenkResources
        HEADER_NAME FenkBinaryData.h
        NAMESPACE FenkBinaryData
        SOURCES ${FENK_RESOURCE_FILES})
    set_target_properties(FenkResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
else()
    add_library(FenkResources INTERFACE)
endif()
