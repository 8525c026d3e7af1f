# Layouts of the module's workstation records.
add_q8_test(BrenmoorNetRecordsTest SOURCES netrecords_test.cpp LINKS BrenmoorCore)
