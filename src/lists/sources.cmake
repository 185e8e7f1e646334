# Files of src/lists, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/ClipboardWatcher.cpp
  ${LUMARICK_DIR}/EntryList.cpp
  ${LUMARICK_DIR}/ListStorage.cpp
  ${LUMARICK_DIR}/TextListModel.cpp
  ${LUMARICK_DIR}/TodoList.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/ClipTab.cpp
  ${LUMARICK_DIR}/EntryListView.cpp
  ${LUMARICK_DIR}/EntryTextEdit.cpp
  ${LUMARICK_DIR}/LengthLine.cpp
  ${LUMARICK_DIR}/ListTab.cpp
  ${LUMARICK_DIR}/Lists.cpp
  ${LUMARICK_DIR}/PadTab.cpp
  ${LUMARICK_DIR}/TodoTab.cpp
)
