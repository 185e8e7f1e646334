# Files of src/shell, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/Twips.cpp
  ${LUMARICK_DIR}/ClipboardNotice.cpp
  ${LUMARICK_DIR}/WindowPlatform.cpp
  ${LUMARICK_DIR}/Settings.cpp
  ${LUMARICK_DIR}/StoreNotice.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/Application.cpp
  ${LUMARICK_DIR}/Artwork.cpp
  ${LUMARICK_DIR}/MessageBoxPrompt.cpp
  ${LUMARICK_DIR}/Placement.cpp
  ${LUMARICK_DIR}/SecondaryWindow.cpp
  ${LUMARICK_DIR}/TitleArea.cpp
  ${LUMARICK_DIR}/TrayWindow.cpp
  ${LUMARICK_DIR}/UserFocus.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES ${LUMARICK_DIR}/WinPosDialog.cpp)
