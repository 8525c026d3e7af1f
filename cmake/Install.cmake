# cmake --install: the program folder as the build lays it out (programs,
# libraries found through RPATH $ORIGIN, plugin/, Plugin.ini and the data
# files beside them) into <prefix>/lib/q8, a link <prefix>/bin/Q8 and a
# desktop entry. Q8 finds its modules, Plugin.ini and Config.xml beside the
# real program, whatever link started it. The entry's icon goes into the
# hicolor theme. What only tests use and this
# workstation's own files (database, Config.xml, stored pictures) stay out.
set(Q8_INSTALL_FOLDER lib/q8)

install(DIRECTORY ${Q8_BIN_DIR}/ DESTINATION ${Q8_INSTALL_FOLDER} USE_SOURCE_PERMISSIONS
  PATTERN "database" EXCLUDE
  PATTERN "ObjectStorage" EXCLUDE
  PATTERN "Camera" EXCLUDE
  PATTERN "Config.xml*" EXCLUDE
  PATTERN "libTestHarness.so" EXCLUDE
  PATTERN "*.log" EXCLUDE)

install(CODE "
  set(q8_folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${Q8_INSTALL_FOLDER}\")
  set(Q8_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${Q8_INSTALL_FOLDER}/Q8\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../${Q8_INSTALL_FOLDER}/Q8 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/Q8\" SYMBOLIC)
  file(INSTALL \"${CMAKE_SOURCE_DIR}/tools/desktop/q8.svg\"
       DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps\")
  configure_file(\"${CMAKE_SOURCE_DIR}/tools/desktop/q8.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/q8.desktop\" @ONLY)
  message(STATUS \"Q8 installed in \${q8_folder}\")
")
