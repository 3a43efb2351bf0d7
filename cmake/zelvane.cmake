# What the main build and the fuzz build (fuzz/) share: the compiler warnings
# and the engine's source list. Include it after project().

get_filename_component(ZELVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wshadow)
endif()

# The headless core: engine and rules, no widgets. The engine keeps its files
# in one folder per role (see DEVELOPERS.md); none lie in engine/ itself.
set(ZELVANE_ENGINE_DIRS record search chain run plan journal system)
set(ZELVANE_ENGINE_SOURCES)
foreach(dir ${ZELVANE_ENGINE_DIRS})
    if(NOT IS_DIRECTORY ${ZELVANE_ROOT}/engine/${dir})
        message(FATAL_ERROR "Source folder engine/${dir}/ is missing")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS
        ${ZELVANE_ROOT}/engine/${dir}/*.cpp ${ZELVANE_ROOT}/engine/${dir}/*.h)
    list(APPEND ZELVANE_ENGINE_SOURCES ${sources})
endforeach()
file(GLOB strays CONFIGURE_DEPENDS ${ZELVANE_ROOT}/engine/*.cpp ${ZELVANE_ROOT}/engine/*.h
    ${ZELVANE_ROOT}/engine/*/*/*.cpp)
if(strays)
    message(FATAL_ERROR "Engine sources outside its role folders: ${strays}")
endif()
file(GLOB rules CONFIGURE_DEPENDS ${ZELVANE_ROOT}/rules/*.cpp ${ZELVANE_ROOT}/rules/*.h)
list(APPEND ZELVANE_ENGINE_SOURCES ${rules})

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
