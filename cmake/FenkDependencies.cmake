# Every external dependency is looked up here, and a missing one stops the
# configure step with a message that names the Debian package to install
# (scripts/setup.sh installs them all).

function(fenk_missing what package)
    message(FATAL_ERROR
        "Fenk: ${what} was not found. Install the Debian package '${package}' "
        "(or run scripts/setup.sh, which installs everything the build needs).")
endfunction()

find_package(JUCE CONFIG QUIET)
if(NOT JUCE_FOUND)
    fenk_missing("JUCE (CMake package JUCEConfig.cmake)" "juce-modules-source")
endif()
if(NOT EXISTS "/usr/lib/x86_64-linux-gnu/juce/juceaide" AND NOT TARGET juce::juceaide)
    fenk_missing("juceaide" "juce-modules-source")
endif()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
    fenk_missing("pkg-config" "pkg-config")
endif()

# Debian's JUCE uses the system codecs instead of its bundled copies: the
# program and the VST3 module must link them, or the module fails to load in
# a host with unresolved symbols.
set(_fenk_pkgs
    "flac:libflac-dev"
    "vorbis:libvorbis-dev"
    "vorbisfile:libvorbis-dev"
    "vorbisenc:libvorbis-dev"
    "ogg:libogg-dev"
    "alsa:libasound2-dev"
    "jack:libjack-jackd2-dev"
    "freetype2:libfreetype-dev"
    "fontconfig:libfontconfig1-dev")
set(_fenk_pkg_targets)
foreach(entry IN LISTS _fenk_pkgs)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 module)
    list(GET parts 1 package)
    string(TOUPPER "FENKPC_${module}" var)
    pkg_check_modules(${var} QUIET IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${var}_FOUND)
        fenk_missing("the library '${module}' (pkg-config)" "${package}")
    endif()
    list(APPEND _fenk_pkg_targets PkgConfig::${var})
endforeach()

find_path(FENK_MBEDTLS_INCLUDE mbedtls/ssl.h)
find_library(FENK_MBEDTLS_LIB mbedtls)
find_library(FENK_MBEDX509_LIB mbedx509)
find_library(FENK_MBEDCRYPTO_LIB mbedcrypto)
if(NOT FENK_MBEDTLS_INCLUDE OR NOT FENK_MBEDTLS_LIB OR NOT FENK_MBEDX509_LIB OR NOT FENK_MBEDCRYPTO_LIB)
    fenk_missing("mbedtls (mbedtls/ssl.h, libmbedtls, libmbedx509, libmbedcrypto)" "libmbedtls-dev")
endif()

find_path(FENK_PICOJSON_INCLUDE picojson.h)
if(NOT FENK_PICOJSON_INCLUDE)
    fenk_missing("picojson (picojson.h)" "picojson-dev")
endif()

find_package(Threads REQUIRED)

add_library(fenk_system_deps INTERFACE)
add_library(fenk::system_deps ALIAS fenk_system_deps)
target_include_directories(fenk_system_deps SYSTEM INTERFACE
    "${FENK_MBEDTLS_INCLUDE}" "${FENK_PICOJSON_INCLUDE}")
target_link_libraries(fenk_system_deps INTERFACE
    ${_fenk_pkg_targets}
    "${FENK_MBEDTLS_LIB}" "${FENK_MBEDX509_LIB}" "${FENK_MBEDCRYPTO_LIB}"
    Threads::Threads ${CMAKE_DL_LIBS})
# picojson parses 64-bit integers only when asked.
target_compile_definitions(fenk_system_deps INTERFACE PICOJSON_USE_INT64=1)
