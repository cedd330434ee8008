# opal_layer(NAME DEPS...) makes the library of one layer folder from every .cpp in it
# (sub-folders included, except those that are layers of their own with a CMakeLists.txt),
# except main.cpp, which belongs to a program. A folder with no sources yet gives an
# interface library so that layers above can already name it.
function(opal_layer name)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    file(GLOB_RECURSE sublayers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(sublayer ${sublayers})
        get_filename_component(subdir ${sublayer} DIRECTORY)
        string(REPLACE "." "\\." subdir ${subdir})
        list(FILTER srcs EXCLUDE REGEX "^${subdir}/")
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()

# opal_unit_tests(LAYER LIBS...) builds tests/unit/LAYER/*.cpp into one GoogleTest program.
function(opal_unit_tests layer)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/${layer}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    set(exe unit_${layer})
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE ${ARGN} testsupport GTest::gtest GTest::gtest_main)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "OPAL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# opal_fuzz_target(NAME SOURCE LIBS...): a libFuzzer entry point. It is always built with a
# small driver that replays tests/fuzz/corpus/NAME as a test; with OPAL_FUZZ under clang it
# is also built as a real fuzzer (fuzz_NAME).
function(opal_fuzz_target name source)
    set(replay replay_${name})
    add_executable(${replay} ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(${replay} PRIVATE ${ARGN})
    target_include_directories(${replay} PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME fuzz_replay_${name}
             COMMAND ${replay} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    if(OPAL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_executable(fuzz_${name} ${source})
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
        target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
endfunction()
