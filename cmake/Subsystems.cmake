# One static library per subsystem folder, built from every .cpp in it and in its subfolders (ui/
# keeps its screens in one subfolder per job).
function(ve_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(ve_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${name}/${excluded})
  endforeach()
  if(sources)
    add_library(ve_${name} STATIC ${sources})
    # Compiled eight files to a unit: the sanitized build spends most of its time on the headers and
    # templates those files share.
    set_target_properties(ve_${name} PROPERTIES UNITY_BUILD ${VE_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(ve_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ve_${name} PUBLIC ${ARG_LINKS})
    ve_warnings(ve_${name})
  else()
    add_library(ve_${name} INTERFACE)
    target_include_directories(ve_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(ve_${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
