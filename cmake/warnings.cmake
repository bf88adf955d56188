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

# A test that the build's warnings are errors, as in every build that tests: a
# probe with one warning must fail to compile with the build's compiler, its
# flags (a -w there would silence every warning) and pelorin_warnings, and the
# same probe without it must compile. It runs nothing of the build (label
# file). Not on MSVC, whose compiler it does not call.
function(pelorin_add_warnings_test)
    if(NOT MSVC AND CMAKE_HOST_UNIX)
        string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
        separate_arguments(build_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
        add_test(NAME warnings_are_errors
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/gate/warnings_test.sh ${CMAKE_CXX_COMPILER} ${build_flags}
                         "$<TARGET_PROPERTY:pelorin_warnings,INTERFACE_COMPILE_OPTIONS>"
                 COMMAND_EXPAND_LISTS)
        set_tests_properties(warnings_are_errors PROPERTIES LABELS file)
    endif()
endfunction()
