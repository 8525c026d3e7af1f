# The quick-lookup text index against the block walk, in memory only.
add_q8_test(BrenmoorQuickIndexTest
  SOURCES quicktextindex_test.cpp
  LINKS BrenmoorCore)
