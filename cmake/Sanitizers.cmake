# Sanitizer builds: VALNERIA_SANITIZE=address (address + undefined), thread, or fuzzer (clang
# only: address + undefined with libFuzzer's coverage; the fuzz targets link libFuzzer itself).
# GCC's `undefined` leaves out float-to-int conversions that overflow, so the address build names
# them; clang's `undefined` (the fuzzer build) holds them already.
if(VALNERIA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(VALNERIA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VALNERIA_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VALNERIA_SANITIZE=fuzzer needs clang (the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The readers' checksums let mutated inputs through (docs/fuzzing.md).
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
elseif(NOT VALNERIA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VALNERIA_SANITIZE must be address, thread, fuzzer or empty")
endif()
