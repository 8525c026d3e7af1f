# The basic-information form driven offscreen against a database of each test's own.
add_q8_test(BrenmoorInfoformTest
  SOURCES patienttestbase.cpp infoform_test.cpp
  LINKS BrenmoorCore TestHarness Qt6::Test
  WIDGETS DATABASE
  DEPENDS MySQL)
