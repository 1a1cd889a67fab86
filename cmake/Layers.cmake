# The suite's layers: routines (every program's routines/, common, the platform's core) run without a window
# and never reach Qt's Widgets; only windows, the ui libraries, the programs and the tests do.
# velmora_check_layers() at the end of the top CMakeLists.txt visits every target below the top folder:
#  - a routines library that links Qt's Widgets, directly or through what it links, stops the configuration;
#  - every target that does not link Qt's Widgets (the routines libraries always) compiles with a folder of
#    its own ahead of Qt's, whose QtWidgets/qtwidgetsglobal.h stops the compiler: every Qt Widgets header
#    includes that file, so no include of one gets through, whatever include path found the header;
#  - such a target may reuse only a precompiled header made the same way, so none brings Widgets in unseen.

# Every target built in dir or below it.
function(velmora_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velmora_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True in out when target links Qt's Widgets, directly or through the libraries it links (Qt's own
# included: PrintSupport brings Widgets).
function(velmora_links_widgets target out)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_property(seen GLOBAL PROPERTY VELMORA_WIDGETS_${target} SET)
  if(seen)
    get_property(answer GLOBAL PROPERTY VELMORA_WIDGETS_${target})
    set(${out} ${answer} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY VELMORA_WIDGETS_${target} FALSE) # a cycle of static libraries ends here
  set(answer FALSE)
  if(target MATCHES "^Qt[0-9]*::Widgets$")
    set(answer TRUE)
  else()
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(libs ${target} LINK_LIBRARIES)
    endif()
    foreach(lib IN LISTS libs)
      # A static library's private links reach its users as $<LINK_ONLY:…>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(TARGET ${lib})
        velmora_links_widgets(${lib} below)
        if(below)
          set(answer TRUE)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY VELMORA_WIDGETS_${target} ${answer})
  set(${out} ${answer} PARENT_SCOPE)
endfunction()

# True in out for the routines layer, whose targets must not reach Widgets even through a link.
function(velmora_is_routines_target target out)
  if(target MATCHES "_routines$|^(platform|common|velmora_core_pch)$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(VELMORA_NO_WIDGETS_DIR ${CMAKE_BINARY_DIR}/layers/no-widgets)
file(WRITE ${VELMORA_NO_WIDGETS_DIR}/QtWidgets/qtwidgetsglobal.h
     "// Made by cmake/Layers.cmake for the targets that do not link Qt's Widgets.\n"
     "#error \"no Qt Widgets here: routines do not include Qt Widgets headers; what needs a window goes into windows/\"\n")

function(velmora_check_layers dir)
  velmora_targets_below(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    velmora_links_widgets(${target} widgets)
    velmora_is_routines_target(${target} routines)
    if(widgets AND routines)
      message(FATAL_ERROR "${target} links Qt's Widgets (through platform_ui or common_ui): routines link "
                          "the platform's core and common only; what needs a window goes into windows/.")
    endif()
    if(widgets)
      continue()
    endif()
    target_include_directories(${target} BEFORE PRIVATE ${VELMORA_NO_WIDGETS_DIR})
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reused)
      velmora_links_widgets(${reused} reused_widgets)
      if(reused_widgets)
        message(FATAL_ERROR "${target} links no Qt Widgets but reuses the precompiled header of ${reused}, "
                            "which does: Widgets headers would reach it unseen.")
      endif()
    endif()
  endforeach()
endfunction()
