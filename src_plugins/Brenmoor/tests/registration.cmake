# The registration dialog, saving a registration and the introducer dialogs.
add_q8_test(BrenmoorRegistrationTest
  SOURCES patienttestbase.cpp registration_test.cpp
  LINKS BrenmoorCore TestHarness Qt6::Test
  WIDGETS DATABASE
  DEPENDS MySQL)
