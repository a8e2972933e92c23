# albumora_library(<target>
#     SOURCES <file>...          the files of this folder the library compiles, each one named
#     LINKS <item>...            passed to target_link_libraries as written (PUBLIC unless an
#                                item says PRIVATE or INTERFACE)
#     [DEFINITIONS <name=value>...])   private compile definitions
#
# Makes a static library whose headers are reached by name from this folder. A listed file that
# does not exist stops the configure, so a misspelt or removed unit is found at once rather than
# silently building into no target or the wrong one.
function(albumora_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LINKS;DEFINITIONS" ${ARGN})
    if(L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "albumora_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT L_SOURCES)
        message(FATAL_ERROR "albumora_library(${name}): no SOURCES")
    endif()
    foreach(file ${L_SOURCES})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            message(FATAL_ERROR
                "albumora_library(${name}): ${CMAKE_CURRENT_SOURCE_DIR}/${file} does not exist")
        endif()
    endforeach()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    if(L_LINKS)
        target_link_libraries(${name} PUBLIC ${L_LINKS})
    endif()
    if(L_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${L_DEFINITIONS})
    endif()
endfunction()
