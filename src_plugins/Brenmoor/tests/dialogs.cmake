# The patient dialogs: magnetic card, relatives, first examination,
# first-visit doctor and WeChat id, driven offscreen against the fixture server.
add_q8_test(BrenmoorDialogsTest
  SOURCES patienttestbase.cpp dialogstest.cpp card_test.cpp friends_test.cpp firstexam_test.cpp
          patientfields_test.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  DEPENDS MySQL)
