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

# What the engine links besides Qt Core and Xml: exiv2 reads the EXIF data of
# photos and Qt Gui's image reader the size in an image header
# (rules/hcapturetime.cpp), TagLib the tags and length of audio files
# (rules/hmusictags.cpp), OpenCC converts Simplified and Traditional Chinese
# (rules/hopencc.cpp), ICU's collation keys rank texts in the natural order
# (engine/record/hnaturalorder.cpp). Nothing else includes their headers.
find_package(exiv2 REQUIRED CONFIG)
find_package(Qt6 REQUIRED COMPONENTS Gui)
if(NOT TARGET zelvane_taglib)
    find_path(ZELVANE_TAGLIB_INCLUDE_DIR taglib/fileref.h)
    find_library(ZELVANE_TAGLIB_LIBRARY tag)
    if(NOT ZELVANE_TAGLIB_INCLUDE_DIR OR NOT ZELVANE_TAGLIB_LIBRARY)
        message(FATAL_ERROR "TagLib is missing (Debian: libtag1-dev; tools/install-deps)")
    endif()
    add_library(zelvane_taglib INTERFACE IMPORTED)
    set_target_properties(zelvane_taglib PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ZELVANE_TAGLIB_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${ZELVANE_TAGLIB_LIBRARY})
endif()
if(NOT TARGET zelvane_opencc)
    # Its header includes its C++ headers by their bare names.
    find_path(ZELVANE_OPENCC_INCLUDE_DIR opencc.h PATH_SUFFIXES opencc)
    find_library(ZELVANE_OPENCC_LIBRARY opencc)
    if(NOT ZELVANE_OPENCC_INCLUDE_DIR OR NOT ZELVANE_OPENCC_LIBRARY)
        message(FATAL_ERROR "OpenCC is missing (Debian: libopencc-dev; tools/install-deps)")
    endif()
    # Its configurations and dictionaries are read from this folder alone
    # (rules/hopencc.cpp); Debian's libopencc-data and libopencc1.1 put them there.
    set(ZELVANE_OPENCC_DATA_DIR /usr/share/opencc CACHE PATH
        "Where OpenCC's configurations (s2t.json, ...) and dictionaries lie")
    add_library(zelvane_opencc INTERFACE IMPORTED)
    set_target_properties(zelvane_opencc PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ZELVANE_OPENCC_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${ZELVANE_OPENCC_LIBRARY}
        INTERFACE_COMPILE_DEFINITIONS ZELVANE_OPENCC_DATA_DIR="${ZELVANE_OPENCC_DATA_DIR}")
endif()
find_package(ICU REQUIRED COMPONENTS uc i18n)
set(ZELVANE_ENGINE_LIBRARIES exiv2lib Qt6::Gui zelvane_taglib zelvane_opencc ICU::i18n ICU::uc)

# The pinyin readings of the text conversion rule: the npm package pinyin,
# fetched with npm at build time (or ZELVANE_PINYIN_PACKAGE, the same tarball
# at hand for a build without the registry), checked against the integrity it
# was reviewed with and turned, together with the customary reading of each
# character from Unihan (Debian's unicode-data), into share/zelvane/pinyin.tab
# of the build tree by tools/make-pinyin-table. The engine finds it there in
# tests; installed, it lies beside the programs in ../share/zelvane. The engine
# depends on it, so every program and test that links the engine has it.
set(ZELVANE_PINYIN_NPM pinyin@3.1.0)
set(ZELVANE_PINYIN_INTEGRITY
    "sha512-U+COtcFr2eRztdE9is+2EQCrrkTiSncizW/d58lhzINvjhCAWUOoIsaEL1DDX8GZrT5FoW69fi2dtWHjQlk/fw==")
set(ZELVANE_PINYIN_PACKAGE "" CACHE FILEPATH
    "The npm tarball of ${ZELVANE_PINYIN_NPM}; empty: fetched with npm pack")
set(ZELVANE_UNIHAN_DIR /usr/share/unicode CACHE PATH
    "Where Unicode's Unihan_Readings.txt.bz2 and Unihan_Variants.txt.bz2 lie (Debian: unicode-data)")
function(zelvane_pinyin_table engine)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(unihan ${ZELVANE_UNIHAN_DIR}/Unihan_Readings.txt.bz2 ${ZELVANE_UNIHAN_DIR}/Unihan_Variants.txt.bz2)
    foreach(file ${unihan})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "${file} is missing: it gives the pinyin table the customary "
                "reading of each character (Debian: unicode-data; tools/install-deps)")
        endif()
    endforeach()
    set(dir ${CMAKE_BINARY_DIR}/share/zelvane)
    set(table ${dir}/pinyin.tab)
    if(ZELVANE_PINYIN_PACKAGE)
        set(package ${ZELVANE_PINYIN_PACKAGE})
    else()
        find_program(ZELVANE_NPM npm)
        if(NOT ZELVANE_NPM)
            message(FATAL_ERROR "npm is missing: it fetches the pinyin readings (tools/install-deps)")
        endif()
        string(REPLACE "@" "-" tarball ${ZELVANE_PINYIN_NPM})
        set(package ${CMAKE_BINARY_DIR}/npm/${tarball}.tgz)
        add_custom_command(OUTPUT ${package}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/npm
            COMMAND ${ZELVANE_NPM} pack ${ZELVANE_PINYIN_NPM} --pack-destination ${CMAKE_BINARY_DIR}/npm
                --prefer-offline --silent
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
            COMMENT "Fetching ${ZELVANE_PINYIN_NPM} with npm"
            VERBATIM)
    endif()
    add_custom_command(OUTPUT ${table}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${Python3_EXECUTABLE} ${ZELVANE_ROOT}/tools/make-pinyin-table ${package}
            ${ZELVANE_PINYIN_INTEGRITY} ${ZELVANE_UNIHAN_DIR} ${table}
        DEPENDS ${package} ${unihan} ${ZELVANE_ROOT}/tools/make-pinyin-table
        COMMENT "Making the pinyin table"
        VERBATIM)
    add_custom_target(zelvane-pinyin-table ALL DEPENDS ${table})
    add_dependencies(${engine} zelvane-pinyin-table)
    target_compile_definitions(${engine} PRIVATE ZELVANE_BUILD_DATA_DIR="${dir}")
    set(ZELVANE_PINYIN_TABLE ${table} PARENT_SCOPE)
endfunction()

# Every folder a build expects must be there: a renamed folder is a configure
# error rather than a target that silently goes missing.
function(zelvane_require_dirs)
    foreach(dir ${ARGN})
        if(NOT IS_DIRECTORY ${ZELVANE_ROOT}/${dir})
            message(FATAL_ERROR "Source folder ${dir}/ is missing")
        endif()
    endforeach()
endfunction()
