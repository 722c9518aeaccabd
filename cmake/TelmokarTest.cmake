# telmokar_add_test(NAME [KEYRING] SOURCES ... LIBS ...): one QtTest program registered with
# CTest, run offscreen with the time zone and locale pinned so that date tests are repeatable.
# KEYRING marks tests that read or write the Secret Service: they share its items (the fleet
# key is one per user), so they never run at the same time, and they skip themselves outside
# the private session of scripts/with-keyring: the whole program (keyringsession.h) or the cases
# that fall back to the keychain (nostoredkey.h, both in tests/support).
#
# Each test gets its own home and XDG folders under the build folder: QStandardPaths' test mode
# puts settings, caches and data under $HOME/.qttest, and the runtime folder holds lock files
# and sockets, so tests running in parallel never share them and never touch the user's own.
#
# Qt's test target defines each program's absolute build and source folders, which would make
# every test object depend on where the checkout lies and so defeat the compiler cache of a fresh
# clone. The tests take QtTest without them; a test finds its data relative to its own source.
add_library(telmokar_qttest INTERFACE)
target_link_libraries(telmokar_qttest INTERFACE $<LINK_ONLY:Qt6::Test>)
target_include_directories(telmokar_qttest INTERFACE
  $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(telmokar_qttest INTERFACE QT_TESTLIB_LIB)

function(telmokar_add_test name)
  cmake_parse_arguments(T "KEYRING" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE telmokar_qttest ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})

  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${home}/config" "${home}/cache" "${home}/data" "${home}/runtime")
  # The runtime folder must belong to the user alone, or Qt refuses it.
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(environment
    "QT_QPA_PLATFORM=offscreen" "TZ=Europe/Berlin" "LANG=de_DE.UTF-8"
    "TELMOKAR_APPEARANCE=light"
    # Maps in tests draw without tiles, and no position goes to a public geocoder.
    "TELMOKAR_MAP_TILE_URL=" "TELMOKAR_GEOCODER_URL="
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache"
    "XDG_DATA_HOME=${home}/data" "XDG_RUNTIME_DIR=${home}/runtime")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 240)
  if(T_KEYRING)
    # Outside the private keyring session the program skips all of its tests (and says why).
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK keyring
      SKIP_REGULAR_EXPRESSION "runs only inside scripts/with-keyring")
  endif()
endfunction()
