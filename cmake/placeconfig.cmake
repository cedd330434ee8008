# Run after linking: cmake -DEXE=... -DTOOL=... -DOBJCOPY=... -P placeconfig.cmake
# The block sits at the end of the program's data; what follows it in the file is mostly
# symbols and debug information. When that is more than the window allows, it moves to a
# separate EXE.debug file (found by debuggers through the debug link), first the debug
# sections, then the symbol table, and the block is placed again.
execute_process(COMMAND ${TOOL} ${EXE} RESULT_VARIABLE rc)
if(rc EQUAL 3)
    file(REMOVE ${EXE}.debug)
    execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${EXE} ${EXE}.debug
                    RESULT_VARIABLE orc)
    if(NOT orc EQUAL 0)
        message(FATAL_ERROR "cannot split the debug information out of ${EXE}")
    endif()
    foreach(how "--strip-debug;--add-gnu-debuglink=${EXE}.debug" "--strip-all")
        execute_process(COMMAND ${OBJCOPY} ${how} ${EXE} RESULT_VARIABLE orc)
        if(NOT orc EQUAL 0)
            message(FATAL_ERROR "cannot strip ${EXE}")
        endif()
        execute_process(COMMAND ${TOOL} ${EXE} RESULT_VARIABLE rc)
        if(NOT rc EQUAL 3)
            break()
        endif()
    endforeach()
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the configuration block of ${EXE} cannot be placed where the "
                        "configuration program finds it")
endif()
