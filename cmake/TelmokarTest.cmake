# telmokar_add_test(NAME [KEYRING] SOURCES ... LIBS ...): one QtTest program registered with
# CTest, run offscreen with the time zone and locale pinned so that date tests are repeatable.
# KEYRING marks tests that read or write the Secret Service: they share its items (the fleet
# key is one per user), so they never run at the same time.
function(telmokar_add_test name)
  cmake_parse_arguments(T "KEYRING" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin;LANG=de_DE.UTF-8;TELMOKAR_APPEARANCE=light"
    TIMEOUT 240)
  if(T_KEYRING)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK keyring)
  endif()
endfunction()
