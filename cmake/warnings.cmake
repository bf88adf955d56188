# The warnings every target of the project's own code compiles with (GoogleTest
# keeps its own): link pelorin_warnings. PELORIN_WARNINGS_AS_ERRORS, which the
# test presets set, makes each of them an error; a plain build stays off, so a
# newer compiler that warns more still builds it.
option(PELORIN_WARNINGS_AS_ERRORS "Treat the project's compiler warnings as errors" OFF)

add_library(pelorin_warnings INTERFACE)
if(MSVC)
    # Not built here: the MSVC mapping of the same option, unchecked.
    target_compile_options(pelorin_warnings INTERFACE /W4 $<$<BOOL:${PELORIN_WARNINGS_AS_ERRORS}>:/WX>)
else()
    target_compile_options(pelorin_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        $<$<BOOL:${PELORIN_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
