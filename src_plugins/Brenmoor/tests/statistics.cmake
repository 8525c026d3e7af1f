# The statistics windows of the patient module (doctors' work, first visits,
# first examinations) against registrations, receipts and treatment records
# on the fixture server, offscreen.
add_q8_test(BrenmoorStatisticsTest
  SOURCES patienttestbase.cpp statistics_test.cpp workbookcells.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL)
