# The work list: today's work and its colours, the registration actions, the
# calls list with a fake phone box, and records of other workstations.
add_q8_test(BrenmoorWorklistTest
  SOURCES patienttestbase.cpp worklist_test.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL)
