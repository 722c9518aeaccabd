# The program and its product module.
#
# The program holds every object of the libraries the sign-in screen stands on, and exports
# their symbols. The module holds the objects of the libraries that only the product windows
# use, links the system libraries they need (PDF, charts, positioning, Bluetooth, printing), and
# finds everything else in the program when it is loaded. So the sign-in screen starts without
# the products' libraries, and each piece of code and static state (theme, session, singletons)
# exists once in the process.
include_guard(GLOBAL)

# Our static libraries that `root` links, itself included, and the other items it links (Qt,
# system libraries) in `external`.
function(_telmokar_static_closure root ours external)
  set(queue ${root})
  set(seen "")
  set(found "")
  set(others "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${current})
    endif()
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(items AND NOT (property STREQUAL "LINK_LIBRARIES" AND type STREQUAL "INTERFACE_LIBRARY"))
        list(APPEND links ${items})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<")
        # Objects of Qt resources: they reach the program through its ordinary linking.
        continue()
      endif()
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          list(APPEND others ${link})
        else()
          list(APPEND queue ${link})
        endif()
      else()
        list(APPEND others ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES others)
  set(${ours} ${found} PARENT_SCOPE)
  set(${external} ${others} PARENT_SCOPE)
endfunction()

# Adds `module`, built beside the program from the libraries of PRODUCTS that BASE does not
# link. PROGRAM gets every object of BASE's libraries.
function(telmokar_product_module module)
  cmake_parse_arguments(arg "" "PROGRAM;BASE;PRODUCTS" "" ${ARGN})
  add_library(${module} MODULE)
  set_target_properties(${module} PROPERTIES
    PREFIX "lib" LINKER_LANGUAGE CXX LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_target_properties(${arg_PROGRAM} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_property(GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE ${module})
  set_property(GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE_BASE ${arg_BASE})
  set_property(GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE_PRODUCTS ${arg_PRODUCTS})
  telmokar_loads_product_module(${arg_PROGRAM})
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _telmokar_finish_product_module)
endfunction()

# Makes `program` one that can load the product module (the program itself, and the test that
# loads the module as the program does).
function(telmokar_loads_product_module program)
  set_property(GLOBAL APPEND PROPERTY TELMOKAR_PRODUCT_MODULE_PROGRAMS ${program})
endfunction()

function(_telmokar_finish_product_module)
  get_property(module GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE)
  get_property(base GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE_BASE)
  get_property(products GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE_PRODUCTS)
  get_property(programs GLOBAL PROPERTY TELMOKAR_PRODUCT_MODULE_PROGRAMS)
  _telmokar_static_closure(${base} base_libraries base_external)
  _telmokar_static_closure(${products} product_libraries product_external)
  list(REMOVE_ITEM product_libraries ${base_libraries})
  foreach(program IN LISTS programs)
    # Archive members are only taken when the program itself uses them; the module needs the
    # rest of these libraries too.
    foreach(library IN LISTS base_libraries)
      target_sources(${program} PRIVATE $<TARGET_OBJECTS:${library}>)
    endforeach()
    set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${program} ${module})
  endforeach()
  foreach(library IN LISTS product_libraries)
    target_sources(${module} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  target_link_libraries(${module} PRIVATE ${product_external})
endfunction()
