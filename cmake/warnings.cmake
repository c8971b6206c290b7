# The warnings every target of ours is built with, set per target by one function. The presets make
# warnings errors (CMAKE_COMPILE_WARNING_AS_ERROR), so a tree configured by hand can still be built
# with a newer compiler that finds something new.
#
#   patrol_warnings(TARGET [CONVERSION])   CONVERSION adds -Wconversion (the engine's layers)
#   patrol_warnings_everywhere()           every target defined under the source tree; the engine's
#                                          layer libraries (patrol_<layer> and their backends) with CONVERSION
function(patrol_warnings target)
  cmake_parse_arguments(W "CONVERSION" "" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers
    # GCC 12 reports false overlaps in std::string concatenation at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    # clang 14 takes a routine that starts itself again for a call to itself.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-infinite-recursion>)
  if(W_CONVERSION)
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
endfunction()

function(patrol_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    patrol_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

set(PATROL_ENGINE_LIBRARIES patrol_platform patrol_core patrol_time patrol_scene patrol_physics patrol_render
    patrol_audio patrol_runtime patrol_kits patrol_platform_sdl patrol_render_gl patrol_audio_sdl)

function(patrol_warnings_everywhere)
  patrol_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    if(t IN_LIST PATROL_ENGINE_LIBRARIES)
      patrol_warnings(${t} CONVERSION)
    else()
      patrol_warnings(${t})
    endif()
  endforeach()
endfunction()
