# A build of every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitizers.sh runs the tests in it). Any finding stops the program:
# no report scrolls by in a test that still passes.
option(ORVANTA_SANITIZE "Build everything with ASan and UBSan (g++ or clang)" OFF)
if(ORVANTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
