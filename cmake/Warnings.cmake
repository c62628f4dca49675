# Every target of ours compiles with the same strict warnings. Whether they stop the build is
# QUILLMARK_WARNINGS_AS_ERRORS (CMake's COMPILE_WARNING_AS_ERROR): on for the developer set-up
# and CI, off for a user's or packager's build, whose compiler may be newer than ours and warn
# inside headers that are not ours. `cmake --compile-no-warning-as-error` turns it off too.
option(QUILLMARK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (on in ./test and CI)" OFF)

function(qm_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference)
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${QUILLMARK_WARNINGS_AS_ERRORS})
  # g++ 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
    # With the sanitizers' instrumentation, g++ 12 at -O2 sees "maybe uninitialized" members
    # inside std::function, std::variant and std::regex that are always set.
    if(QUILLMARK_SANITIZE)
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()
