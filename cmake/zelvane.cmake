# What the main build and the fuzz build (fuzz/) share: the compiler warnings
# and the engine's source list. Include it after project().

get_filename_component(ZELVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wshadow)
endif()

# The headless core: engine and rules, no widgets.
file(GLOB ZELVANE_ENGINE_SOURCES CONFIGURE_DEPENDS
    ${ZELVANE_ROOT}/engine/*.cpp ${ZELVANE_ROOT}/engine/*.h
    ${ZELVANE_ROOT}/rules/*.cpp ${ZELVANE_ROOT}/rules/*.h)

# What the engine links besides Qt: exiv2 reads the capture time of photos
# (rules/hcapturetime.cpp). Nothing else includes its headers.
find_package(exiv2 REQUIRED CONFIG)
set(ZELVANE_ENGINE_LIBRARIES exiv2lib)

# Every folder a build expects must be there: a renamed folder is a configure
# error rather than a target that silently goes missing.
function(zelvane_require_dirs)
    foreach(dir ${ARGN})
        if(NOT IS_DIRECTORY ${ZELVANE_ROOT}/${dir})
            message(FATAL_ERROR "Source folder ${dir}/ is missing")
        endif()
    endforeach()
endfunction()
