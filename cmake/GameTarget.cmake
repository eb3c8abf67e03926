# Settings every game target shares: warnings, and CP932 as the execution character
# set so that text literals are the game's own Shift-JIS bytes. <chrono> cannot be
# compiled that way (its C++20 part holds a literal micro sign, which CP932 lacks), so
# game code and every header it includes keep to <thread> and <condition_variable>,
# which bring the clocks and durations. Clang has no execution character set but UTF-8: its
# builds (the fuzz targets) keep UTF-8 literals, so game text there is not the game's own bytes.
function(valneria_game_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# The platform layer meets SDL, the terminal and the libraries in UTF-8 and converts the
# game's CP932 text at run time, so its own literals stay UTF-8.
function(valneria_platform_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# A library of one source folder: every .cpp in it. A folder without sources yet gives an
# interface library.
function(valneria_folder_library target folder)
  cmake_parse_arguments(ARG "PLATFORM" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    if(ARG_PLATFORM)
      valneria_platform_target(${target})
    else()
      valneria_game_target(${target})
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
  endif()
endfunction()
