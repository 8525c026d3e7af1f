# Workstation-record follow-ups, the queue-ticket and insurance links with
# fake vendor libraries, the settings pages and the quick-search bar.
set(BRENMOOR_VENDOR_FAKES ${CMAKE_BINARY_DIR}/testplugins/vendor)
function(brenmoor_vendor_fake target source output folder)
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/vendorfakes/${source})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output} C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${BRENMOOR_VENDOR_FAKES}/${folder})
endfunction()
brenmoor_vendor_fake(FakeQQSExport fakeqqsexport.c QQSExport queue)
brenmoor_vendor_fake(FakeQQSExportNoConnect fakeqqsexport.c QQSExport queue-noconnect)
target_compile_definitions(FakeQQSExportNoConnect PRIVATE FAKE_WITHOUT_CONNECT)
brenmoor_vendor_fake(FakeHZSiInterface fakehzsiinterface.c HZSiInterface insurance)

add_q8_test(BrenmoorServicesTest
  SOURCES patienttestbase.cpp netfollowups_test.cpp vendorlinks_test.cpp configpages_test.cpp
          quicksearch_test.cpp
  LINKS BrenmoorCore TestHarness Qt6::Test ${CMAKE_DL_LIBS}
  WIDGETS DATABASE
  DEPENDS MySQL Brenmoor FakeQQSExport FakeQQSExportNoConnect FakeHZSiInterface)
target_compile_definitions(BrenmoorServicesTest PRIVATE Q8_VENDOR_FAKES="${BRENMOOR_VENDOR_FAKES}")
