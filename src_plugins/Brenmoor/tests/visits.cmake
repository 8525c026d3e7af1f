# The visits' kept summary against its rebuild after every kind of change,
# its login rearm and its repair.
add_q8_test(BrenmoorVisitsTest
  SOURCES patienttestbase.cpp dayvisits_test.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL Brenmoor)
