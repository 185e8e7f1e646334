# `format` rewrites every C++ file of ours in the style of .clang-format; `check-format` only looks and
# names every file that differs, then fails (the test command runs it). Generated files live in the build
# folder and are not ours to format.
find_program(LUMARICK_CLANG_FORMAT NAMES clang-format clang-format-14)
if(LUMARICK_CLANG_FORMAT)
  file(GLOB_RECURSE LUMARICK_FORMAT_FILES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_custom_target(format
    COMMAND ${LUMARICK_CLANG_FORMAT} -i ${LUMARICK_FORMAT_FILES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the sources with clang-format"
    VERBATIM)
  add_custom_target(check-format
    COMMAND ${LUMARICK_CLANG_FORMAT} --dry-run --Werror ${LUMARICK_FORMAT_FILES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the sources' format with clang-format"
    VERBATIM)
endif()
