# The oral-examination record and its view: the record's columns, the group
# encoding, saving, and both painted pages (saved as PNG files in the build
# folder).
add_q8_test(BrenmoorExamTest
  SOURCES patienttestbase.cpp formcheck_test.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL)
target_compile_definitions(BrenmoorExamTest PRIVATE Q8_BUILD_DIR="${CMAKE_BINARY_DIR}")
