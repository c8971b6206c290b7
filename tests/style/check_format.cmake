# The project's .clang-format holds for every C++ file of the tree: clang-format in dry-run mode finds
# nothing to change. Run by ctest (style.format) with -DCLANG_FORMAT=... -DSOURCE_DIR=...
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/harness/*.cpp ${SOURCE_DIR}/harness/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${out}\nNot formatted as .clang-format says: run\n  clang-format -i $(git ls-files '*.cpp' '*.h')\nand commit the result.")
endif()
