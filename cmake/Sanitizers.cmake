# ThreadSanitizer cannot share a process with AddressSanitizer: a tree is built with one or the
# other.
option(QUILLMARK_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(QUILLMARK_SANITIZE AND QUILLMARK_SANITIZE_THREAD)
  message(FATAL_ERROR "QUILLMARK_SANITIZE (AddressSanitizer and UndefinedBehaviorSanitizer) and "
                      "QUILLMARK_SANITIZE_THREAD (ThreadSanitizer) cannot be used together: "
                      "configure a separate build tree for each")
endif()

if(QUILLMARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLMARK_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
