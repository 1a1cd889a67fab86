# velmora_add_program(<name> [EXECUTABLE <target>] [OUTPUT_NAME <file name>]
#                     [ROUTINE_LIBS <libs...>] [WINDOW_LIBS <libs...>])
#
# One program folder in the usual shape: routines/ (no widget in them) as the library <name>_routines when
# the folder has any, windows/ as <name>_windows, and main.cpp alone in the executable. The executable's
# target is <name> unless EXECUTABLE names another; OUTPUT_NAME gives its file the system's own (Japanese)
# name while target names stay ASCII. ROUTINE_LIBS and WINDOW_LIBS are linked on top of common and common_ui.
function(velmora_add_program name)
  cmake_parse_arguments(ARG "" "EXECUTABLE;OUTPUT_NAME" "ROUTINE_LIBS;WINDOW_LIBS" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  set(executable ${name})
  if(ARG_EXECUTABLE)
    set(executable ${ARG_EXECUTABLE})
  endif()

  file(GLOB routines CONFIGURE_DEPENDS ${folder}/routines/*.cpp ${folder}/routines/*.h)
  file(GLOB windows CONFIGURE_DEPENDS ${folder}/windows/*.cpp ${folder}/windows/*.h)
  if(routines)
    add_library(${name}_routines STATIC ${routines})
    target_link_libraries(${name}_routines PUBLIC common ${ARG_ROUTINE_LIBS})
    target_include_directories(${name}_routines PUBLIC ${folder})
  endif()
  # A program whose windows are not written yet has its routines only.
  if(NOT windows)
    return()
  endif()
  add_library(${name}_windows STATIC ${windows})
  if(routines)
    target_link_libraries(${name}_windows PUBLIC ${name}_routines common_ui ${ARG_WINDOW_LIBS})
  else()
    target_link_libraries(${name}_windows PUBLIC common_ui ${ARG_WINDOW_LIBS})
    target_include_directories(${name}_windows PUBLIC ${folder})
  endif()
  add_executable(${executable} main.cpp)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${executable} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT_NAME}")
  endif()
  target_link_libraries(${executable} PRIVATE ${name}_windows)
endfunction()
