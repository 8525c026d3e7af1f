# The private MariaDB server that every database test shares: started by one
# fixture test before them and stopped by another after them.
set(Q8_TEST_DB_DIR ${CMAKE_BINARY_DIR}/testdb)

add_test(NAME q8_database_start
         COMMAND ${CMAKE_SOURCE_DIR}/tools/database.sh scratch ${Q8_TEST_DB_DIR})
add_test(NAME q8_database_stop
         COMMAND ${CMAKE_SOURCE_DIR}/tools/database.sh drop ${Q8_TEST_DB_DIR})
set_tests_properties(q8_database_start PROPERTIES FIXTURES_SETUP q8_database TIMEOUT 180)
set_tests_properties(q8_database_stop PROPERTIES FIXTURES_CLEANUP q8_database TIMEOUT 60)

add_test(NAME database_fixture_test COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/database_fixture_test.sh)
set_tests_properties(database_fixture_test PROPERTIES
  FIXTURES_REQUIRED q8_database TIMEOUT 60
  ENVIRONMENT "Q8_TEST_DB_SOCKET=${Q8_TEST_DB_DIR}/mysqld.sock;Q8_TEST_DB_PORT_FILE=${Q8_TEST_DB_DIR}/port")

# A server of its own, from a folder of an older, open set-up.
add_test(NAME database_private_test COMMAND ${CMAKE_SOURCE_DIR}/tools/tests/database_private_test.sh)
set_tests_properties(database_private_test PROPERTIES TIMEOUT 300)
