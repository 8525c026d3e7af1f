# Two workstations on one database: the program starts itself twice as
# child processes and relays the workstation records between them.
add_q8_test(BrenmoorTwoStationsTest
  SOURCES patienttestbase.cpp twostationchild.cpp twostations_test.cpp
  LINKS BrenmoorCore TestHarness
  WIDGETS DATABASE
  TIMEOUT 60
  DEPENDS MySQL)
