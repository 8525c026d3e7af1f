# The patient pages in the real combined search window: what each finds, the
# masked and own-patient views, screens, and both unload orders.
add_q8_test(BrenmoorSearchTest
  SOURCES patienttestbase.cpp searchpages_test.cpp
  LINKS BrenmoorCore TestHarness Grid
  WIDGETS DATABASE
  DEPENDS MySQL Fallowin)
target_compile_definitions(BrenmoorSearchTest PRIVATE Q8_BUILD_DIR="${CMAKE_BINARY_DIR}")
