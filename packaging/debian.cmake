# The Debian package, made by `cpack -G DEB` in the build folder (scripts/package.sh):
# orvanta-converter_<version>-1_<arch>.deb with what `cmake --install --prefix /usr`
# installs, its manual pages, and the copyright file and changelog that Debian wants
# in /usr/share/doc/orvanta-converter.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta-converter)
set(CPACK_PACKAGE_VENDOR "Orvanta Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert video and audio files to other formats")
# Wrapped as Debian shows it; an empty line starts a paragraph.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orvanta Free Video Converter converts video and audio files with FFmpeg."
  "Add files, or whole folders, to a list where each file shows as a slide with"
  "its thumbnail, format, duration and size; pick one of 17 output formats and"
  "one of its profiles, and convert the whole list, up to four files at a time."
  ""
  "The command-line tool orvanta-convert converts files and folders in a"
  "terminal, with the same formats and profiles.")
set(CPACK_STRIP_FILES ON)
# Debian's hardened binaries resolve every symbol at start, so the relocations can be
# made read-only before the program runs.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_options(OrvantaConverter PRIVATE -Wl,-z,now)
  target_link_options(orvanta-convert PRIVATE -Wl,-z,now)
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvanta Converter Team <packaging@orvanta.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvanta.com/converter/")
# The libraries the programs link come from dpkg-shlibdeps; what they load or run
# without linking is named here: the encoder, the interface font, Qt's SVG icon
# engine and image plugin, and Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, fonts-crosextra-carlito, libqt6svg6, qt6-translations-l10n")

# Filled in by packaging/stage.cmake once CPack has installed the files.
execute_process(COMMAND date -u -R -d "${ORVANTA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE ORVANTA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(CPACK_ORVANTA_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
set(CPACK_ORVANTA_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_ORVANTA_PROGRAM_DIR ${ORVANTA_INSTALL_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/stage.cmake)

include(CPack)
