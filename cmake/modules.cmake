# Each subsystem folder is one static library, so a test links only what it
# uses and a half-finished folder elsewhere never blocks it.
#   bp_core_module(NAME dir DEPS ...)  - the folder's sources outside ui/
#   bp_ui_module(NAME dir DEPS ...)    - the folder's ui/ sources
# Widgets may only be used by ui modules; core modules never see the headers.

function(_bp_collect out dir pattern_ui)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${dir}/*.h"
       "${CMAKE_SOURCE_DIR}/src/${dir}/*.qrc")
  set(result "")
  foreach(f IN LISTS srcs)
    # Any ui/ folder below the subsystem (bills/receipts/ui/ too) is window code.
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src/${dir}" "${f}")
    if(rel MATCHES "(^|/)ui/")
      set(is_ui TRUE)
    else()
      set(is_ui FALSE)
    endif()
    if(pattern_ui AND is_ui)
      list(APPEND result "${f}")
    elseif(NOT pattern_ui AND NOT is_ui)
      list(APPEND result "${f}")
    endif()
  endforeach()
  list(FILTER result EXCLUDE REGEX "/main\\.cpp$")
  # How the program is put together and loaded (src/CMakeLists.txt), not a module.
  list(FILTER result EXCLUDE REGEX "/shell/launcher/")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(bp_core_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  _bp_collect(srcs "${dir}" FALSE)
  if(NOT srcs)
    file(WRITE "${CMAKE_BINARY_DIR}/empty_${name}.cpp" "// nothing here yet\n")
    set(srcs "${CMAKE_BINARY_DIR}/empty_${name}.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # No Qt6::Widgets here: a core file that includes a widget header fails to build.
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql ${M_DEPS})
endfunction()

function(bp_ui_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  _bp_collect(srcs "${dir}" TRUE)
  if(NOT srcs)
    file(WRITE "${CMAKE_BINARY_DIR}/empty_${name}.cpp" "// no windows yet\n")
    set(srcs "${CMAKE_BINARY_DIR}/empty_${name}.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql Qt6::Widgets Qt6::PrintSupport ${M_DEPS})
endfunction()
