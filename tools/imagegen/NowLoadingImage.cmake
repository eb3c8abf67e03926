# The now-loading label is kept inside the program: imagegen draws it from its
# description at build time and writes its PNG bytes as a C++ source of the target.
function(valneria_add_now_loading_image target)
  set(description ${PROJECT_SOURCE_DIR}/assets/images/nowloading.png.txt)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/generated/now_loading_image.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND imagegen --embed kNowLoadingPng ${description} ${source}
    DEPENDS imagegen ${description}
    COMMENT "Drawing the now-loading label"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
