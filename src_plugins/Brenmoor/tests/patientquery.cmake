# The advanced patient query and the quick-search bar's patient query against
# patients on the fixture server: conditions, pages, masking, the workbook and
# the head office's answers, offscreen.
add_q8_test(BrenmoorPatientQueryTest
  SOURCES patienttestbase.cpp patientquery_test.cpp workbookcells.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL)
