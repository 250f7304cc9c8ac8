# Run by cpack once it has installed the files into its staging folder: adds what a
# Debian package keeps in /usr/share/doc, and makes the encoder link point at the
# ffmpeg package's program, whatever encoder the build found.
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_ORVANTA_COPYRIGHT} ${doc}/copyright)
file(COPY_FILE ${CPACK_ORVANTA_CHANGELOG} ${doc}/changelog.Debian)
execute_process(COMMAND gzip -9nf ${doc}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Debian links within /usr relatively.
set(encoder_folder ${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ORVANTA_PROGRAM_DIR}/files)
file(RELATIVE_PATH encoder ${encoder_folder} ${CPACK_PACKAGING_INSTALL_PREFIX}/bin/ffmpeg)
file(MAKE_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}${encoder_folder})
file(REMOVE ${CPACK_TEMPORARY_DIRECTORY}${encoder_folder}/ffmpeg)
file(CREATE_LINK ${encoder} ${CPACK_TEMPORARY_DIRECTORY}${encoder_folder}/ffmpeg SYMBOLIC)
