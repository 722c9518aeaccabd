# Build speed: position-independent code everywhere, a faster linker when one is installed, and
# one precompiled header of the Qt, QCoro and standard headers that nearly every source includes.
#
# Include it before the first target is added; it applies the precompiled header to every target
# of the project once the root folder has been read.
include_guard(GLOBAL)
include(CheckLinkerFlag)

# Static and shared libraries, executables and modules all compile with the same -fPIC that
# Qt asks of its users, so one precompiled header serves all of them.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# The keychain library brings -pthread, which defines _REENTRANT; the precompiled header is only
# accepted where that define agrees, so every source compiles with it (it changes no code on glibc).
add_compile_options(-pthread)

# Linking the many test programs is a large part of every build and ccache never caches it.
if(NOT DEFINED TELMOKAR_LINKER)
  set(TELMOKAR_LINKER "")
  foreach(candidate mold lld)
    if(candidate STREQUAL "lld")
      find_program(TELMOKAR_LINKER_PROGRAM NAMES ld.lld)
    else()
      find_program(TELMOKAR_LINKER_PROGRAM NAMES ${candidate})
    endif()
    if(TELMOKAR_LINKER_PROGRAM)
      check_linker_flag(CXX "-fuse-ld=${candidate}" TELMOKAR_LINKER_WORKS_${candidate})
      if(TELMOKAR_LINKER_WORKS_${candidate})
        set(TELMOKAR_LINKER "${candidate}")
        break()
      endif()
    endif()
    unset(TELMOKAR_LINKER_PROGRAM CACHE)
  endforeach()
  set(TELMOKAR_LINKER "${TELMOKAR_LINKER}" CACHE STRING
    "Linker passed to -fuse-ld= (empty: the compiler's default)")
endif()
if(TELMOKAR_LINKER)
  add_link_options("-fuse-ld=${TELMOKAR_LINKER}")
endif()

# ccache caches the precompiled header and the sources that use it only when it may ignore the
# header's defines and fresh time stamps (the header is written during the build). Hashing the
# large header for every source would cost about as much as it saves, so ccache reads the
# checksum that cmake/pch-checksum writes beside it.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    CCACHE_PCH_EXTSUM=true
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(TELMOKAR_PCH "Compile the common Qt headers once per build" ON)

# GCC accepts a precompiled header only when every macro defined while it was built is defined
# the same way in the user, and no macro it tested is defined in addition. The header therefore
# carries only the defines that every Qt user has (those of Qt6::Core and the project), and no
# QtTest, whose headers test which Qt modules the program links. A target whose defines or code
# flags differ gets a -Winvalid-pch warning naming the macro or flag, and then reads the headers
# themselves, which fails where their include folders are not on the target's path.
set(TELMOKAR_PCH_HEADERS
  <functional> <optional>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonObject> <QList> <QObject> <QPointer>
  <QString>
  <QCoro/QCoroTask>)

function(_telmokar_links_qt target result)
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::Core")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(_telmokar_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _telmokar_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(telmokar_precompile_project)
  if(NOT TELMOKAR_PCH)
    return()
  endif()
  _telmokar_collect_targets(${PROJECT_SOURCE_DIR} targets)

  add_library(telmokar_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(telmokar_pch PRIVATE Qt6::Core)
  target_include_directories(telmokar_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(telmokar_pch PRIVATE ${TELMOKAR_PCH_HEADERS})
  set(launcher "${PROJECT_SOURCE_DIR}/cmake/pch-checksum" ${CMAKE_CXX_COMPILER_LAUNCHER})
  set_target_properties(telmokar_pch PROPERTIES AUTOMOC OFF CXX_COMPILER_LAUNCHER "${launcher}")

  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    _telmokar_links_qt(${target} uses_qt)
    if(uses_qt)
      target_precompile_headers(${target} REUSE_FROM telmokar_pch)
      # The file that gathers the target's moc output is small, and mostly empty: mapping the
      # large header costs it more than reading the headers it needs.
      get_target_property(automoc ${target} AUTOMOC)
      get_target_property(binary_dir ${target} BINARY_DIR)
      if(automoc)
        set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
          TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL telmokar_precompile_project)
