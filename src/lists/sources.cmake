# Files of src/lists, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/ClipboardWatcher.cpp
  ${LUMARICK_DIR}/EntryList.cpp
  ${LUMARICK_DIR}/EntryText.cpp
  ${LUMARICK_DIR}/ListStorage.cpp
  ${LUMARICK_DIR}/TodoList.cpp
)
