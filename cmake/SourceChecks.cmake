# Checks of the source tree itself, cheap enough for every test run.

# A widget's or grid cell's text read as a number outside the shared parser
# fails, unless tools/number-reads.allow names the place and why it is safe.
add_test(NAME number_reads_check COMMAND ${CMAKE_SOURCE_DIR}/tools/number-reads.sh)
set_tests_properties(number_reads_check PROPERTIES TIMEOUT 60)

# The desktop entry that cmake --install writes passes desktop-file-validate
# and names an icon the install puts in place.
add_test(NAME desktop_entry_check COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/desktop_entry_test.sh)
set_tests_properties(desktop_entry_check PROPERTIES TIMEOUT 60)

# The program's build (tools/run.sh) needs none of the packages that only
# `tools/setup.sh`'s test list installs.
add_test(NAME build_without_tests_check COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/build_without_tests_test.sh)
set_tests_properties(build_without_tests_check PROPERTIES TIMEOUT 300)

# cmake --install ships the program and none of a desk's files; it writes a
# desk's files into bin/ for a moment, so nothing else runs meanwhile.
add_test(NAME install_check COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_check PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

# The scripts refuse options they do not know.
add_test(NAME script_options_check COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/script_options_test.sh)
set_tests_properties(script_options_check PROPERTIES TIMEOUT 60)
