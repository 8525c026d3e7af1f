# The quick-lookup text index against the block walk, and the saved id index,
# in memory and in files of a temporary folder only.
add_q8_test(BrenmoorQuickIndexTest
  SOURCES quicktextindex_test.cpp quickindex_test.cpp
  LINKS BrenmoorCore)
