# cmake --install: the programs, shared libraries and modules by target (so
# each gets its RUNPATH relative to itself, never the build folder), the data
# files the build places beside them (q8_ship_data), into <prefix>/lib/q8; a
# link <prefix>/bin/Q8 and a desktop entry. Q8 finds its modules, Plugin.ini
# and Config.xml beside the real program, whatever link started it. The
# entry's icon goes into the hicolor theme. Nothing else of bin/ goes along:
# what a desk wrote there (Config.xml, database/, backup/, print/custom/,
# ObjectStorage/, Camera/, its settings files) and what only tests use.
set(Q8_INSTALL_FOLDER lib/q8)

get_property(q8_programs GLOBAL PROPERTY Q8_SHIPPED_PROGRAMS)
get_property(q8_libraries GLOBAL PROPERTY Q8_SHIPPED_LIBRARIES)
get_property(q8_modules GLOBAL PROPERTY Q8_PLUGINS)
get_property(q8_data GLOBAL PROPERTY Q8_SHIPPED_DATA)
list(REMOVE_DUPLICATES q8_data)

install(TARGETS ${q8_programs} RUNTIME DESTINATION ${Q8_INSTALL_FOLDER})
install(TARGETS ${q8_libraries} LIBRARY DESTINATION ${Q8_INSTALL_FOLDER})
install(TARGETS ${q8_modules} LIBRARY DESTINATION ${Q8_INSTALL_FOLDER}/plugin)

foreach(item IN LISTS q8_data)
  get_filename_component(folder ${item} DIRECTORY)
  if(item MATCHES "/$")
    install(DIRECTORY ${Q8_BIN_DIR}/${item} DESTINATION ${Q8_INSTALL_FOLDER}/${item})
  elseif(item MATCHES "\\.sh$")
    install(PROGRAMS ${Q8_BIN_DIR}/${item} DESTINATION ${Q8_INSTALL_FOLDER}/${folder})
  else()
    install(FILES ${Q8_BIN_DIR}/${item} DESTINATION ${Q8_INSTALL_FOLDER}/${folder})
  endif()
endforeach()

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
