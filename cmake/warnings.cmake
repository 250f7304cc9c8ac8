# Warnings for every target of this tree (none of it is third-party code). CI adds
# -Werror through ORVANTA_WERROR; a plain build leaves it off, so a newer compiler's
# new warning does not stop a user's build.
option(ORVANTA_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow)
if(ORVANTA_WERROR)
  add_compile_options(-Werror)
endif()
