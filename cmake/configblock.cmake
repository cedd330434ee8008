# opal_place_config_block(TARGET): after every link of TARGET, put its configuration block
# in the window the configuration program searches, or fail the build.
function(opal_place_config_block target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DTOOL=$<TARGET_FILE:cfgplace>
                -DOBJCOPY=${CMAKE_OBJCOPY} -P ${PROJECT_SOURCE_DIR}/cmake/placeconfig.cmake
        VERBATIM)
    add_dependencies(${target} cfgplace)
endfunction()
